// Errors of the exact value library that are not the standard refusals.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace exact {

// Thrown by a long operation whose progress callback asked to stop. Not a std::exception: a
// cancelled command is no error to report.
class Cancelled
{
public:
    const char* what() const noexcept { return "Cancelled"; }
};

// Thrown before an operation starts when its result (with the working storage it needs on the
// way) would not fit into memory, estimated from Hadamard's bound on the sizes of the numbers:
// what() is "The exact result would need about 37 GB of memory; this computer has 24 GB."
// (sizes below 1 GB in MB, below 10 GB with one decimal: "about 1.5 GB"). A std::runtime_error,
// so that a guarded block shows it as any other refusal.
class ResultTooLarge : public std::runtime_error
{
public:
    ResultTooLarge(std::uint64_t neededBytes, std::uint64_t availableBytes);

    std::uint64_t neededBytes() const noexcept { return m_needed; }
    std::uint64_t availableBytes() const noexcept { return m_available; }

    // "37 GB", "1.5 GB", "900 MB": the size as the message writes it.
    static std::string sizeText(std::uint64_t bytes);

private:
    std::uint64_t m_needed;
    std::uint64_t m_available;
};

} // namespace exact
