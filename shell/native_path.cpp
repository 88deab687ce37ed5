/*
 * Turns a decoded path back into the file system's bytes: where decoding left replacement
 * characters, it rebuilds the path part by part and looks the damaged names up in their folders.
 */
#include "shell/native_path.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace shell {
namespace {

bool exists(const std::string& path)
{
    struct stat status
    {
    };
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &status) == 0;
}

// The one entry of folder whose decoded name is part, or "" when there is none or more.
std::string entryNamed(const std::string& folder, const QString& part)
{
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr)
        return {};
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(directory)) {
        if (QFile::decodeName(entry->d_name) == part)
            found.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    // Names with different undecodable bytes can decode alike, so several matches count as none.
    return found.size() == 1 ? found.front() : std::string();
}

} // namespace

std::string nativePath(const QString& path)
{
    const std::string encoded = QFile::encodeName(path).toStdString();
    if (!path.contains(QChar::ReplacementCharacter) || exists(encoded))
        return encoded;
    const QStringList parts = path.split(QLatin1Char('/'));
    std::string native;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (i > 0)
            native += '/';
        // "/a/b" splits into "", "a" and "b"; the empty part adds nothing, and the next turn adds
        // the slash.
        if (part.isEmpty())
            continue;
        std::string bytes = QFile::encodeName(part).toStdString();
        // Here native is empty or ends in '/'. Without a single match the encoded name stays.
        if (part.contains(QChar::ReplacementCharacter) && !exists(native + bytes)) {
            if (std::string entry = entryNamed(native, part); !entry.empty())
                bytes = std::move(entry);
        }
        native += bytes;
    }
    return native;
}

} // namespace shell
