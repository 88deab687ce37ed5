#include "main/session/input.h"

#include "main/files/file_io.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace workspace::session_input {

std::size_t TextSource::read(char* out, std::size_t room)
{
    const std::string_view piece = m_rest.substr(0, room);
    std::memcpy(out, piece.data(), piece.size());
    m_rest.remove_prefix(piece.size());
    return piece.size();
}

FileSource::FileSource(int fd, std::size_t size, std::string path)
    : Source(size), m_fd(fd), m_path(std::move(path))
{
}

FileSource::~FileSource()
{
    ::close(m_fd);
}

std::size_t FileSource::read(char* out, std::size_t room)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, out, room);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw FileError("Cannot read \"" + m_path + "\": " + std::strerror(errno) + ".");
        }
        m_done += static_cast<std::size_t>(got);
        // A file that grew or shrank while it was read would give a document that never was.
        if (m_done > size() || (got == 0 && room > 0 && m_done != size())) {
            throw FileError("Cannot read \"" + m_path + "\": it changed while it was read.");
        }
        return static_cast<std::size_t>(got);
    }
}

} // namespace workspace::session_input
