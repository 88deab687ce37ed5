/*
 * Checks runChunks, which calls a function once for each chunk number from 0 to count - 1, spread
 * over a number of workers. The tests count the runs of each chunk, because the order is fixed
 * only with one worker. An exception thrown by a chunk has to reach the caller.
 */
#include "test_support.h"

#include "mathmatrix/parallel.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace mathmatrix {
namespace {

// Counts, not times: every chunk runs exactly once whatever the workers' order.
TEST(RunChunks, EveryChunkRunsOnceForEveryWorkerCount)
{
    for (const std::int32_t workers : {0, 1, 2, 3, 8, 64}) {
        for (const std::int32_t count : {0, 1, 2, 7, 1000}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(count) +
                         " chunks");
            // The counters are atomic because a chunk wrongly handed out twice could run on two
            // threads at once, and a plain int might lose one of the increments.
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            runChunks(workers, count,
                      [&](std::int32_t chunk) { runs[static_cast<std::size_t>(chunk)]++; });
            for (std::int32_t chunk = 0; chunk < count; ++chunk) {
                EXPECT_EQ(runs[static_cast<std::size_t>(chunk)].load(), 1) << "chunk " << chunk;
            }
        }
    }
}

TEST(RunChunks, OneWorkerRunsTheChunksInOrderOnTheCallingThread)
{
    // A plain vector without a lock is enough only because a single worker runs the chunks one
    // after another.
    std::vector<std::int32_t> order;
    runChunks(1, 5, [&](std::int32_t chunk) { order.push_back(chunk); });
    EXPECT_EQ(order, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
}

// A throwing chunk ends the call with its exception; no chunk runs twice, and the chunks not
// yet handed out when the workers stop are skipped.
TEST(RunChunks, AThrowingChunkIsRethrownAndNoChunkRunsTwice)
{
    for (const std::int32_t workers : testing::kThreadCounts) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        constexpr std::int32_t kCount = 200;
        std::vector<std::atomic<int>> runs(kCount);
        try {
            runChunks(workers, kCount, [&](std::int32_t chunk) {
                // Counted before the throw, so chunk 3 shows one run even though it fails.
                runs[static_cast<std::size_t>(chunk)]++;
                if (chunk == 3) {
                    throw std::range_error("chunk 3");
                }
            });
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::range_error& e) {
            EXPECT_STREQ(e.what(), "chunk 3");
        }
        EXPECT_EQ(runs[3].load(), 1);
        for (const std::atomic<int>& run : runs) {
            EXPECT_LE(run.load(), 1);
        }
        if (workers == 1) {
            // One worker goes through 0, 1, 2, 3, so chunk 4 is the first after the throw; with
            // more workers it may already be running.
            EXPECT_EQ(runs[4].load(), 0) << "one worker stops at once";
        }
    }
}

} // namespace
} // namespace mathmatrix
