// kill -9 at random moments of Save Session, Export Matrix and a write through a named
// temporary file (the fallback where O_TMPFILE is refused): every time, the target holds its
// old content or its new one, whole, and no temporary file stays once the next save has run.
// The child processes are tabulon_save_child (save_child_main.cpp).
#include "main/files/file_io.h"
#include "main/files/stale_temporaries.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kKills = 20;

struct Child
{
    pid_t pid = -1;
    int output = -1;
};

Child spawn(const std::string& mode, const std::string& path, int variant)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const std::string number = std::to_string(variant);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ::execl(TABULON_SAVE_CHILD, TABULON_SAVE_CHILD, mode.c_str(), path.c_str(), number.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    return {pid, pipe[0]};
}

// Waits for the child's next line: "ready" (it is about to save) or "saved".
std::string line(const Child& child)
{
    std::string text;
    char c = 0;
    while (::read(child.output, &c, 1) == 1) {
        text += c;
        if (c == '\n')
            break;
    }
    return text;
}

bool ready(const Child& child)
{
    return line(child) == "ready\n";
}

int end(Child& child)
{
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.output);
    return status;
}

// Runs a child to its end; returns whether it saved, and how long the save took.
bool runWhole(const std::string& mode, const std::string& path, int variant,
              std::chrono::steady_clock::duration* took = nullptr)
{
    Child child = spawn(mode, path, variant);
    if (!ready(child)) {
        end(child);
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool saved = line(child) == "saved\n";
    if (took != nullptr)
        *took = std::chrono::steady_clock::now() - start;
    const int status = end(child);
    return saved && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class KillCampaign : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        for (std::string* folder : {&m_folder, &m_reference}) {
            std::string pattern = ::testing::TempDir() + "tabulon-kill-XXXXXX";
            ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
            *folder = pattern;
        }
    }
    void TearDown() override
    {
        for (const std::string& folder : {m_folder, m_reference})
            fs::remove_all(folder);
    }

    std::string m_folder;
    std::string m_reference;
};

TEST_P(KillCampaign, KillsLeaveTheOldOrTheNewFileWholeAndNoTemporaryFile)
{
    const std::string mode = GetParam();
    const std::string name = mode == "export" ? "m.csv" : "s.tabulon";
    const std::string target = m_folder + "/" + name;
    ASSERT_TRUE(runWhole(mode, target, 1));
    const std::string old = workspace::readWholeFile(target, std::size_t{1} << 30);
    std::chrono::steady_clock::duration took{};
    ASSERT_TRUE(runWhole(mode, m_reference + "/" + name, 2, &took));
    const std::string fresh =
        workspace::readWholeFile(m_reference + "/" + name, std::size_t{1} << 30);
    ASSERT_NE(old, fresh);

    // Kill moments spread over the whole save and a little beyond.
    std::mt19937 random(27);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took) * 13 / 10;
    std::uniform_int_distribution<long long> moment(0, std::max<long long>(span.count(), 1));
    int keptOld = 0;
    int gotNew = 0;
    int leftTemporary = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        workspace::writeFileAtomically(target, old);
        Child child = spawn(mode, target, 2);
        ASSERT_TRUE(ready(child));
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child.pid, SIGKILL);
        end(child);

        const std::string content = workspace::readWholeFile(target, std::size_t{1} << 30);
        EXPECT_TRUE(content == old || content == fresh)
            << "a file of " << content.size() << " bytes, neither old nor new";
        keptOld += content == old ? 1 : 0;
        gotNew += content == fresh ? 1 : 0;
        if (entries(m_folder) == std::vector<std::string>{name})
            continue;
        // A temporary file: the next save, by a process started after it, removes it. The
        // pause lets the clock pass the file's time by more than its resolution.
        ++leftTemporary;
        for (const std::string& entry : entries(m_folder))
            EXPECT_TRUE(entry == name || workspace::isTemporaryNameOf(entry, name)) << entry;
        std::this_thread::sleep_for(30ms);
        ASSERT_TRUE(runWhole(mode, target, 1));
        EXPECT_EQ(entries(m_folder), std::vector<std::string>{name});
    }
    std::printf("%s: %d kills kept the old file, %d found the new one; %d left a temporary file "
                "that the next save removed\n",
                mode.c_str(), keptOld, gotNew, leftTemporary);
}

INSTANTIATE_TEST_SUITE_P(Writes, KillCampaign, ::testing::Values("session", "export", "named"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
