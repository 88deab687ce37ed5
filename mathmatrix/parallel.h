// Work spread over the library's workers, for callers above the library (the workspace's text
// work on large editors and tables): the threads and the rules of the library's own long
// operations. The calling thread is worker 0; the others are started for one call and joined
// before it returns; how many there may be is ThreadCount() (mathmatrix.h).
#pragma once

#include <cstdint>
#include <functional>

namespace mathmatrix {

// Runs chunk(i) once for every i in 0..count-1 on up to `workers` threads, the calling thread
// one of them, and returns when all have run. The chunks are handed out in increasing order to
// whichever worker asks next, so a worker slowed down by other programs holds no one up. With
// one worker or one chunk, everything runs on the calling thread, in order. When a chunk
// throws, the chunks not yet begun are skipped and, once every worker has stopped, the
// exception of the lowest-numbered worker that threw is rethrown. Chunks must not report
// progress (Progress is called on the calling thread only): report between calls.
void runChunks(std::int32_t workers, std::int32_t count,
               const std::function<void(std::int32_t chunk)>& chunk);

} // namespace mathmatrix
