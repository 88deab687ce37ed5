#include "shell/native_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace shell {
namespace {

// A name that is not UTF-8 comes back from Qt's decoding with U+FFFD; nativePath finds the
// file it meant.
TEST(NativePath, FindsTheBytesOfANameThatIsNotUtf8)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string base = QFile::encodeName(folder.path()).toStdString();
    ASSERT_EQ(::mkdir((base + "/d\xFF").c_str(), 0700), 0);
    const std::string file = base + "/d\xFF/lat\xE9.tabulon";
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    const QString decoded = QFile::decodeName(QByteArray::fromStdString(file));
    ASSERT_TRUE(decoded.contains(QChar::ReplacementCharacter));

    EXPECT_EQ(nativePath(decoded), file);
    // A file a save makes keeps the encoded name; its folder is still found.
    EXPECT_EQ(nativePath(QFile::decodeName(QByteArray::fromStdString(base + "/d\xFF/new.csv"))),
              base + "/d\xFF/new.csv");
    // Plain names are encoded as they are.
    EXPECT_EQ(nativePath(folder.path() + QStringLiteral("/m \u00fc.csv")),
              base + "/m \xC3\xBC.csv");
}

// Two names that decode alike cannot be told apart: the encoded name stands.
TEST(NativePath, AmbiguousNamesStayAsEncoded)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string base = QFile::encodeName(folder.path()).toStdString();
    for (const char* name : {"/a\xFE", "/a\xFF"})
        ::close(::open((base + name).c_str(), O_CREAT | O_WRONLY, 0600));
    const QString decoded = QFile::decodeName(QByteArray::fromStdString(base + "/a\xFF"));
    EXPECT_EQ(nativePath(decoded), QFile::encodeName(decoded).toStdString());
}

} // namespace
} // namespace shell
