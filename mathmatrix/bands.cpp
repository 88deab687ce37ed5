#include "mathmatrix/detail/bands.h"

#include "mathmatrix/detail/parallel.h"

#include <algorithm>
#include <atomic>

namespace mathmatrix::detail {

void runBands(std::int32_t count, double stepsPerItem, const ProgressReporter& reporter,
              const std::function<void(std::int32_t begin, std::int32_t end)>& job)
{
    reporter.report(0.0);
    if (count <= 0) {
        return;
    }
    const std::int32_t workers = workersFor(double(count) * stepsPerItem);
    // About eight bands per worker, so that a worker slowed by other programs holds no one up,
    // and about 32 progress reports on the calling thread alone.
    const std::int32_t width =
        std::max<std::int32_t>(1, count / std::max<std::int32_t>(8 * workers, 32));
    const std::int32_t bands = (count + width - 1) / width;
    ChunkQueue queue(bands);
    std::atomic<std::int32_t> done{0};
    Team team(workers);
    team.run([&](std::int32_t worker) {
        for (std::int32_t band = queue.next(); band >= 0 && !team.stopRequested();
             band = queue.next()) {
            const std::int32_t begin = band * width;
            job(begin, std::min(count, begin + width));
            const std::int32_t finished = done.fetch_add(1) + 1;
            if (worker == 0) {
                reporter.report(double(finished) / bands);
            }
        }
    });
}

} // namespace mathmatrix::detail
