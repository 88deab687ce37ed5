// main/files/: whole files in and out, for the commands that read and write the user's files.
//
// Reading takes the whole file at once, so that a format can validate it completely before
// anything changes. Writing is atomic: the bytes go to a temporary file in the target's folder,
// which is flushed and synced and then renamed over the target, so that a failure at any point
// (no permission, disk full, folder gone) leaves the old file as it was and no temporary file
// behind.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace workspace {

// A file that cannot be read or written; what() says which file and why, for the error box:
// "Cannot write \"/home/a/m.tabulon\": No space left on device."
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An open regular file for reading: its descriptor, which the caller closes, and its size.
struct OpenedFile
{
    int fd;
    std::size_t size;
};
// Opens path for reading. Throws FileError when it cannot be opened or is not a regular file.
OpenedFile openRegularFile(const std::string& path);

// The whole content of path. Throws FileError when it cannot be opened or read, is not a
// regular file, or is larger than maxBytes ("... is larger than 4294967295 bytes.").
std::string readWholeFile(const std::string& path, std::size_t maxBytes);

// Replaces path's content with content, atomically as described above. Throws FileError.
void writeFileAtomically(const std::string& path, std::string_view content);

// The same for content made piece by piece, so that it is never held whole: produce hands
// each piece to write, in order. Whatever produce throws (a cancel) removes the temporary file
// and passes on; the old file stays as it was.
using ChunkWriter = std::function<void(std::string_view chunk)>;
void writeFileAtomically(const std::string& path,
                         const std::function<void(const ChunkWriter& write)>& produce);

// The file's name without its folder, for messages and captions: "/a/b/m.tabulon" -> "m.tabulon".
std::string fileNameOf(const std::string& path);

// Whether path's file name has an extension ("m.csv" yes, "m" and ".hidden" no).
bool hasExtension(const std::string& path);

} // namespace workspace
