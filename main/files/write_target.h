// What a save learns of the file it is about to write, before it starts, so that the command
// can ask the user first (a read-only file, a file with other names).
#pragma once

#include <cstddef>
#include <string>

namespace workspace {

struct WriteTarget
{
    std::string file;    // the file written: the path with its symbolic links followed
    bool exists = false; // false: the save makes it
    // It exists and its permissions do not let the saver write it; for root, who may write
    // anything, a file without any write permission counts as read-only too.
    bool readOnly = false;
    std::size_t otherNames = 0; // hard links beside this name, which keep the old content
};

// Follows path's symbolic links (a relative link from the link's folder) to the file a save
// writes. Throws FileError for a loop of links ("Cannot write \"/a/x\": Too many levels of
// symbolic links.") and for a target that exists and is no regular file ("Cannot write
// \"/a/x\": it is not a regular file.").
WriteTarget inspectTarget(const std::string& path);

} // namespace workspace
