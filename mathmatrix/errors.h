// Errors of the value library that are not standard exceptions.
#pragma once

#include <string>

namespace mathmatrix {

// A floating-point fault: what() is "Floating point overflow", "Floating point division by
// zero" or "Invalid floating point operation". Not derived from std::exception on purpose:
// guarded blocks (catch const std::exception&) let it pass.
class FloatingPointError
{
public:
    enum class Fault
    {
        Overflow,
        DivisionByZero,
        InvalidOperation
    };

    explicit FloatingPointError(Fault fault) : m_fault(fault) {}
    Fault fault() const noexcept { return m_fault; }
    const char* what() const noexcept;

private:
    Fault m_fault;
};

// Thrown by a long operation whose progress callback asked to stop. Not a std::exception:
// a cancelled command is no error to report.
class Cancelled
{
public:
    const char* what() const noexcept { return "Cancelled"; }
};

} // namespace mathmatrix
