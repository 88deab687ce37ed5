#include "mathmatrix/detail/storage.h"

#include <cstdint>
#include <limits>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace mathmatrix::detail {
namespace {

#ifdef __linux__
// A large block is mapped straight from the system on huge pages: a fresh 1000 x 1000 matrix
// otherwise costs two thousand page faults, more time than the elimination of it spends
// computing on every core, and the mapping comes zeroed, so that a new matrix need not be
// cleared. Smaller blocks come from the heap.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

bool mapped(std::size_t bytes)
{
    return bytes >= kHugePage;
}

std::size_t pageRounded(std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// A mapping of `bytes` that starts on a huge page: one huge page more is mapped and the parts
// before and after the aligned range are given back at once.
void* mapAligned(std::size_t bytes)
{
    const std::size_t length = pageRounded(bytes);
    if (length > std::numeric_limits<std::size_t>::max() - kHugePage) {
        throw std::bad_alloc();
    }
    void* area = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) {
        munmap(area, aligned - start);
    }
    const std::uintptr_t end = aligned + length;
    const std::uintptr_t areaEnd = start + length + kHugePage;
    if (areaEnd > end) {
        munmap(reinterpret_cast<void*>(end), areaEnd - end);
    }
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the matrix works the same.
    static_cast<void>(madvise(block, length, MADV_HUGEPAGE));
    return block;
}
#else
bool mapped(std::size_t)
{
    return false;
}
#endif

constexpr std::align_val_t kHeapAlignment{kRowAlignment};

} // namespace

double* allocateEntries(std::size_t count)
{
    if (count == 0) {
        return nullptr;
    }
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(double)) {
        throw std::bad_alloc();
    }
    const std::size_t bytes = count * sizeof(double);
#ifdef __linux__
    if (mapped(bytes)) {
        return static_cast<double*>(mapAligned(bytes));
    }
#endif
    return static_cast<double*>(::operator new(bytes, kHeapAlignment));
}

bool entriesStartZero(std::size_t count)
{
    return count > 0 && mapped(count * sizeof(double));
}

void releaseEntries(double* entries, std::size_t count) noexcept
{
    if (entries == nullptr) {
        return;
    }
#ifdef __linux__
    if (mapped(count * sizeof(double))) {
        munmap(entries, pageRounded(count * sizeof(double)));
        return;
    }
#endif
    ::operator delete(entries, kHeapAlignment);
}

} // namespace mathmatrix::detail
