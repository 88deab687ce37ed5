/*
 * Runs independent items on several threads while progress stays with the calling thread. forEach
 * hands out indexes through one atomic counter to a pool and to the caller, joins the pool, then
 * rethrows the first exception caught. forEachMetered calls it batch by batch and passes the units
 * the items return to the meter between batches. The number of threads is the process-wide setting
 * or, when that is 0, the CPUs this thread may use.
 */
#include "exact/detail/parallel.h"

#include "exact/exact.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace exact {
namespace {

std::atomic<std::int32_t> g_threadCount{0};

// The CPUs this thread may run on (its affinity mask), never more than the hardware has.
std::int32_t availableCpus()
{
    const std::int32_t hardware =
        std::max<std::int32_t>(1, static_cast<std::int32_t>(std::thread::hardware_concurrency()));
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::clamp<std::int32_t>(CPU_COUNT(&set), 1, hardware);
    }
    return hardware;
}

} // namespace

void SetThreadCount(std::int32_t count)
{
    g_threadCount.store(std::max<std::int32_t>(count, 0), std::memory_order_relaxed);
}

std::int32_t ThreadCount()
{
    const std::int32_t count = g_threadCount.load(std::memory_order_relaxed);
    return count > 0 ? count : availableCpus();
}

namespace detail {

std::int32_t workers()
{
    return std::max<std::int32_t>(1, ThreadCount());
}

void forEach(slong first, slong last, const std::function<void(slong)>& item, double units)
{
    const slong count = last - first;
    // Never more threads than items; the inner max turns an empty or reversed range into zero, so
    // the serial loop below runs no item.
    const std::int32_t threads =
        static_cast<std::int32_t>(std::min<slong>(workers(), std::max<slong>(count, 0)));
    if (threads <= 1 || units < kThreadUnits) {
        for (slong i = first; i < last; ++i) {
            item(i);
        }
        return;
    }
    std::atomic<slong> next{first};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    const auto work = [&] {
        for (;;) {
            if (failed.load(std::memory_order_relaxed)) {
                return;
            }
            // An index is claimed by exactly one thread. Relaxed order is enough: the counter only
            // hands out numbers, and the joins make the items' results visible to the caller.
            const slong i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= last) {
                return;
            }
            try {
                item(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!error) {
                    error = std::current_exception();
                }
                failed.store(true, std::memory_order_relaxed);
                return;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads - 1));
    try {
        for (std::int32_t t = 1; t < threads; ++t) {
            // FLINT keeps a cache of numbers per thread; a thread that ends must give it back
            // (the numbers it made and that live on stay valid).
            pool.emplace_back([&work] {
                work();
                flint_cleanup();
            });
        }
    } catch (...) {
        // No thread to be had: the ones running and this one do the work.
    }
    work();
    for (std::thread& thread : pool) {
        // The joins must come before the rethrow: the threads use this frame's locals, and
        // destroying a joinable std::thread ends the process.
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

void forEachMetered(slong first, slong last, double unitsPerItem,
                    const std::function<double(slong)>& item, Meter& meter, double from, double to)
{
    const slong count = last - first;
    if (count <= 0) {
        return;
    }
    const double batchUnits = std::min(unitsPerReport() * workers(), kBatchUnits);
    // At least one item, at most all of them: with 1000 batch units and 300 units per item a batch
    // has 3, so 10 items go as 3, 3, 3, 1.
    const slong batch =
        std::clamp<slong>(static_cast<slong>(batchUnits / std::max(unitsPerItem, 1.0)), 1, count);
    std::vector<double> units(static_cast<std::size_t>(batch));
    for (slong start = first; start < last; start += batch) {
        const slong end = std::min(last, start + batch);
        forEach(
            start, end, [&](slong i) { units[static_cast<std::size_t>(i - start)] = item(i); },
            unitsPerItem * static_cast<double>(end - start));
        double sum = 0.0;
        for (slong i = start; i < end; ++i) {
            sum += units[static_cast<std::size_t>(i - start)];
        }
        // With from 0.2 and to 0.6, 3 items done of 10 give 0.2 + 0.4 * 3 / 10 = 0.32.
        meter.add(sum, from + (to - from) * static_cast<double>(end - first) / count);
    }
}

void forEachReporting(slong count, double units, const Reporter& reporter,
                      const std::function<void(slong, const Reporter&)>& item)
{
    // A lone item runs on the calling thread and can use the real reporter. Several may run on
    // pool threads, where the callback must not be called, so they get a reporter on an empty
    // Progress.
    if (count == 1) {
        item(0, reporter);
    } else {
        const Progress none;
        forEach(
            0, count, [&](slong i) { item(i, Reporter(none)); }, units);
    }
    reporter.report(1.0);
}

} // namespace detail
} // namespace exact
