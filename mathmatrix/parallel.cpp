#include "mathmatrix/detail/parallel.h"

#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <exception>
#include <latch>
#include <thread>
#include <vector>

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

std::int32_t workersFor(double steps)
{
    const double byWork = steps / kMinStepsPerWorker;
    const std::int32_t count = ThreadCount();
    return byWork < count ? std::max<std::int32_t>(1, static_cast<std::int32_t>(byWork)) : count;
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
