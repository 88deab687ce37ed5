// The inverse and the solution of a system step by step, on any arithmetic A.
//
// Inverse and Solve are Gauss-Jordan in its textbook order: below the pivots column by column
// as in the triangular form (main/steps/triangular_steps.h), the eliminated entries set to 0,
// then from the last pivot up, each pivot row divided by its pivot and its column cleared
// above it. On [A | E] that is the keypad's Inv step for step (its back substitution takes
// the same operations on the right part in the same order), so the right part is Inv's result
// bit for bit.
#pragma once

#include "main/steps/forward_elimination.h"
#include "main/steps/step_input.h"
#include "main/steps/tableau.h"
#include "main/steps/trace.h"
#include "main/steps/triangular_steps.h"
#include "mathmatrix/errors.h"
#include "mathmatrix/progress.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace workspace::steps {

namespace detail {

// Above the pivots, from the last one up: the pivot row divided by its pivot (unless that is
// 1), then its column cleared in every row above. pivots: (row, column), in order.
template <class A>
void clearAbove(Tableau<A>& t, const std::vector<std::pair<std::int32_t, std::int32_t>>& pivots)
{
    using Number = typename A::Number;
    for (auto it = pivots.rbegin(); it != pivots.rend(); ++it) {
        const auto [r, c] = *it;
        if (!A::isOne(t.at(r, c))) {
            t.scale(r, c);
        }
        for (std::int32_t q = 0; q < r; ++q) {
            const Number f = t.at(q, c);
            if (A::isZero(f)) {
                continue;
            }
            t.subtract(q, r, f, c, true);
        }
    }
}

template <class A>
std::vector<typename A::Number> withColumns(const StepInput<typename A::Number>& a,
                                            const StepInput<typename A::Number>* right, bool unit)
{
    using Number = typename A::Number;
    const std::int32_t extra = right ? right->cols : unit ? a.rows : 0;
    std::vector<Number> entries;
    entries.reserve(std::size_t(a.rows) * std::size_t(a.cols + extra));
    for (std::int32_t i = 0; i < a.rows; ++i) {
        for (std::int32_t j = 0; j < a.cols; ++j) {
            entries.push_back(a.at(i, j));
        }
        for (std::int32_t j = 0; j < extra; ++j) {
            entries.push_back(right ? right->at(i, j) : Number(i == j ? 1 : 0));
        }
    }
    return entries;
}

// Gauss-Jordan on [A | R], R being E (inverse) or B (solve): below the pivots by the rule,
// with the keypad's guard for the rule Diagonal in the floating mode (Inv: partial pivoting
// where the elimination grows too much, finds no pivot, Det gives 0 or the matrix is singular
// to working precision), then above them; refused where the elimination taken finds no pivot
// or, in the floating mode, a matrix singular to working precision.
template <class A>
Trace<typename A::Number>
gaussJordanSquare(Procedure procedure, const StepInput<typename A::Number>& a,
                  const StepInput<typename A::Number>* right, PivotRule rule, bool control,
                  const mathmatrix::Progress& progress)
{
    using Number = typename A::Number;
    requireSquare(a.rows, a.cols);
    Trace<Number> trace = emptyTrace<A>(procedure, control);
    const std::int32_t n = a.rows;
    trace.rows = trace.columns = n;
    trace.augmented = right ? right->cols : n;
    if (A::kExact) {
        rule = PivotRule::Diagonal;
    }
    trace.rule = rule;
    const std::vector<Number> entries = withColumns<A>(a, right, right == nullptr);
    const std::int32_t width = trace.width();

    // Refuses where a column has no pivot or, in the floating mode, the matrix is singular to
    // working precision; else clears above the pivots.
    const auto finish = [&](Run<A>& run) {
        std::int32_t singular = -1;
        if constexpr (!A::kExact) {
            if (run.forward.hasEveryPivot()) {
                singular = singularColumn(run.tableau, run.forward, a);
            }
        }
        if (!run.forward.hasEveryPivot()) {
            trace.ending = Ending::NoPivot;
            trace.endColumn = run.forward.zeroColumn >= 0 ? run.forward.zeroColumn : n - 1;
        } else if (singular >= 0) {
            trace.ending = Ending::Singular;
            trace.endColumn = singular;
        } else {
            std::vector<std::pair<std::int32_t, std::int32_t>> pivots;
            for (std::int32_t i = 0; i < n; ++i) {
                pivots.emplace_back(i, i);
            }
            clearAbove(run.tableau, pivots);
        }
        trace.steps = std::move(run.steps);
        return trace;
    };
    const auto pivoted = [&](Fallback why, std::int32_t column, double growth) {
        Run<A> run(a, entries, width, control, progress, Writes::AsSetCell);
        run.forward = eliminateBelow(run.tableau, PivotRule::Partial, AtZeroColumn::Stop, true);
        trace.rule = PivotRule::Partial;
        trace.fallback = why;
        trace.fallbackColumn = column;
        trace.growth = growth;
        return finish(run);
    };
    if (A::kExact || rule == PivotRule::Partial) {
        Run<A> run(a, entries, width, control, progress, Writes::AsSetCell);
        run.forward = eliminateBelow(run.tableau, rule, AtZeroColumn::Stop, true);
        return finish(run);
    }
    // Inv asks Det first, except where the elimination gives the determinant on its way.
    const bool determinantFromHere =
        procedure == Procedure::Inverse && n >= 4 && !isUpperTriangular<A>(a);
    if (procedure == Procedure::Inverse && !determinantFromHere) {
        const std::optional<Number> determinant = keypadDeterminant<A>(a);
        if (determinant && A::isZero(*determinant)) {
            return pivoted(Fallback::ZeroDeterminant, -1, 0.0);
        }
    }
    Run<A> plain(a, entries, width, control, progress, Writes::AsSetCell);
    plain.forward = eliminateBelow(plain.tableau, PivotRule::Diagonal, AtZeroColumn::Stop, true);
    if (!plain.forward.hasEveryPivot()) {
        return pivoted(Fallback::NoPivot,
                       plain.forward.zeroColumn >= 0 ? plain.forward.zeroColumn : n - 1, 0.0);
    }
    if (plain.forward.grewTooMuch()) {
        return pivoted(Fallback::Growth, -1,
                       plain.forward.largestStored / plain.forward.largestOperand);
    }
    if (determinantFromHere) {
        try {
            if (A::isZero(diagonalProduct(plain.tableau, plain.forward.exchanges))) {
                return pivoted(Fallback::ZeroDeterminant, -1, 0.0);
            }
        } catch (const mathmatrix::FloatingPointError& error) {
            if (error.fault() != mathmatrix::FloatingPointError::Fault::Overflow) {
                throw;
            }
        }
    }
    if (const std::int32_t column = singularColumn(plain.tableau, plain.forward, a); column >= 0) {
        return pivoted(Fallback::Singular, column, 0.0);
    }
    return finish(plain);
}

} // namespace detail

// The inverse by Gauss-Jordan on [A | E]. Square matrices only.
template <class A>
Trace<typename A::Number> inverseSteps(const StepInput<typename A::Number>& a, PivotRule rule,
                                       bool control, const mathmatrix::Progress& progress)
{
    return detail::gaussJordanSquare<A>(Procedure::Inverse, a, nullptr, rule, control, progress);
}

// The solution X of A·X = B by Gauss-Jordan on [A | B]. A square, B with as many rows:
// std::invalid_argument "Solving isn't allowed for this matrixes." otherwise.
template <class A>
Trace<typename A::Number> solveSteps(const StepInput<typename A::Number>& a,
                                     const StepInput<typename A::Number>& b, PivotRule rule,
                                     bool control, const mathmatrix::Progress& progress)
{
    detail::requireSquare(a.rows, a.cols);
    if (b.rows != a.rows || b.cols < 1) {
        throw std::invalid_argument("Solving isn't allowed for this matrixes.");
    }
    return detail::gaussJordanSquare<A>(Procedure::Solve, a, &b, rule, control, progress);
}

} // namespace workspace::steps
