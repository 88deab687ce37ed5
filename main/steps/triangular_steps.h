// The triangular form and the determinant step by step, on any arithmetic A.
//
// Triangular form and Determinant take exactly the steps of the keypad's Tri and Det: the
// diagonal pivot, rows exchanged only where it is 0 (with the first lower row whose entry is
// not), each entry updated as T[p][j] := T[p][j] - T[i][j] * f with f = T[p][i] / T[i][i],
// and in the floating mode the keypad's guard: where that elimination grows beyond 2^32 times
// the operand's largest magnitude, or finds a column without a pivot, the keypad takes partial
// pivoting, and so do the steps (Trace::fallback says why). So the last matrix is what Tri
// puts into the editor, bit for bit.
#pragma once

#include "main/steps/forward_elimination.h"
#include "main/steps/step_input.h"
#include "main/steps/trace.h"
#include "mathmatrix/errors.h"
#include "mathmatrix/progress.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace workspace::steps {

// The triangular form as Tri computes it (rule Diagonal), or with partial pivoting. Square
// matrices only: std::logic_error "This matrix isn't square." otherwise.
template <class A>
Trace<typename A::Number> triangularSteps(const StepInput<typename A::Number>& a, PivotRule rule,
                                          bool control, const mathmatrix::Progress& progress)
{
    using namespace detail;
    requireSquare(a.rows, a.cols);
    Trace<typename A::Number> trace = emptyTrace<A>(Procedure::Triangular, control);
    trace.rows = trace.columns = a.rows;
    if (A::kExact) {
        rule = PivotRule::Diagonal;
    }
    trace.rule = rule;
    Run<A> plain(a, a.entries, a.cols, control, progress, Writes::AsSetCell);
    plain.forward = eliminateBelow(plain.tableau, rule, AtZeroColumn::Skip, false);
    if (!A::kExact && rule == PivotRule::Diagonal) {
        const bool grew = plain.forward.grewTooMuch();
        if (grew || plain.forward.zeroColumn >= 0) {
            Run<A> pivoted(a, a.entries, a.cols, control, progress, Writes::AsSetCell);
            pivoted.forward =
                eliminateBelow(pivoted.tableau, PivotRule::Partial, AtZeroColumn::Skip, false);
            if (grew || pivoted.forward.zeroColumn < 0) {
                trace.rule = PivotRule::Partial;
                trace.fallback = grew ? Fallback::Growth : Fallback::NoPivot;
                trace.fallbackColumn = plain.forward.zeroColumn;
                trace.growth = plain.forward.largestStored / plain.forward.largestOperand;
                trace.steps = std::move(pivoted.steps);
                return trace;
            }
        }
    }
    trace.steps = std::move(plain.steps);
    return trace;
}

// The determinant as Det computes it (rule Diagonal): an upper triangular matrix's diagonal
// product; else the elimination of Tri, stopped at a column without a pivot (det = 0), the
// product of its pivots with the sign of its exchanges, and in the floating mode the keypad's
// guard (partial pivoting where the elimination grows too much, or finds no pivot while the
// pivoting one does) and Det's closed formula for orders 2 and 3, which is what Det shows.
// With rule Partial, the Function group's "Determinant (partial pivoting)".
template <class A>
Trace<typename A::Number> determinantSteps(const StepInput<typename A::Number>& a, PivotRule rule,
                                           bool control, const mathmatrix::Progress& progress)
{
    using namespace detail;
    using Number = typename A::Number;
    if (a.rows == 0 || a.cols == 0) {
        throw std::logic_error("Unable to calculate determinate for the non-existing matrix.");
    }
    if (a.rows != a.cols) {
        throw std::logic_error("Unable to calculate determinate for the non-square matrix.");
    }
    Trace<Number> trace = emptyTrace<A>(Procedure::Determinant, control);
    trace.rows = trace.columns = a.rows;
    if (A::kExact) {
        rule = PivotRule::Diagonal;
    }
    trace.rule = rule;
    const std::int32_t n = a.rows;
    DeterminantOutcome<Number> outcome;
    const auto finish = [&](Run<A>& run) {
        trace.steps = std::move(run.steps);
        const Tableau<A>& t = run.tableau;
        for (std::int32_t i = 0; i < n; ++i) {
            outcome.pivots.push_back(t.at(i, i));
        }
        outcome.exchanges = run.forward.exchanges;
        if (run.forward.zeroColumn >= 0) {
            trace.ending = Ending::NoPivot;
            trace.endColumn = run.forward.zeroColumn;
            outcome.value = Number{};
        } else {
            outcome.value = diagonalProduct(t, run.forward.exchanges);
        }
    };
    if (rule == PivotRule::Partial) {
        Run<A> pivoted(a, a.entries, a.cols, control, progress, Writes::Plain);
        pivoted.forward =
            eliminateBelow(pivoted.tableau, PivotRule::Partial, AtZeroColumn::Stop, false);
        finish(pivoted);
        trace.determinant = std::move(outcome);
        return trace;
    }
    if (isUpperTriangular<A>(a)) {
        Run<A> none(a, a.entries, a.cols, control, progress, Writes::AsSetCell);
        outcome.upperTriangular = true;
        finish(none);
        trace.determinant = std::move(outcome);
        return trace;
    }
    Run<A> plain(a, a.entries, a.cols, control, progress, Writes::AsSetCell);
    plain.forward = eliminateBelow(plain.tableau, PivotRule::Diagonal, AtZeroColumn::Stop, false);
    if (!A::kExact && n >= 4) {
        const bool grew = plain.forward.grewTooMuch();
        if (grew || !plain.forward.hasEveryPivot()) {
            Run<A> pivoted(a, a.entries, a.cols, control, progress, Writes::Plain);
            pivoted.forward =
                eliminateBelow(pivoted.tableau, PivotRule::Partial, AtZeroColumn::Stop, false);
            const Number value = pivoted.forward.zeroColumn >= 0
                                     ? Number{}
                                     : diagonalProduct(pivoted.tableau, pivoted.forward.exchanges);
            if (!A::isZero(value) || grew) {
                trace.rule = PivotRule::Partial;
                trace.fallback = grew ? Fallback::Growth : Fallback::NoPivot;
                trace.fallbackColumn =
                    plain.forward.zeroColumn >= 0 ? plain.forward.zeroColumn : n - 1;
                trace.growth = plain.forward.largestStored / plain.forward.largestOperand;
                finish(pivoted);
                trace.determinant = std::move(outcome);
                return trace;
            }
        }
    }
    finish(plain);
    if (n == 2 || n == 3) {
        std::vector<const Number*> rows;
        for (std::int32_t i = 0; i < n; ++i) {
            rows.push_back(&a.entries[std::size_t(i) * std::size_t(n)]);
        }
        outcome.formula = n == 2 ? A::determinant2(rows.data()) : A::determinant3(rows.data());
    }
    trace.determinant = std::move(outcome);
    return trace;
}

namespace detail {

// The determinant as Det computes it, without its steps; std::nullopt when it overflows
// (Inv takes such a determinant as "not zero").
template <class A>
std::optional<typename A::Number> keypadDeterminant(const StepInput<typename A::Number>& a)
{
    try {
        const Trace<typename A::Number> trace =
            determinantSteps<A>(a, PivotRule::Diagonal, false, mathmatrix::Progress{});
        const DeterminantOutcome<typename A::Number>& d = *trace.determinant;
        return d.formula ? *d.formula : d.value;
    } catch (const mathmatrix::FloatingPointError& error) {
        if (error.fault() != mathmatrix::FloatingPointError::Fault::Overflow) {
            throw;
        }
    }
    return std::nullopt;
}

} // namespace detail

} // namespace workspace::steps
