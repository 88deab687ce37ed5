/*
 * Splits paths at the last slash and turns raw name bytes into printable text, by string work
 * alone without asking the file system.
 */
#include "main/files/names.h"

#include "main/text/utf8.h"

#include <array>
#include <cstddef>

namespace workspace {

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // The root keeps its slash: cutting at position 0 would give an empty folder.
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

bool hasExtension(const std::string& path)
{
    const std::string name = fileNameOf(path);
    const auto dot = name.find_last_of('.');
    // The dot may be neither first nor last, so "m." has no extension either.
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

std::string shownPath(std::string_view path)
{
    static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string shown;
    shown.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        // Unsigned, because a byte such as 0xE9 could be negative as a plain char and break the
        // range tests and the index into kHex.
        const auto c = static_cast<unsigned char>(path[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
            ++i;
        } else if (const std::size_t length = c >= 0x80 ? utf8SequenceLength(path, i) : 0;
                   length > 0) {
            // A valid sequence is copied whole and skipped whole, so its later bytes are not
            // judged alone.
            shown.append(path.substr(i, length));
            i += length;
        } else {
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 0xF];
            ++i;
        }
    }
    return shown;
}

} // namespace workspace
