/*
 * Finds temporary files by the shape of their name and deletes those last modified before this
 * process started. The start time is worked out from /proc and two clocks, then compared with each
 * file's modification time. Nothing is reported to the caller: a folder that cannot be opened or
 * an unknown start time ends the work quietly.
 */
#include "main/files/stale_temporaries.h"

#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace workspace {
namespace {

constexpr std::size_t kSuffixLength = 6;

double seconds(const timespec& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// When the running process started, in seconds of the calendar clock; nothing when the system
// does not tell. Field 22 of /proc/self/stat counts clock ticks since boot.
std::optional<double> processStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    // The program's name (field 2) is in parentheses and may hold blanks.
    const auto close = line.rfind(')');
    // The last parenthesis is searched for, since the program's name may itself contain one.
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long ticks = 0;
    // Counting starts at 3 because the text after the parenthesis begins with field 3.
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 22) {
            ticks = std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    timespec sinceBoot{};
    if (ticks == 0 || perSecond <= 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0) {
        return std::nullopt;
    }
    // Boot time plus the start's offset from boot: now 1000000, up 5000 s, 400000 ticks at 100 per
    // second give 995000 + 4000 = 999000.
    return seconds(now) - seconds(sinceBoot) +
           static_cast<double>(ticks) / static_cast<double>(perSecond);
}

} // namespace

bool isTemporaryNameOf(const std::string& entry, const std::string& fileName)
{
    // The name and its two dots: for "m.csv" this is 7, so an entry must have 13 characters, as
    // ".m.csv.aB3xY9" has. The length is compared first, which keeps the indexes below in range.
    const std::size_t prefix = fileName.size() + 2;
    if (entry.size() != prefix + kSuffixLength || entry[0] != '.' ||
        entry.compare(1, fileName.size(), fileName) != 0 || entry[prefix - 1] != '.') {
        return false;
    }
    for (std::size_t i = prefix; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

void removeStaleTemporaries(const std::string& folder, const std::string& fileName)
{
    // Without a start time, old and current files cannot be told apart, so none is removed.
    const std::optional<double> started = processStart();
    if (!started) {
        return;
    }
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    const int folderFd = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        if (!isTemporaryNameOf(entry->d_name, fileName)) {
            continue;
        }
        struct stat status
        {
        };
        // Links are not followed, and only regular files owned by the effective user qualify.
        if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            seconds(status.st_mtim) < *started) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

} // namespace workspace
