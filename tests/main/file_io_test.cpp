#include "main/files/file_io.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace workspace {
namespace {

// A fresh folder under the test's temporary directory, removed with its files afterwards.
class FileIoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "tabulon-file-io-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        ::chmod(m_folder.c_str(), 0700);
        for (const std::string& name : entries())
            std::remove((m_folder + "/" + name).c_str());
        ::rmdir(m_folder.c_str());
    }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(m_folder.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(dir);
        }
        return names;
    }

    std::string m_folder;
};

TEST_F(FileIoTest, WriteReplacesTheFileAndReadGivesItBack)
{
    const std::string path = m_folder + "/m.tabulon";
    writeFileAtomically(path, "first");
    writeFileAtomically(path, std::string("second\0with a NUL", 17));
    EXPECT_EQ(readWholeFile(path, 1000), std::string("second\0with a NUL", 17));
    EXPECT_EQ(entries(), std::vector<std::string>{"m.tabulon"});
}

TEST_F(FileIoTest, WriteKeepsTheModeOfTheFileItReplaces)
{
    const std::string path = m_folder + "/shared.csv";
    writeFileAtomically(path, "1");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    writeFileAtomically(path, "2");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(FileIoTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into a read-only folder";
    const std::string path = m_folder + "/kept.tabulon";
    writeFileAtomically(path, "old");
    ASSERT_EQ(::chmod(m_folder.c_str(), 0500), 0);
    EXPECT_THROW(writeFileAtomically(path, "new"), FileError);
    ::chmod(m_folder.c_str(), 0700);
    EXPECT_EQ(readWholeFile(path, 100), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"kept.tabulon"});
}

// A disk that fills up mid-write, as the file size limit makes it (also for root).
TEST_F(FileIoTest, WriteThatRunsOutOfSpaceLeavesTheOldFile)
{
    const std::string path = m_folder + "/full.tabulon";
    writeFileAtomically(path, "old");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        writeFileAtomically(path, std::string(100000, 'x'));
    } catch (const FileError& error) {
        message = error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(message, "Cannot write \"" + path + "\": File too large.");
    EXPECT_EQ(readWholeFile(path, 100), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"full.tabulon"});
}

TEST_F(FileIoTest, WriteIntoAMissingFolderSaysWhichFile)
{
    const std::string path = m_folder + "/gone/m.tabulon";
    try {
        writeFileAtomically(path, "x");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write \"" + path + "\": No such file or directory.");
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(FileIoTest, ReadRefusesMissingFilesFoldersAndFilesOverTheLimit)
{
    EXPECT_THROW(readWholeFile(m_folder + "/none", 100), FileError);
    EXPECT_THROW(readWholeFile(m_folder, 100), FileError);
    const std::string path = m_folder + "/big.txt";
    writeFileAtomically(path, std::string(101, 'x'));
    EXPECT_THROW(readWholeFile(path, 100), FileError);
    EXPECT_EQ(readWholeFile(path, 101).size(), 101u);
}

TEST(FileNames, NameAndExtension)
{
    EXPECT_EQ(fileNameOf("/a/b/m.tabulon"), "m.tabulon");
    EXPECT_EQ(fileNameOf("m"), "m");
    EXPECT_TRUE(hasExtension("/a/m.csv"));
    EXPECT_FALSE(hasExtension("/a.b/m"));
    EXPECT_FALSE(hasExtension("/a/.hidden"));
    EXPECT_FALSE(hasExtension("/a/m."));
}

} // namespace
} // namespace workspace
