#include "mathmatrix/parallel.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <exception>
#include <fstream>
#include <iterator>
#include <latch>
#include <optional>
#include <sched.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mathmatrix {
namespace {

// The one process-wide setting of SetThreadCount; 0 means one worker per CPU the process may use.
std::atomic<std::int32_t> g_threadCount{0};
// The work per worker that detail::workersFor asks for; lowered only by the library fuzzer.
std::atomic<double> g_minStepsPerWorker{detail::kMinStepsPerWorker};

// The CPUs in the calling thread's affinity mask, 0 when the system does not tell. The mask is
// asked for anew each time: a batch system or taskset may set it after the start, and it is
// inherited by each new thread.
std::int32_t affinityCpus()
{
    // Machines with more CPUs than a set of the default size holds refuse that set (EINVAL).
    for (int cpus = CPU_SETSIZE; cpus <= 1 << 16; cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) {
            return 0;
        }
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const bool known = sched_getaffinity(0, size, set) == 0;
        const int count = known ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (known) {
            return count;
        }
        if (errno != EINVAL) {
            return 0;
        }
    }
    return 0;
}

std::optional<std::string> fileText(const char* path)
{
    std::ifstream file(path);
    if (!file) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The CPU quota of the process's cgroup as a number of workers (cgroup v2, else v1), 0 when
// there is none. Read once: a container's quota is set before its processes start.
std::int32_t quotaCpus()
{
    static const std::int32_t cpus = [] {
        if (const auto cpuMax = fileText("/sys/fs/cgroup/cpu.max")) {
            return detail::cpuMaxWorkers(*cpuMax).value_or(0);
        }
        const auto quota = fileText("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
        const auto period = fileText("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
        return quota && period ? detail::quotaWorkers(*quota, *period).value_or(0) : 0;
    }();
    return cpus;
}

// A positive whole number, the whole text (around blanks and a line end).
std::optional<std::int64_t> positiveNumber(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

namespace detail {

std::optional<std::int32_t> quotaWorkers(std::string_view quota, std::string_view period)
{
    const auto microseconds = positiveNumber(quota);
    const auto per = positiveNumber(period);
    if (!microseconds || !per) {
        return std::nullopt;
    }
    // A fraction of a CPU still needs a worker of its own.
    const std::int64_t workers = *microseconds / *per + (*microseconds % *per != 0 ? 1 : 0);
    return static_cast<std::int32_t>(std::min<std::int64_t>(workers, INT32_MAX));
}

std::optional<std::int32_t> cpuMaxWorkers(std::string_view cpuMax)
{
    const std::size_t split = cpuMax.find(' ');
    if (split == std::string_view::npos) {
        return std::nullopt;
    }
    return quotaWorkers(cpuMax.substr(0, split), cpuMax.substr(split + 1));
}

} // namespace detail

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
    // The machine's hardware threads, fewer where the affinity mask or a cgroup quota allows
    // fewer: more workers than CPUs only take turns on them and wait for each other at every
    // meeting point.
    std::int32_t workers = static_cast<std::int32_t>(std::thread::hardware_concurrency());
    for (const std::int32_t limit : {affinityCpus(), quotaCpus()}) {
        if (limit > 0 && (workers <= 0 || limit < workers)) {
            workers = limit;
        }
    }
    return std::max<std::int32_t>(1, workers);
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
    const double byWork = steps / g_minStepsPerWorker.load(std::memory_order_relaxed);
    // Small operands stay on the calling thread without asking the system for its CPUs.
    if (byWork < 2.0) {
        return 1;
    }
    const std::int32_t count = ThreadCount();
    return byWork < count ? std::max<std::int32_t>(1, static_cast<std::int32_t>(byWork)) : count;
}

void setMinStepsPerWorker(double steps)
{
    g_minStepsPerWorker.store(std::max(steps, 1.0), std::memory_order_relaxed);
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

void runChunks(std::int32_t workers, std::int32_t count,
               const std::function<void(std::int32_t)>& chunk)
{
    if (workers <= 1 || count <= 1) {
        for (std::int32_t i = 0; i < count; ++i) {
            chunk(i);
        }
        return;
    }
    detail::ChunkQueue queue(count);
    detail::Team team(std::min(workers, count));
    team.run([&](std::int32_t) {
        for (std::int32_t i = queue.next(); i >= 0 && !team.stopRequested(); i = queue.next()) {
            chunk(i);
        }
    });
}

} // namespace mathmatrix
