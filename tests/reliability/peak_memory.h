// The peak resident memory of this process over a stretch of a test. Every ctest line runs in
// a process of its own, so the peak belongs to the test that measures it.
#pragma once

#include <cstddef>
#include <string>

namespace reliability {

// A "Name:   1234 kB" line of /proc/self/status, in KiB; 0 where there is none.
std::size_t processStatusKiB(const std::string& name);

class PeakMemory
{
public:
    // Starts the stretch: resets the kernel's peak to the present resident size where
    // /proc/self/clear_refs allows it; otherwise the peak counts from the process's start.
    PeakMemory();

    std::size_t peakMiB() const;
    // How far the peak rose above the resident size at the start.
    std::size_t growthMiB() const;
    // Prints the peak for the test log, and records it as a property of the test.
    void print(const std::string& what) const;

private:
    std::size_t m_startKiB;
};

} // namespace reliability
