/*
 * Reads this process's memory figures from the status file that Linux keeps for it. The
 * constructor resets the kernel's peak and notes the resident size, and each later reading is
 * taken fresh and measured against that start.
 */
#include "peak_memory.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace reliability {

std::size_t processStatusKiB(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
            line[name.size()] == ':')
            return std::stoul(line.substr(name.size() + 1));
    return 0;
}

PeakMemory::PeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    m_startKiB = processStatusKiB("VmRSS");
}

std::size_t PeakMemory::peakMiB() const
{
    return processStatusKiB("VmHWM") / 1024;
}

std::size_t PeakMemory::growthMiB() const
{
    const std::size_t peak = processStatusKiB("VmHWM");
    // Where the peak line is absent it reads as 0, and an unsigned difference below zero would
    // wrap to a huge number.
    return peak > m_startKiB ? (peak - m_startKiB) / 1024 : 0;
}

void PeakMemory::print(const std::string& what) const
{
    std::printf("[  memory  ] %s: peak %zu MiB, %zu MiB above the start\n", what.c_str(), peakMiB(),
                growthMiB());
    ::testing::Test::RecordProperty("peak_mib", std::to_string(peakMiB()));
}

} // namespace reliability
