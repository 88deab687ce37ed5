#include "main/files/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace workspace {
namespace {

std::string reason(int error)
{
    std::string text = std::strerror(error);
    return text + ".";
}

[[noreturn]] void fail(const char* verb, const std::string& path, int error)
{
    throw FileError(std::string("Cannot ") + verb + " \"" + path + "\": " + reason(error));
}

// Closes the descriptor when it goes out of scope, unless it was closed deliberately.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor on; it is no longer closed here.
    int release() { return std::exchange(m_fd, -1); }
    // The close's own result: on some file systems a write error shows only here.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

} // namespace

OpenedFile openRegularFile(const std::string& path)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        fail("open", path, errno);
    }
    struct stat status
    {
    };
    if (::fstat(file.get(), &status) != 0) {
        fail("read", path, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError("Cannot read \"" + path + "\": it is not a regular file.");
    }
    return {file.release(), static_cast<std::size_t>(status.st_size)};
}

std::string readWholeFile(const std::string& path, std::size_t maxBytes)
{
    const OpenedFile opened = openRegularFile(path);
    Descriptor file(opened.fd);
    if (opened.size > maxBytes) {
        throw FileError("Cannot read \"" + path + "\": it is larger than " +
                        std::to_string(maxBytes) + " bytes.");
    }

    std::string content;
    content.resize(opened.size);
    std::size_t done = 0;
    // The size may change while we read: read until the end, within the limit.
    for (;;) {
        if (done == content.size()) {
            if (content.size() >= maxBytes) {
                char probe;
                const ssize_t more = ::read(file.get(), &probe, 1);
                if (more == 0) {
                    break;
                }
                throw FileError("Cannot read \"" + path + "\": it is larger than " +
                                std::to_string(maxBytes) + " bytes.");
            }
            content.resize(std::min(maxBytes, content.size() + 65536));
        }
        const ssize_t got = ::read(file.get(), content.data() + done, content.size() - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("read", path, errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    content.resize(done);
    return content;
}

void writeFileAtomically(const std::string& path, std::string_view content)
{
    writeFileAtomically(path, [content](const ChunkWriter& write) { write(content); });
}

void writeFileAtomically(const std::string& path,
                         const std::function<void(const ChunkWriter& write)>& produce)
{
    const std::string folder = folderOf(path);
    std::string temporary = folder + "/." + fileNameOf(path) + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    Descriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (file.get() < 0) {
        fail("write", path, errno);
    }
    temporary = name.data();

    // From here on every failure removes the temporary file before it reports.
    const auto abandon = [&](int error) {
        ::unlink(temporary.c_str());
        fail("write", path, error);
    };
    // A new file gets the permissions a plain create would give it (mkstemp makes it 0600).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat existing
    {
    };
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    if (::fchmod(file.get(), mode) != 0) {
        abandon(errno);
    }

    const ChunkWriter write = [&](std::string_view content) {
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t put = ::write(file.get(), content.data() + done, content.size() - done);
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                abandon(errno);
            }
            done += static_cast<std::size_t>(put);
        }
    };
    try {
        produce(write);
    } catch (...) {
        ::unlink(temporary.c_str()); // gone already when write failed
        throw;
    }
    if (::fsync(file.get()) != 0) {
        abandon(errno);
    }
    if (file.close() != 0) {
        abandon(errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        abandon(errno);
    }

    // The rename itself reaches the disk with the folder's entry.
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) {
        ::fsync(directory.get());
    }
}

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool hasExtension(const std::string& path)
{
    const std::string name = fileNameOf(path);
    const auto dot = name.find_last_of('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

} // namespace workspace
