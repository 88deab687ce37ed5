// The default number of workers follows the CPUs the calling thread may use.
#include "test_support.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/mathmatrix.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace mathmatrix {
namespace {

TEST(CpuQuota, WorkersFromQuotaAndPeriod)
{
    struct Case
    {
        const char* cpuMax;
        std::optional<std::int32_t> workers;
    };
    const Case cases[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2},
        {"150000 100000", 2},
        {"50000 100000\n", 1},
        {"100000 100000", 1},
        {"1 1000000", 1},
        {"9223372036854775807 1", INT32_MAX},
        {"0 100000", std::nullopt},
        {"-1 100000", std::nullopt},
        {"100000 0", std::nullopt},
        {"100000", std::nullopt},
        {"", std::nullopt},
        {"12x 100000", std::nullopt},
        {"100000 100000 7", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpuMax);
        EXPECT_EQ(detail::cpuMaxWorkers(c.cpuMax), c.workers);
    }
    // cgroup v1 keeps the two numbers in files of their own, -1 for no quota.
    EXPECT_EQ(detail::quotaWorkers("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(detail::quotaWorkers("300000\n", "100000\n"), 3);
}

// The CPUs of the calling thread's affinity mask, in order.
std::vector<int> allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set)) {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus;
}

bool restrictTo(const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) {
        CPU_SET(cpu, &set);
    }
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

std::int32_t threadsOfProcess()
{
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<std::int32_t>(std::distance(begin(tasks), end(tasks)));
}

// On a thread restricted to `cpus`: the count the library reports, and the most threads the
// process had while a determinant large enough for every worker ran (its progress is reported
// from the calling thread while the others work).
struct Observed
{
    std::int32_t reported = 0;
    std::int32_t before = 0;
    std::int32_t during = 0;
};

Observed runRestricted(const std::vector<int>& cpus)
{
    Observed observed;
    std::thread([&] {
        if (!restrictTo(cpus)) {
            return;
        }
        observed.reported = ThreadCount();
        // Near the identity, so that the determinant stays near 1.
        const auto a = testing::randomMatrix(400, 400, 80)->MultiplyByNumber(1e-8);
        for (std::int32_t i = 0; i < a->Rows; ++i) {
            a->Entries[i][i] = 1.0;
        }
        observed.before = threadsOfProcess();
        a->Determinant([&](double) {
            observed.during = std::max(observed.during, threadsOfProcess());
            return true;
        });
    }).join();
    return observed;
}

TEST(WorkerCount, FollowsTheAffinityMask)
{
    const std::vector<int> cpus = allowedCpus();
    ASSERT_FALSE(cpus.empty());
    const Observed one = runRestricted({cpus[0]});
    EXPECT_EQ(one.reported, 1);
    EXPECT_EQ(one.during, one.before);
    // This thread keeps the whole mask, but a cgroup quota may allow fewer CPUs than it holds.
    const std::int32_t allowed = ThreadCount();
    if (cpus.size() < 2 || allowed < 2) {
        GTEST_SKIP() << "fewer than two CPUs: the two-CPU mask cannot be tried";
    }
    const Observed two = runRestricted({cpus[0], cpus[1]});
    EXPECT_EQ(two.reported, 2);
    EXPECT_EQ(two.during, two.before + 1);
}

TEST(WorkerCount, SetThreadCountOverridesTheMask)
{
    const std::vector<int> cpus = allowedCpus();
    ASSERT_FALSE(cpus.empty());
    const testing::ThreadCountOverride count(3);
    std::int32_t reported = 0;
    std::thread([&] {
        if (restrictTo({cpus[0]})) {
            reported = ThreadCount();
        }
    }).join();
    EXPECT_EQ(reported, 3);
}

} // namespace
} // namespace mathmatrix
