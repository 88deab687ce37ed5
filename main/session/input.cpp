#include "main/session/input.h"

#include "main/files/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace workspace::session_input {

std::string_view TextInput::fetch()
{
    const std::string_view chunk = m_rest.substr(0, kChunkBytes);
    m_rest.remove_prefix(chunk.size());
    return chunk;
}

FileInput::FileInput(int fd, std::size_t size, std::string path,
                     const mathmatrix::Progress& progress)
    : Input(size, progress), m_fd(fd), m_path(std::move(path)), m_buffer(kChunkBytes)
{
}

FileInput::~FileInput()
{
    ::close(m_fd);
}

std::string_view FileInput::fetch()
{
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (got >= 0) {
            return {m_buffer.data(), static_cast<std::size_t>(got)};
        }
        if (errno != EINTR) {
            throw FileError("Cannot read \"" + m_path + "\": " + std::strerror(errno) + ".");
        }
    }
}

WholeDocument::WholeDocument(int fd, std::size_t size, const std::string& path)
{
    const std::size_t capacity = (size / kHugePage + 1) * kHugePage;
    m_data = static_cast<char*>(std::aligned_alloc(kHugePage, capacity));
    if (m_data == nullptr) {
        ::close(fd);
        throw std::bad_alloc();
    }
    ::madvise(m_data, capacity, MADV_HUGEPAGE);
    std::size_t done = 0;
    int error = 0;
    // One byte more than the size shows a file that grew while it was read.
    while (done <= size) {
        const ssize_t got = ::read(fd, m_data + done, capacity - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (error != 0 || done != size) {
        std::free(m_data);
        throw FileError("Cannot read \"" + path + "\": " +
                        (error != 0 ? std::string(std::strerror(error)) + "."
                                    : std::string("it changed while it was read.")));
    }
    m_size = size;
}

WholeDocument::~WholeDocument()
{
    std::free(m_data);
}

} // namespace workspace::session_input
