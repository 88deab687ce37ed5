// What every procedure of the Steps window starts from: the matrix as read from the editor,
// the refusal of a matrix that is not square, and an empty trace of the procedure.
#pragma once

#include "main/steps/trace.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace workspace::steps {

// The matrix the steps start from, row by row.
template <class Number> struct StepInput
{
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<Number> entries;

    const Number& at(std::int32_t i, std::int32_t j) const
    {
        return entries[std::size_t(i) * std::size_t(cols) + std::size_t(j)];
    }
};

namespace detail {

inline void requireSquare(std::int32_t rows, std::int32_t cols)
{
    if (rows != cols) {
        throw std::logic_error("This matrix isn't square.");
    }
}

template <class A> Trace<typename A::Number> emptyTrace(Procedure procedure, bool control)
{
    Trace<typename A::Number> trace;
    trace.procedure = procedure;
    trace.exact = A::kExact;
    trace.control = control;
    return trace;
}

} // namespace detail

} // namespace workspace::steps
