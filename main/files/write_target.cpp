/*
 * Finds the file that a path really leads to and gathers what a save must know before it writes
 * there. The walk follows one symbolic link per turn, making each link's text the next path, until
 * it meets something that is no link or nothing at all. Failures leave as FileError and name the
 * path the caller gave, not the link reached.
 */
#include "main/files/write_target.h"

#include "main/files/file.h"
#include "main/files/names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace workspace {
namespace {

// As the kernel's own limit for the links of one path.
constexpr int kMaxLinks = 40;

[[noreturn]] void fail(const std::string& path, int error)
{
    throw FileError("Cannot write \"" + shownPath(path) + "\": " + std::strerror(error) + ".");
}

std::string linkText(const std::string& link, std::size_t sizeHint, const std::string& path)
{
    std::vector<char> text(sizeHint + 2);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
        if (length < 0) {
            fail(path, errno);
        }
        // readlink cuts a long text silently, so only a result shorter than the buffer is known to
        // be whole: a 5-byte text fits the first 7 bytes.
        if (static_cast<std::size_t>(length) < text.size()) {
            return {text.data(), static_cast<std::size_t>(length)};
        }
        text.resize(text.size() * 2); // the link changed meanwhile
    }
}

} // namespace

WriteTarget inspectTarget(const std::string& path)
{
    WriteTarget target;
    target.file = path;
    struct stat status
    {
    };
    for (int links = 0;; ++links) {
        if (::lstat(target.file.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                return target; // a new file, or its folder is missing: the write says which
            }
            fail(path, errno);
        }
        if (!S_ISLNK(status.st_mode)) {
            break;
        }
        if (links == kMaxLinks) {
            fail(path, ELOOP);
        }
        const std::string text =
            linkText(target.file, static_cast<std::size_t>(status.st_size), path);
        // A relative text b in the link /a/x becomes /a/b; an absolute one replaces the path.
        target.file =
            !text.empty() && text.front() == '/' ? text : folderOf(target.file) + "/" + text;
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError("Cannot write \"" + shownPath(path) + "\": it is not a regular file.");
    }
    target.exists = true;
    // Other errors, such as that of a read-only file system, do not count as denied.
    const bool denied = ::faccessat(AT_FDCWD, target.file.c_str(), W_OK, AT_EACCESS) != 0 &&
                        (errno == EACCES || errno == EPERM);
    target.readOnly = denied || (status.st_mode & 0222) == 0;
    target.otherNames = status.st_nlink > 1 ? static_cast<std::size_t>(status.st_nlink - 1) : 0;
    return target;
}

} // namespace workspace
