#include "main/files/background_writer.h"
#include "main/files/file.h"
#include "mathmatrix/errors.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>

namespace workspace {
namespace {

// A disk that stops answering: each call waits at its gate until the test opens it, and every
// call is recorded, so that the test sees what the writing thread did after the maker left.
class StuckSink final : public BackgroundWriter::Sink
{
public:
    enum class Gate
    {
        None,
        Write,
        Commit
    };
    explicit StuckSink(Gate gate, bool failWrite = false) : m_gate(gate), m_failWrite(failWrite) {}

    void open() override {}
    void write(std::string_view piece) override
    {
        waitAt(Gate::Write);
        if (m_failWrite)
            throw FileError("Cannot write \"m\": Input/output error.");
        const std::lock_guard lock(m_mutex);
        m_written += piece.size();
    }
    bool commit(const std::function<bool()>& stillWanted) override
    {
        waitAt(Gate::Commit);
        const bool wanted = stillWanted();
        const std::lock_guard lock(m_mutex);
        m_committed = wanted;
        return wanted;
    }
    void discard() noexcept override { m_discarded.set_value(); }

    void open(Gate gate)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_gate == gate)
                m_gate = Gate::None;
        }
        m_opened.notify_all();
    }
    // Whether the thread discarded the file within a generous limit: it must, once unblocked.
    bool discardedInTime()
    {
        return m_discardedFuture.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }
    std::size_t written()
    {
        const std::lock_guard lock(m_mutex);
        return m_written;
    }
    bool committed()
    {
        const std::lock_guard lock(m_mutex);
        return m_committed;
    }

private:
    void waitAt(Gate gate)
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [&] { return m_gate != gate; });
    }

    std::mutex m_mutex;
    std::condition_variable m_opened;
    Gate m_gate;
    bool m_failWrite;
    std::size_t m_written = 0;
    bool m_committed = false;
    std::promise<void> m_discarded;
    std::future<void> m_discardedFuture = m_discarded.get_future();
};

// Answers true a number of times, then false: the user's Cancel.
struct CountingCancel
{
    int answers;
    int asked = 0;
    bool operator()()
    {
        ++asked;
        return asked <= answers;
    }
};

TEST(BackgroundWriter, MakerLeavesWhileTheDiskIsStuck)
{
    const auto sink = std::make_shared<StuckSink>(StuckSink::Gate::Write);
    CountingCancel cancel{2};
    {
        BackgroundWriter writer(sink, std::ref(cancel));
        const std::string piece(1 << 20, 'x');
        // The queue fills; the next piece waits, asks three times and leaves.
        EXPECT_THROW(
            {
                for (std::size_t i = 0; i <= BackgroundWriter::kQueueBytes / piece.size() + 1; ++i)
                    writer.write(piece);
            },
            mathmatrix::Cancelled);
    }
    EXPECT_EQ(cancel.asked, 3);
    sink->open(StuckSink::Gate::Write);
    EXPECT_TRUE(sink->discardedInTime());
    EXPECT_FALSE(sink->committed());
    // What was under way is written at most; nothing queued after the cancel.
    EXPECT_LE(sink->written(), std::size_t{1} << 20);
}

TEST(BackgroundWriter, CancelWhileTheFileIsMadeCompleteReplacesNothing)
{
    const auto sink = std::make_shared<StuckSink>(StuckSink::Gate::Commit);
    CountingCancel cancel{0};
    {
        BackgroundWriter writer(sink, std::ref(cancel));
        writer.write("all of it");
        EXPECT_THROW(writer.finish(), mathmatrix::Cancelled);
    }
    sink->open(StuckSink::Gate::Commit);
    EXPECT_TRUE(sink->discardedInTime());
    EXPECT_FALSE(sink->committed());
}

TEST(BackgroundWriter, FailureOfTheDiskReachesTheMaker)
{
    const auto sink = std::make_shared<StuckSink>(StuckSink::Gate::None, true);
    BackgroundWriter writer(sink, [] { return true; });
    writer.write("piece");
    try {
        writer.finish();
        FAIL() << "finished";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "Cannot write \"m\": Input/output error.");
    }
    EXPECT_TRUE(sink->discardedInTime());
}

TEST(BackgroundWriter, FinishWaitsForTheCommit)
{
    const auto sink = std::make_shared<StuckSink>(StuckSink::Gate::None);
    BackgroundWriter writer(sink, [] { return true; });
    writer.write("abc");
    writer.write("");
    writer.write("de");
    writer.finish();
    EXPECT_TRUE(sink->committed());
    EXPECT_EQ(sink->written(), 5u);
}

} // namespace
} // namespace workspace
