/*
 * Keeps one process-wide units-per-report setting behind relaxed atomics; zero, a negative value
 * or NaN makes the getter return kUnitsPerReport.
 */
#include "exact/detail/reporter.h"

#include <atomic>

namespace exact::detail {
namespace {

std::atomic<double> g_unitsPerReport{0.0};

} // namespace

double unitsPerReport()
{
    const double units = g_unitsPerReport.load(std::memory_order_relaxed);
    return units > 0.0 ? units : kUnitsPerReport;
}

void setUnitsPerReport(double units)
{
    g_unitsPerReport.store(units, std::memory_order_relaxed);
}

} // namespace exact::detail
