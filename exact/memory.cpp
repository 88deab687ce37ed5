/*
 * Decides whether a computation may start, by comparing an estimate of its bytes with a memory
 * limit. The limit is the value set by the caller or, while that is 0, the memory found on the
 * system. Callers build the estimate from bit counts with the two size functions and pass it to
 * requireMemory, which throws ResultTooLarge beyond three quarters of the limit.
 */
#include "exact/detail/memory.h"

#include "exact/exact.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace exact {
namespace {

std::atomic<std::uint64_t> g_memoryLimit{0};

// A cgroup limit: "max" or a byte count.
std::uint64_t readLimit(const char* path)
{
    std::ifstream file(path);
    std::string text;
    if (!(file >> text) || text == "max") {
        return 0;
    }
    try {
        return std::stoull(text);
    } catch (const std::exception&) {
        return 0;
    }
}

std::uint64_t systemMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Without an answer from sysconf, 8 GB is assumed; a cgroup limit can only lower the figure,
    // so a huge value that stands for unlimited has no effect.
    std::uint64_t memory = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                           static_cast<std::uint64_t>(pageSize)
                                                     : std::uint64_t(8) << 30;
    for (const char* path :
         {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
        const std::uint64_t limit = readLimit(path);
        if (limit > 0 && limit < memory) {
            memory = limit;
        }
    }
    return memory;
}

std::string neededMessage(std::uint64_t needed, std::uint64_t available)
{
    return "The exact result would need about " + ResultTooLarge::sizeText(needed) +
           " of memory; this computer has " + ResultTooLarge::sizeText(available) + ".";
}

} // namespace

ResultTooLarge::ResultTooLarge(std::uint64_t neededBytes, std::uint64_t availableBytes)
    : std::runtime_error(neededMessage(neededBytes, availableBytes)), m_needed(neededBytes),
      m_available(availableBytes)
{
}

std::string ResultTooLarge::sizeText(std::uint64_t bytes)
{
    constexpr double kGigabyte = 1024.0 * 1024.0 * 1024.0;
    constexpr double kMegabyte = 1024.0 * 1024.0;
    const double gigabytes = static_cast<double>(bytes) / kGigabyte;
    char text[64];
    // The thresholds follow the rounding: 9.96 prints as "10 GB" rather than "10.0 GB", and 0.996
    // as "1.0 GB" rather than as megabytes. Megabytes round up, so a single byte shows as "1 MB".
    if (gigabytes >= 9.95) {
        std::snprintf(text, sizeof text, "%.0f GB", gigabytes);
    } else if (gigabytes >= 0.995) {
        std::snprintf(text, sizeof text, "%.1f GB", gigabytes);
    } else {
        std::snprintf(text, sizeof text, "%.0f MB",
                      std::ceil(static_cast<double>(bytes) / kMegabyte));
    }
    return text;
}

void SetMemoryLimit(std::uint64_t bytes)
{
    g_memoryLimit.store(bytes, std::memory_order_relaxed);
}

std::uint64_t MemoryLimit()
{
    const std::uint64_t limit = g_memoryLimit.load(std::memory_order_relaxed);
    if (limit != 0) {
        return limit;
    }
    // Read once, at the first call that finds no limit set; later changes to the cgroup go unseen.
    static const std::uint64_t memory = systemMemory();
    return memory;
}

namespace detail {

void requireMemory(double bytes)
{
    const std::uint64_t limit = MemoryLimit();
    if (!(bytes <= 0.75 * static_cast<double>(limit))) {
        // A double of 2^64 or more can't be converted to 64 bits, so the figure is capped just
        // below that.
        const double capped = std::min(bytes, 1.8e19);
        throw ResultTooLarge(static_cast<std::uint64_t>(capped), limit);
    }
}

double integerBytes(double bits)
{
    constexpr double kWord = 8.0;
    // FLINT keeps values below 2^62 in the word; larger ones in an mpz (16 bytes) with limbs
    // from malloc (16 bytes of overhead).
    if (bits <= 62.0) {
        return kWord;
    }
    // For example, 62 bits take 8 bytes, 63 bits 48, and 200 bits 8 + 32 + 4 * 8 = 72.
    return kWord + 16.0 + 16.0 + std::ceil(bits / 64.0) * 8.0;
}

double rationalEntriesBytes(double count, double numeratorBits, double denominatorBits)
{
    return count * (integerBytes(numeratorBits) + integerBytes(denominatorBits));
}

} // namespace detail
} // namespace exact
