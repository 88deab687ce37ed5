// File names as the workspace handles them: bytes, as the system gives them, which need not be
// UTF-8; shownPath makes any of them fit for a message.
#pragma once

#include <string>
#include <string_view>

namespace workspace {

// The file's name without its folder, for messages and captions: "/a/b/m.tabulon" -> "m.tabulon".
std::string fileNameOf(const std::string& path);

// The folder part: "/a/b/m.tabulon" -> "/a/b", "m.tabulon" -> ".", "/m" -> "/".
std::string folderOf(const std::string& path);

// Whether path's file name has an extension ("m.csv" yes, "m" and ".hidden" no).
bool hasExtension(const std::string& path);

// A name or path as a message shows it: valid UTF-8 stays as it is; every byte that is not part
// of a valid sequence, and every control character, becomes a visible escape, so that the user
// reads which file is meant ("lat\xE9.tabulon" for the Latin-1 name, "a\x0Ab" for a line break).
std::string shownPath(std::string_view path);

} // namespace workspace
