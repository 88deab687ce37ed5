#include "unprivileged.h"

#include "main/files/file_io.h"
#include "main/files/stale_temporaries.h"
#include "mathmatrix/errors.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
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
        // mkdtemp overwrites the six X characters in place, so the text has to be a writable
        // string.
        std::string pattern = ::testing::TempDir() + "tabulon-file-io-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    // The access rights come back first, since a test may have left the folder read-only and
    // nothing could be removed from it. rmdir needs the folder empty, so the files go before it.
    void TearDown() override
    {
        ::chmod(m_folder.c_str(), 0700);
        for (const std::string& name : entries())
            std::remove((m_folder + "/" + name).c_str());
        ::rmdir(m_folder.c_str());
    }

    // Gives the names in whatever order the system lists them, which does not matter while the
    // tests expect at most one file. Names are copied, as the next readdir may reuse the entry. A
    // folder that cannot be opened gives an empty list.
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
    // The length is given because a plain literal would end at the NUL: 6 + 1 + 10 = 17 bytes.
    writeFileAtomically(path, std::string("second\0with a NUL", 17));
    EXPECT_EQ(readWholeFile(path, 1000), std::string("second\0with a NUL", 17));
    EXPECT_EQ(entries(), std::vector<std::string>{"m.tabulon"});
}

TEST_F(FileIoTest, WriteKeepsTheModeOfTheFileItReplaces)
{
    const std::string path = m_folder + "/shared.csv";
    writeFileAtomically(path, "1");
    // chmod sets the mode exactly, whatever the umask is, so 0640 is known before the second
    // write.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    writeFileAtomically(path, "2");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type bits, which st_mode also holds.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// A folder that cannot be written is named as the cause, also where the file itself may be
// written (run as a user without privileges, so that root sees the refusal too).
TEST_F(FileIoTest, UnwritableFolderIsNamedAndKeepsTheOldFile)
{
    const std::string path = m_folder + "/kept.tabulon";
    writeFileAtomically(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(m_folder.c_str(), 0555), 0);
    const std::string problem = runUnprivileged([&]() -> std::string {
        try {
            writeFileAtomically(path, "new");
            return "no error";
        } catch (const FileError& error) {
            const std::string expected = "Cannot write \"" + path + "\": its folder \"" + m_folder +
                                         "\" is not writable (Permission denied).";
            return error.what() == expected ? "" : std::string("message: ") + error.what();
        }
    });
    ::chmod(m_folder.c_str(), 0700);
    EXPECT_EQ(problem, "");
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
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. When ignored,
    // the write fails with "File too large" instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering just the soft limit allows it to be raised again afterwards. The 100000 bytes
    // written below go well beyond 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Only kept here and compared after the limit and the signal handler are restored, since both
    // hold for the whole process.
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
        // Reached only if the write succeeded; it ends the test.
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
    // A folder is not a file to read, even though it exists.
    EXPECT_THROW(readWholeFile(m_folder, 100), FileError);
    const std::string path = m_folder + "/big.txt";
    writeFileAtomically(path, std::string(101, 'x'));
    EXPECT_THROW(readWholeFile(path, 100), FileError);
    // The limit itself is still allowed: 101 bytes pass with 101 and are refused with 100.
    EXPECT_EQ(readWholeFile(path, 101).size(), 101u);
}

// A FIFO without a writer would block open() for ever; the read must refuse it at once. The
// reading runs aside with a limit, and a writer that comes late unblocks it, so that a fault
// fails the test instead of hanging it.
TEST_F(FileIoTest, OpensAFifoWithoutBlocking)
{
    const std::string path = m_folder + "/x.tabulon";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [&]() -> std::string {
        try {
            readWholeFile(path, 100);
            return "read";
        } catch (const FileError& error) {
            return error.what();
        }
    });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the read of a FIFO blocks";
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
    }
    EXPECT_EQ(reading.get(), "Cannot read \"" + path + "\": it is not a regular file.");
}

TEST_F(FileIoTest, ReadRefusesDevicesSocketsAndFolders)
{
    const std::string socketPath = m_folder + "/s";
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const std::string& path : {std::string("/dev/zero"), m_folder, socketPath}) {
        SCOPED_TRACE(path);
        try {
            readWholeFile(path, 100);
            ADD_FAILURE() << "read";
        } catch (const FileError& error) {
            const std::string message = error.what();
            // A socket cannot be opened at all; the others are no regular files.
            EXPECT_TRUE(message == "Cannot read \"" + path + "\": it is not a regular file." ||
                        message == "Cannot open \"" + path + "\": No such device or address.")
                << message;
        }
    }
    ::close(socket);
}

TEST_F(FileIoTest, NamesThatAreNotUtf8OpenAndShowEscaped)
{
    const std::string path = m_folder + "/lat\xE9.tabulon";
    writeFileAtomically(path, "content");
    EXPECT_EQ(readWholeFile(path, 100), "content");
    EXPECT_EQ(entries(), std::vector<std::string>{"lat\xE9.tabulon"});
    try {
        readWholeFile(m_folder + "/gone\xE9", 100);
        FAIL() << "read";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open \"" + m_folder + "/gone\\xE9\": No such file or directory.");
    }
}

// A save through a symbolic link writes the file it points to; the link stays a link.
TEST_F(FileIoTest, WriteFollowsSymbolicLinks)
{
    ASSERT_EQ(::mkdir((m_folder + "/real").c_str(), 0700), 0);
    const std::string file = m_folder + "/real/m.tabulon";
    writeFileAtomically(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    // A relative link, and an absolute link to that link.
    ASSERT_EQ(::symlink("real/m.tabulon", (m_folder + "/relative").c_str()), 0);
    ASSERT_EQ(::symlink((m_folder + "/relative").c_str(), (m_folder + "/absolute").c_str()), 0);
    EXPECT_EQ(inspectTarget(m_folder + "/absolute").file, m_folder + "/real/m.tabulon");

    writeFileAtomically(m_folder + "/absolute", "new");
    EXPECT_EQ(readWholeFile(file, 100), "new");
    struct stat status
    {
    };
    ASSERT_EQ(::lstat((m_folder + "/absolute").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(::lstat((m_folder + "/relative").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    // A link to a file not made yet makes it.
    ASSERT_EQ(::symlink("real/new.csv", (m_folder + "/dangling").c_str()), 0);
    writeFileAtomically(m_folder + "/dangling", "1");
    EXPECT_EQ(readWholeFile(m_folder + "/real/new.csv", 100), "1");

    ASSERT_EQ(::symlink("loop", (m_folder + "/loop").c_str()), 0);
    try {
        writeFileAtomically(m_folder + "/loop", "x");
        ADD_FAILURE() << "written";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write \"" + m_folder + "/loop\": Too many levels of symbolic links.");
    }
}

TEST_F(FileIoTest, WriteRefusesWhatIsNoRegularFile)
{
    const std::string fifo = m_folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, m_folder}) {
        SCOPED_TRACE(path);
        try {
            writeFileAtomically(path, "x");
            ADD_FAILURE() << "written";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot write \"" + path + "\": it is not a regular file.");
        }
    }
    struct stat status
    {
    };
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A read-only file is refused unless the user agreed; replaced, it stays read-only.
TEST_F(FileIoTest, ReadOnlyFileIsReplacedOnlyWhenAgreed)
{
    const std::string path = m_folder + "/S.tabulon";
    writeFileAtomically(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_TRUE(inspectTarget(path).readOnly);
    try {
        writeFileAtomically(path, "new");
        ADD_FAILURE() << "written";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "S.tabulon is read-only.");
    }
    EXPECT_EQ(readWholeFile(path, 100), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"S.tabulon"});

    writeFileAtomically(path, "new", {}, {.replaceReadOnly = true});
    EXPECT_EQ(readWholeFile(path, 100), "new");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u);
}

// Another user's file that this user may write but not own: refused as read-only only when
// the permissions say so. Owner and group are kept where the saver may give them (root).
TEST_F(FileIoTest, WriteKeepsOwnerAndGroupWherePermitted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    const std::string path = m_folder + "/theirs.csv";
    writeFileAtomically(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    writeFileAtomically(path, "new");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 5678u);
    EXPECT_EQ(readWholeFile(path, 100), "new");
}

// The chosen behaviour for hard links: the name saved gets the new content, the other names
// keep the old one; inspectTarget counts them so that the command can say so first.
TEST_F(FileIoTest, HardLinkedFileIsReplacedUnderTheSavedNameOnly)
{
    const std::string path = m_folder + "/m.tabulon";
    const std::string other = m_folder + "/other.tabulon";
    writeFileAtomically(path, "old");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    EXPECT_EQ(inspectTarget(path).otherNames, 1u);
    writeFileAtomically(path, "new");
    EXPECT_EQ(readWholeFile(path, 100), "new");
    EXPECT_EQ(readWholeFile(other, 100), "old");
    EXPECT_EQ(inspectTarget(path).otherNames, 0u);
}

TEST_F(FileIoTest, CancelledWriteLeavesTheOldFileAndNothingElse)
{
    const std::string path = m_folder + "/m.tabulon";
    writeFileAtomically(path, "old");
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        EXPECT_THROW(writeFileAtomically(
                         path,
                         [](const ChunkWriter& write, const mathmatrix::Progress& progress) {
                             write(std::string(3 << 20, 'x'));
                             if (!progress(0.5))
                                 throw mathmatrix::Cancelled();
                         },
                         [](double) { return false; }, {.unnamedTemporary = unnamed}),
                     mathmatrix::Cancelled);
        // The writing thread discards on its own, once its write returns.
        for (int wait = 0; wait < 2000 && entries().size() > 1; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(entries(), std::vector<std::string>{"m.tabulon"});
        EXPECT_EQ(readWholeFile(path, 100), "old");
    }
}

// Housekeeping of the named temporary files: a crashed save's file (older than this process) of
// the same target goes at the next save; a fresh one (a save of another program under way) and
// other targets' files stay.
TEST_F(FileIoTest, SaveRemovesStaleTemporaryFilesOfItsTarget)
{
    const std::string path = m_folder + "/m.tabulon";
    const auto make = [&](const std::string& name, bool stale) {
        std::ofstream(m_folder + "/" + name) << "left";
        if (stale) {
            const timespec hourAgo{::time(nullptr) - 3600, 0};
            const timespec times[2] = {hourAgo, hourAgo};
            ASSERT_EQ(::utimensat(AT_FDCWD, (m_folder + "/" + name).c_str(), times, 0), 0);
        }
    };
    make(".m.tabulon.Ab3xZ9", true);
    make(".m.tabulon.Qq1234", false);
    make(".n.tabulon.Ab3xZ9", true);
    make(".m.tabulon.notmine", true);
    writeFileAtomically(path, "new");
    std::vector<std::string> names = entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".m.tabulon.Qq1234", ".m.tabulon.notmine",
                                               ".n.tabulon.Ab3xZ9", "m.tabulon"}));
}

// kill -9 of a process in the middle of a save: with an unnamed temporary file nothing is
// left; with a named one the next save removes it once it is older than the saving process.
TEST_F(FileIoTest, KilledSaveLeavesNoTemporaryFile)
{
    const std::string path = m_folder + "/m.tabulon";
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        writeFileAtomically(path, "old");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            try {
                writeFileAtomically(path,
                                    [&](const ChunkWriter& write, const mathmatrix::Progress&) {
                                        // More than the queue holds: once these are handed over,
                                        // the writing thread has written into the temporary file.
                                        const std::string piece(1 << 20, 'n');
                                        for (std::size_t i = 0; i <= (8 << 20) / piece.size() + 1;
                                             ++i)
                                            write(piece);
                                        static_cast<void>(::write(ready[1], "1", 1));
                                        ::pause();
                                    },
                                    {}, {.unnamedTemporary = unnamed});
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        char signal = 0;
        ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the child ended before it was killed";
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(readWholeFile(path, 100), "old");

        std::vector<std::string> names = entries();
        std::sort(names.begin(), names.end());
        if (unnamed) {
            EXPECT_EQ(names, std::vector<std::string>{"m.tabulon"});
            continue;
        }
        ASSERT_EQ(names.size(), 2u);
        EXPECT_TRUE(isTemporaryNameOf(names[0], "m.tabulon")) << names[0];
        // The child started after this process: its file counts as stale once it is older
        // than the process that saves next, as it would be for a program started later.
        const timespec hourAgo{::time(nullptr) - 3600, 0};
        const timespec times[2] = {hourAgo, hourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, (m_folder + "/" + names[0]).c_str(), times, 0), 0);
        writeFileAtomically(path, "new", {}, {.unnamedTemporary = false});
        EXPECT_EQ(entries(), std::vector<std::string>{"m.tabulon"});
        EXPECT_EQ(readWholeFile(path, 100), "new");
    }
}

TEST(FileNames, NameAndExtension)
{
    EXPECT_EQ(fileNameOf("/a/b/m.tabulon"), "m.tabulon");
    EXPECT_EQ(fileNameOf("m"), "m");
    EXPECT_EQ(folderOf("/a/b/m.tabulon"), "/a/b");
    EXPECT_EQ(folderOf("m"), ".");
    EXPECT_EQ(folderOf("/m"), "/");
    EXPECT_TRUE(hasExtension("/a/m.csv"));
    EXPECT_FALSE(hasExtension("/a.b/m"));
    EXPECT_FALSE(hasExtension("/a/.hidden"));
    EXPECT_FALSE(hasExtension("/a/m."));
}

// Names are bytes; messages show the ones that are not UTF-8 escaped.
TEST(FileNames, ShownPathEscapesWhatIsNotUtf8)
{
    const struct
    {
        const char* name;
        std::string path;
        std::string shown;
    } cases[] = {
        {"ascii", "/home/a/m.tabulon", "/home/a/m.tabulon"},
        {"utf-8 kept", "/home/a/lat\xC3\xA9.tabulon", "/home/a/lat\xC3\xA9.tabulon"},
        {"latin-1 byte", "/home/a/lat\xE9.tabulon", "/home/a/lat\\xE9.tabulon"},
        {"cut sequence", "a\xE2\x82", "a\\xE2\\x82"},
        {"overlong", "\xC0\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"line break", "a\nb", "a\\x0Ab"},
        {"tags stay text", "<b>x</b>", "<b>x</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownPath(c.path), c.shown);
    }
}

TEST(FileNames, TemporaryNamesOfATarget)
{
    EXPECT_TRUE(isTemporaryNameOf(".m.tabulon.Ab3xZ9", "m.tabulon"));
    EXPECT_FALSE(isTemporaryNameOf(".m.tabulon.Ab3xZ", "m.tabulon"));
    EXPECT_FALSE(isTemporaryNameOf(".m.tabulon.Ab3xZ90", "m.tabulon"));
    EXPECT_FALSE(isTemporaryNameOf(".m.tabulon.Ab-xZ9", "m.tabulon"));
    EXPECT_FALSE(isTemporaryNameOf(".n.tabulon.Ab3xZ9", "m.tabulon"));
    EXPECT_FALSE(isTemporaryNameOf("m.tabulon.Ab3xZ9", "m.tabulon"));
}

} // namespace
} // namespace workspace
