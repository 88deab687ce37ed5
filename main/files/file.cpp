/*
 * Wraps a POSIX descriptor, where -1 means that nothing is held: moving from an object, release
 * and close all leave -1 behind, so no descriptor is closed twice. Reads and writes loop over
 * partial transfers and start again after a signal. System call errors that are reported go
 * through fail, which joins the verb, the stored name and the text of the errno value.
 */
#include "main/files/file.h"

#include "main/files/names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace workspace {

File::~File()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_name(std::move(other.m_name))
{
}

File& File::operator=(File&& other) noexcept
{
    // Without this test, assigning an object to itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_name = std::move(other.m_name);
    }
    return *this;
}

File File::openForReading(const std::string& path)
{
    const std::string name = shownPath(path);
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none comes.
    File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY), name);
    if (!file.isOpen()) {
        file.fail("open", errno);
    }
    struct stat status
    {
    };
    // Asks the open descriptor, not the path, so the file checked is the one that will be read
    // even if the path is replaced meanwhile.
    if (::fstat(file.m_fd, &status) != 0) {
        file.fail("read", errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError("Cannot read \"" + name + "\": it is not a regular file.");
    }
    // Non-blocking mode was needed only for the open; the other flags are kept.
    const int flags = ::fcntl(file.m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        file.fail("read", errno);
    }
    return file;
}

int File::release()
{
    return std::exchange(m_fd, -1);
}

std::size_t File::size() const
{
    struct stat status
    {
    };
    if (::fstat(m_fd, &status) != 0) {
        fail("read", errno);
    }
    return static_cast<std::size_t>(status.st_size);
}

std::size_t File::read(char* into, std::size_t capacity)
{
    std::size_t done = 0;
    // A read may return less than asked before the end: for 100 bytes, 60 and then 40. Only 0
    // means the end.
    while (done < capacity) {
        const ssize_t got = ::read(m_fd, into + done, capacity - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("read", errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void File::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(m_fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("write", errno);
        }
        // Drops what was accepted, so the next turn goes on with the rest after a partial write.
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void File::sync()
{
    if (::fsync(m_fd) != 0) {
        fail("write", errno);
    }
}

void File::close()
{
    // The member becomes -1 before the result is known, so the destructor does not close the
    // number again when fail throws.
    const int result = ::close(std::exchange(m_fd, -1));
    if (result != 0) {
        fail("write", errno);
    }
}

void File::fail(const char* verb, int error) const
{
    throw FileError(std::string("Cannot ") + verb + " \"" + m_name + "\": " + std::strerror(error) +
                    ".");
}

} // namespace workspace
