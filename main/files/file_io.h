// main/files/: whole files in and out, for the commands that read and write the user's files.
// The open file itself (File, which owns its descriptor) is in file.h, file names in names.h,
// what a save learns of its target in write_target.h, and the thread that writes in
// background_writer.h.
//
// Reading takes the whole file at once, so that a format can validate it completely before
// anything changes. A FIFO, socket or device is refused at once, without waiting.
//
// Writing is atomic: the bytes go to a temporary file in the folder of the file written, which
// is synced and then renamed over it, so that a failure or a crash at any point (no
// permission, disk full, folder gone, kill -9) leaves the old file as it was or the new one
// whole. On Linux the temporary file has no name until its data is on the disk (O_TMPFILE,
// then linkat just before the rename), so a crash leaves nothing behind; where the file system
// refuses unnamed files it is ".NAME.XXXXXX", and every save removes such files of the same
// target that a crashed process left (older than the running process).
//
// A save follows symbolic links and writes the file they point to; it keeps the file's mode
// and, where the saver may, its owner and group. A hard-linked file is replaced like any other:
// its other names keep the old content (write_target.h lets the command tell the user first),
// because writing in place would give up the guarantee of an old or a new file, whole.
#pragma once

#include "main/files/file.h"
#include "main/files/names.h"
#include "main/files/write_target.h"
#include "mathmatrix/progress.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace workspace {

// An open regular file for reading: its descriptor, which the caller closes, and its size.
struct OpenedFile
{
    int fd;
    std::size_t size;
};
// Opens path for reading (File::openForReading). Throws FileError.
OpenedFile openRegularFile(const std::string& path);

// The whole content of path. Throws FileError when it cannot be opened or read, is not a
// regular file, or is larger than maxBytes ("... is larger than 4294967295 bytes.").
std::string readWholeFile(const std::string& path, std::size_t maxBytes);

struct WriteOptions
{
    // The user has agreed to replace a read-only file; without it such a file is refused
    // ("S.tabulon is read-only.").
    bool replaceReadOnly = false;
    // Off: the named temporary file even where O_TMPFILE works (so tests reach that path).
    bool unnamedTemporary = true;
};

// Replaces path's content with content, atomically as described above. The system calls run
// on a thread of their own (background_writer.h): while the disk does not answer, progress is
// asked every 50 ms, and a cancel returns at once (mathmatrix::Cancelled) and leaves the old
// file. Throws FileError.
void writeFileAtomically(const std::string& path, std::string_view content,
                         const mathmatrix::Progress& progress = {},
                         const WriteOptions& options = {});

// The same for content made piece by piece, so that it is never held whole: produce hands
// each piece to write, in order, and reports its own progress through the Progress it is given
// (the caller's, which is also asked while a piece waits for the disk). Whatever produce
// throws (a cancel) discards the temporary file and passes on; the old file stays as it was.
using ChunkWriter = std::function<void(std::string_view chunk)>;
using ChunkProducer =
    std::function<void(const ChunkWriter& write, const mathmatrix::Progress& progress)>;
void writeFileAtomically(const std::string& path, const ChunkProducer& produce,
                         const mathmatrix::Progress& progress = {},
                         const WriteOptions& options = {});

} // namespace workspace
