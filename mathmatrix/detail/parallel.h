// Worker teams for the long operations: the calling thread is worker 0 and the only one that
// reports progress; the others are started for one operation and joined before it returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace mathmatrix::detail {

// The workers a cgroup CPU quota allows: quota / period microseconds of CPU time per period,
// rounded up ("150000" per "100000" gives 2). None for "max" or "-1" (no quota) and for a text
// that is not a positive whole number.
std::optional<std::int32_t> quotaWorkers(std::string_view quota, std::string_view period);
// The same from the text of cgroup v2's cpu.max, "quota period" ("max 100000": none).
std::optional<std::int32_t> cpuMaxWorkers(std::string_view cpuMax);

// How many workers an operation of about `steps` multiply-add steps gets: the thread count in
// effect, but no more than one per kMinStepsPerWorker, so that small operands stay on the
// calling thread, where a thread's start would cost more than it saves.
inline constexpr double kMinStepsPerWorker = 2.0e6;
std::int32_t workersFor(double steps);
// Lowers (or restores) the least work per worker, at least 1 step: the library fuzzer shares
// out operands of a few rows among many workers this way, to compare their results with those
// of one worker without operands that take long. Process-wide, like SetThreadCount.
void setMinStepsPerWorker(double steps);

// Runs job(worker) for worker = 0 .. workers-1, worker 0 on the calling thread, and waits for
// all of them. When a job throws, stopRequested() turns true for the others, which are
// expected to check it between chunks of work; after all have finished, the exception of the
// lowest-numbered worker that threw is rethrown.
class Team
{
public:
    explicit Team(std::int32_t workers) : m_workers(workers < 1 ? 1 : workers) {}

    std::int32_t workers() const { return m_workers; }
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
    void run(const std::function<void(std::int32_t worker)>& job);

private:
    std::int32_t m_workers;
    std::atomic<bool> m_stop{false};
};

// Hands out the chunks 0 .. count-1 in increasing order to whichever worker asks next, so a
// worker slowed down by other programs on the machine holds no one up.
class ChunkQueue
{
public:
    explicit ChunkQueue(std::int32_t count = 0) : m_count(count) {}

    // Starts over with count chunks; only while no worker takes chunks.
    void reset(std::int32_t count)
    {
        m_count = count;
        m_next.store(0, std::memory_order_relaxed);
    }

    // The next chunk, or -1 when all are handed out.
    std::int32_t next()
    {
        const std::int32_t chunk = m_next.fetch_add(1, std::memory_order_relaxed);
        return chunk < m_count ? chunk : -1;
    }

private:
    std::int32_t m_count;
    std::atomic<std::int32_t> m_next{0};
};

// Waits until `flag` turns true. Workers meet every few hundred microseconds, and a blocking
// wait costs tens of microseconds to wake from, so a waiter first spins for a while (about as
// long as a short phase) and only then sleeps.
void waitUntilSet(const std::atomic<bool>& flag);

// Tells the core `spins` times that this is a wait loop, where it can.
void pauseBriefly(std::int32_t spins);

// Sets `flag` and wakes whoever sleeps on it.
void setAndWake(std::atomic<bool>& flag);

// A reusable barrier for a fixed team, waiting as waitUntilSet does. The last worker to
// arrive runs the completion, alone, before any worker goes on; the completion throws
// nothing.
template <class Completion> class SpinBarrier
{
public:
    SpinBarrier(std::int32_t workers, Completion completion)
        : m_workers(workers), m_completion(std::move(completion)), m_waiting(workers)
    {
    }

    void arriveAndWait() { waitUntilSet(arrive()); }

    // Arrives without waiting: the flag returned turns true once all have arrived and the
    // completion has run, and stays so until this worker arrives again.
    const std::atomic<bool>& arrive()
    {
        std::atomic<bool>& released = *m_released;
        if (m_waiting.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            m_completion();
            m_waiting.store(m_workers, std::memory_order_relaxed);
            // The next phase waits on the other flag, which no one waits on now.
            m_released = m_released == &m_flags[0] ? &m_flags[1] : &m_flags[0];
            m_released->store(false, std::memory_order_relaxed);
            setAndWake(released);
        }
        return released;
    }

private:
    std::int32_t m_workers;
    Completion m_completion;
    alignas(64) std::atomic<std::int32_t> m_waiting;
    alignas(64) std::atomic<bool> m_flags[2] = {false, false};
    std::atomic<bool>* m_released = &m_flags[0];
};

} // namespace mathmatrix::detail
