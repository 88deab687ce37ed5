// File names are bytes on Linux, and need not be UTF-8. Qt decodes them (QFile::decodeName),
// turning each byte that is not UTF-8 into U+FFFD, so a path from a Qt dialog or from a drop
// cannot always be encoded back into the name of the file the user chose.
#pragma once

#include <QString>

#include <string>

namespace shell {

// The system's bytes for path: QFile::encodeName where that names an existing file or path
// holds nothing that decoding lost; otherwise each part of the path that does not exist so
// encoded is looked up among its folder's entries by its decoded form, and a single match
// gives its bytes ("lat\xE9.tabulon" for the "lat\uFFFD.tabulon" a dialog returned). A part
// that matches nothing (a file a save makes) stays as encodeName gives it.
std::string nativePath(const QString& path);

} // namespace shell
