// The atomic write of file_io.h: the sink that the background writer drives, from the
// temporary file to the rename over the target.
#include "main/files/background_writer.h"
#include "main/files/file_io.h"
#include "main/files/stale_temporaries.h"
#include "mathmatrix/progress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace workspace {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr int kNameAttempts = 100;

std::string reason(int error)
{
    return std::string(std::strerror(error)) + ".";
}

// A fresh ".NAME.XXXXXX" beside the target, for the unnamed file's link.
std::string temporaryName(const std::string& folder, const std::string& fileName)
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device entropy;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string name = folder + "/." + fileName + ".";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[pick(entropy)];
    }
    return name;
}

class AtomicFileSink final : public BackgroundWriter::Sink
{
public:
    AtomicFileSink(std::string path, WriteOptions options)
        : m_path(std::move(path)), m_shown(shownPath(m_path)), m_options(options)
    {
    }

    void open() override
    {
        const WriteTarget target = inspectTarget(m_path);
        if (target.readOnly && !m_options.replaceReadOnly) {
            throw FileError(shownPath(fileNameOf(m_path)) + " is read-only.");
        }
        m_file = target.file;
        m_folder = folderOf(m_file);
        createTemporary();

        // A new file gets the permissions a plain create would give it; an existing one keeps
        // its mode, and its owner and group where this user may give them.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_t mode = 0666 & ~mask;
        struct stat existing
        {
        };
        if (target.exists && ::stat(m_file.c_str(), &existing) == 0) {
            mode = existing.st_mode & 07777;
            if (::fchown(m_temporary.descriptor(), existing.st_uid, existing.st_gid) != 0) {
                static_cast<void>(
                    ::fchown(m_temporary.descriptor(), static_cast<uid_t>(-1), existing.st_gid));
            }
        }
        // After the owner: a change of owner clears the set-user-ID bit.
        if (::fchmod(m_temporary.descriptor(), mode) != 0) {
            fail(errno);
        }
    }

    void write(std::string_view piece) override { m_temporary.write(piece); }

    bool commit(const std::function<bool()>& stillWanted) override
    {
        m_temporary.sync();
        if (!stillWanted()) {
            return false;
        }
        if (m_named.empty()) {
            linkUnnamed();
        }
        m_temporary.close();
        if (::rename(m_named.c_str(), m_file.c_str()) != 0) {
            fail(errno);
        }
        m_named.clear();
        // The rename itself reaches the disk with the folder's entry.
        const File folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), m_folder);
        if (folder.isOpen()) {
            ::fsync(folder.descriptor());
        }
        removeStaleTemporaries(m_folder, fileNameOf(m_file));
        return true;
    }

    void discard() noexcept override
    {
        m_temporary = File();
        if (!m_named.empty()) {
            ::unlink(m_named.c_str());
            m_named.clear();
        }
    }

private:
    [[noreturn]] void fail(int error) const
    {
        throw FileError("Cannot write \"" + m_shown + "\": " + reason(error));
    }

    // A failure to make a file in the folder names the folder, unless the folder is missing.
    [[noreturn]] void failInFolder(int error) const
    {
        if (error == EACCES || error == EPERM || error == EROFS) {
            throw FileError("Cannot write \"" + m_shown + "\": its folder \"" +
                            shownPath(m_folder) + "\" is not writable (" + std::strerror(error) +
                            ").");
        }
        fail(error);
    }

    void createTemporary()
    {
        if (m_options.unnamedTemporary) {
            const int fd = ::open(m_folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (fd >= 0) {
                m_temporary = File(fd, m_shown);
                return;
            }
            // File systems without unnamed files refuse in one of these ways.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
                failInFolder(errno);
            }
        }
        std::string pattern = m_folder + "/." + fileNameOf(m_file) + ".XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            failInFolder(errno);
        }
        m_temporary = File(fd, m_shown);
        m_named = name.data();
    }

    // Gives the unnamed file its temporary name, now that its data is on the disk.
    void linkUnnamed()
    {
        const std::string self = "/proc/self/fd/" + std::to_string(m_temporary.descriptor());
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = temporaryName(m_folder, fileNameOf(m_file));
            int result =
                ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (result != 0 && errno == ENOENT) {
                // No /proc: the descriptor itself, where the process may do so.
                result =
                    ::linkat(m_temporary.descriptor(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            }
            if (result == 0) {
                m_named = name;
                return;
            }
            if (errno != EEXIST) {
                fail(errno);
            }
        }
        fail(EEXIST);
    }

    std::string m_path;  // as the user named it
    std::string m_shown; // for messages
    WriteOptions m_options;
    std::string m_file; // the file replaced: m_path with its links followed
    std::string m_folder;
    File m_temporary;
    std::string m_named; // the temporary file's name once it has one
};

} // namespace

void writeFileAtomically(const std::string& path, const ChunkProducer& produce,
                         const mathmatrix::Progress& progress, const WriteOptions& options)
{
    // While a piece waits for the disk, the progress is asked again with what was reported.
    double reported = 0.0;
    mathmatrix::Progress tracked;
    if (progress) {
        tracked = [&](double fraction) {
            reported = fraction;
            return progress(fraction);
        };
    }
    BackgroundWriter writer(std::make_shared<AtomicFileSink>(path, options),
                            [&] { return !progress || progress(reported); });
    produce([&writer](std::string_view piece) { writer.write(piece); }, tracked);
    writer.finish();
}

void writeFileAtomically(const std::string& path, std::string_view content,
                         const mathmatrix::Progress& progress, const WriteOptions& options)
{
    writeFileAtomically(
        path,
        [content](const ChunkWriter& write, const mathmatrix::Progress& report) {
            for (std::size_t done = 0; done < content.size(); done += kPieceBytes) {
                write(content.substr(done, kPieceBytes));
                const double fraction =
                    static_cast<double>(done + kPieceBytes) / static_cast<double>(content.size());
                mathmatrix::reportProgress(report, std::min(fraction, 1.0));
            }
        },
        progress, options);
}

} // namespace workspace
