/*
 * Reads regular files through File, either handing out the open descriptor or collecting the
 * content up to a limit. The size from the system is only a first guess for the buffer; the end of
 * the file decides the length returned.
 */
#include "main/files/file_io.h"

#include <algorithm>

namespace workspace {
namespace {

[[noreturn]] void tooLarge(const File& file, std::size_t maxBytes)
{
    throw FileError("Cannot read \"" + file.name() + "\": it is larger than " +
                    std::to_string(maxBytes) + " bytes.");
}

} // namespace

OpenedFile openRegularFile(const std::string& path)
{
    File file = File::openForReading(path);
    const std::size_t size = file.size();
    // release keeps the local File from closing the descriptor on return; if size throws, the File
    // still closes it.
    return {file.release(), size};
}

std::string readWholeFile(const std::string& path, std::size_t maxBytes)
{
    File file = File::openForReading(path);
    const std::size_t size = file.size();
    if (size > maxBytes) {
        tooLarge(file, maxBytes);
    }
    std::string content;
    content.resize(size);
    std::size_t done = file.read(content.data(), content.size());
    // The size may change while we read: read until the end, within the limit.
    while (done == content.size()) {
        // At the limit, one extra byte tells a file of exactly maxBytes from a larger one.
        if (content.size() >= maxBytes) {
            char probe = 0;
            if (file.read(&probe, 1) == 0) {
                break;
            }
            tooLarge(file, maxBytes);
        }
        content.resize(std::min(maxBytes, content.size() + 65536));
        done += file.read(content.data() + done, content.size() - done);
    }
    content.resize(done);
    return content;
}

} // namespace workspace
