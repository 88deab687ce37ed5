#include "main/session/input.h"

#include <cstring>
#include <utility>

namespace workspace::session_input {

std::size_t TextSource::read(char* out, std::size_t room)
{
    const std::string_view piece = m_rest.substr(0, room);
    std::memcpy(out, piece.data(), piece.size());
    m_rest.remove_prefix(piece.size());
    return piece.size();
}

FileSource::FileSource(File file) : Source(file.size()), m_file(std::move(file))
{
}

std::size_t FileSource::read(char* out, std::size_t room)
{
    const std::size_t got = m_file.read(out, room);
    m_done += got;
    // A file that grew or shrank while it was read would give a document that never was.
    if (m_done > size() || (got < room && m_done != size())) {
        throw FileError("Cannot read \"" + m_file.name() + "\": it changed while it was read.");
    }
    return got;
}

} // namespace workspace::session_input
