#include "mathmatrix/detail/parallel.h"

#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <latch>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mathmatrix {
namespace {

// The one process-wide setting of SetThreadCount; 0 means one worker per hardware thread.
std::atomic<std::int32_t> g_threadCount{0};

} // namespace

void SetThreadCount(std::int32_t count)
{
    g_threadCount.store(std::max<std::int32_t>(count, 0));
}

std::int32_t ThreadCount()
{
    const std::int32_t count = g_threadCount.load();
    if (count > 0) {
        return count;
    }
    return std::max<std::int32_t>(1,
                                  static_cast<std::int32_t>(std::thread::hardware_concurrency()));
}

namespace detail {

void pauseBriefly(std::int32_t spins)
{
    for (std::int32_t spin = 0; spin < spins; ++spin) {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#else
        std::this_thread::yield();
#endif
    }
}

std::int32_t workersFor(double steps)
{
    const double byWork = steps / kMinStepsPerWorker;
    const std::int32_t count = ThreadCount();
    return byWork < count ? std::max<std::int32_t>(1, static_cast<std::int32_t>(byWork)) : count;
}

void waitUntilSet(const std::atomic<bool>& flag)
{
    // Long enough to cover the usual wait at a meeting point, short enough that a worker kept
    // waiting by a slow one soon leaves the core to other programs.
    constexpr auto kSpinTime = std::chrono::microseconds(300);
    constexpr std::int32_t kSpinsPerClockRead = 64;
    const auto start = std::chrono::steady_clock::now();
    while (!flag.load(std::memory_order_acquire)) {
        pauseBriefly(kSpinsPerClockRead);
        if (std::chrono::steady_clock::now() - start > kSpinTime) {
            flag.wait(false, std::memory_order_acquire);
        }
    }
}

void setAndWake(std::atomic<bool>& flag)
{
    flag.store(true, std::memory_order_release);
    flag.notify_all();
}

void Team::run(const std::function<void(std::int32_t)>& job)
{
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(m_workers));
    const auto guarded = [&](std::int32_t worker) {
        try {
            job(worker);
        } catch (...) {
            errors[static_cast<std::size_t>(worker)] = std::current_exception();
            requestStop();
        }
    };
    {
        // Every thread is started before any job runs, so that a job which waits for all
        // workers (at a barrier) never waits for one that could not be started.
        std::latch started(1);
        std::vector<std::jthread> threads;
        threads.reserve(static_cast<std::size_t>(m_workers - 1));
        try {
            for (std::int32_t worker = 1; worker < m_workers; ++worker) {
                threads.emplace_back([&, worker] {
                    started.wait();
                    if (!stopRequested()) {
                        guarded(worker);
                    }
                });
            }
        } catch (...) {
            requestStop();
            started.count_down();
            throw;
        }
        started.count_down();
        guarded(0);
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

} // namespace detail
} // namespace mathmatrix
