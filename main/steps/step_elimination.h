// The step elimination: the procedures of the Steps window on any arithmetic A (see
// main/steps/tableau.h), each recording its row operations into a Trace.
//
// Triangular form and Determinant take exactly the steps of the keypad's Tri and Det: the
// diagonal pivot, rows exchanged only where it is 0 (with the first lower row whose entry is
// not), each entry updated as T[p][j] := T[p][j] - T[i][j] * f with f = T[p][i] / T[i][i],
// and in the floating mode the keypad's guard: where that elimination grows beyond 2^32 times
// the operand's largest magnitude, or finds a column without a pivot, the keypad takes partial
// pivoting, and so do the steps (Trace::fallback says why). So the last matrix is what Tri
// puts into the editor, bit for bit.
//
// Inverse, Solve and the reduced echelon form are Gauss-Jordan in its textbook order: below
// the pivots column by column as above (the eliminated entries set to 0), then from the last
// pivot up, each pivot row divided by its pivot and its column cleared above it. On [A | E]
// that is the keypad's Inv step for step (its back substitution takes the same operations on
// the right part in the same order), so the right part is Inv's result bit for bit.
#pragma once

#include "main/steps/tableau.h"
#include "main/steps/trace.h"
#include "mathmatrix/errors.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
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

// Growth beyond 2^32 times the operand's largest magnitude: the keypad's limit.
inline constexpr int kGrowthLimitExponent = 32;

enum class AtZeroColumn : std::uint8_t
{
    Skip, // go on with the next column (Tri)
    Stop  // stop: the matrix is singular
};

struct Forward
{
    std::int32_t zeroColumn = -1; // first column before the last left without a pivot
    std::int32_t exchanges = 0;
    bool lastPivotZero = false;
    double largestStored = 0.0;
    double largestOperand = 0.0;
    // Floating mode, for the singularity rule: the factor each row (at its final place) took
    // from each pivot, and which of the operand's rows it is.
    std::vector<std::vector<double>> factors;
    std::vector<std::int32_t> origin;

    bool hasEveryPivot() const { return zeroColumn < 0 && !lastPivotZero; }
    bool grewTooMuch() const
    {
        return largestStored > std::ldexp(largestOperand, kGrowthLimitExponent);
    }
};

// Below the diagonal of the first n columns of t (n = t.rows()), column by column. clear:
// the eliminated entries become 0 (Gauss-Jordan); else they keep their residues (Tri, Det).
template <class A>
Forward eliminateBelow(Tableau<A>& t, PivotRule rule, AtZeroColumn atZero, bool clear)
{
    using Number = typename A::Number;
    const std::int32_t n = t.rows();
    Forward outcome;
    if constexpr (!A::kExact) {
        outcome.largestOperand = t.largestMagnitude(n, n);
        outcome.factors.assign(static_cast<std::size_t>(n), std::vector<double>(std::size_t(n)));
        for (std::int32_t p = 0; p < n; ++p) {
            outcome.origin.push_back(p);
        }
    }
    std::int32_t counted = n; // rows whose entries are final for the growth measure
    for (std::int32_t i = 0; i < n; ++i) {
        // The last diagonal entry pivots nothing, so it needs no exchange.
        if ((A::isZero(t.at(i, i)) || rule == PivotRule::Partial) && i < n - 1) {
            std::int32_t r = i;
            if (rule == PivotRule::Partial) {
                double largest = A::magnitude(t.at(i, i));
                for (std::int32_t q = i + 1; q < n; ++q) {
                    if (A::magnitude(t.at(q, i)) > largest) {
                        largest = A::magnitude(t.at(q, i));
                        r = q;
                    }
                }
                if (largest == 0.0) {
                    r = n;
                }
            } else {
                while (r < n && A::isZero(t.at(r, i))) {
                    ++r;
                }
            }
            if (r == n) {
                if (outcome.zeroColumn < 0) {
                    outcome.zeroColumn = i;
                }
                if (atZero == AtZeroColumn::Stop) {
                    counted = i + 1;
                    break;
                }
                continue;
            }
            if (r != i) {
                t.exchange(i, r, i,
                           rule == PivotRule::Partial ? ExchangeReason::LargestEntry
                                                      : ExchangeReason::ZeroPivot);
                ++outcome.exchanges;
                if constexpr (!A::kExact) {
                    std::swap(outcome.factors[i], outcome.factors[r]);
                    std::swap(outcome.origin[i], outcome.origin[r]);
                }
            }
        }
        if (A::isZero(t.at(i, i))) {
            outcome.lastPivotZero = i == n - 1;
            continue;
        }
        for (std::int32_t p = i + 1; p < n; ++p) {
            const Number f = A::quotient(t.at(p, i), t.at(i, i));
            // A zero factor subtracts only zeros.
            if (A::isZero(f)) {
                continue;
            }
            if constexpr (!A::kExact) {
                outcome.factors[p][i] = f;
            }
            t.subtract(p, i, f, i, clear);
        }
    }
    if constexpr (!A::kExact) {
        outcome.largestStored = t.largestMagnitude(counted, n);
    }
    return outcome;
}

// The floating mode's rule for a matrix singular to working precision, as the inverses and
// solutions of the value library apply it: a pivot |u_kk| <= kSingularPivotFactor x n x 2^-53
// x e_k, e_k the larger of the operand row's largest magnitude and sum_{i<k} |l_ki| x (the
// largest magnitude of U's row i), the sums in the library's own order. Returns the column of
// the pivot with the smallest ratio where it is singular, else -1. After an elimination that
// found every pivot.
template <class A>
std::int32_t singularColumn(const Tableau<A>& t, const Forward& forward,
                            const StepInput<typename A::Number>& a)
{
    const std::int32_t n = t.rows();
    std::vector<double> largest(static_cast<std::size_t>(n), 0.0);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = i; j < n; ++j) {
            largest[i] = std::max(largest[i], A::magnitude(t.at(i, j)));
        }
    }
    const double unit = std::ldexp(double(n), -53);
    using Extended = long double;
    Extended smallest = std::numeric_limits<Extended>::infinity();
    std::int32_t column = -1;
    for (std::int32_t k = 0; k < n; ++k) {
        double scale = 0.0;
        for (std::int32_t j = 0; j < n; ++j) {
            scale = std::max(scale, A::magnitude(a.at(forward.origin[k], j)));
        }
        // Four running sums, as the library adds them; in Extended only beyond the double
        // range, capped at its largest value.
        const std::vector<double>& l = forward.factors[k];
        double sums[4] = {0.0, 0.0, 0.0, 0.0};
        std::int32_t i = 0;
        for (; i + 4 <= k; i += 4) {
            for (std::int32_t q = 0; q < 4; ++q) {
                sums[q] += std::fabs(l[i + q]) * largest[i + q];
            }
        }
        for (; i < k; ++i) {
            sums[0] += std::fabs(l[i]) * largest[i];
        }
        double taken = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        if (!std::isfinite(taken)) {
            Extended wide = 0.0L;
            for (std::int32_t q = 0; q < k; ++q) {
                wide += std::fabs(Extended(l[q])) * Extended(largest[q]);
            }
            taken = double(std::min(wide, Extended(std::numeric_limits<double>::max())));
        }
        scale = std::max(scale, taken);
        const double pivot = A::magnitude(t.at(k, k));
        if (pivot == 0.0) {
            return k;
        }
        const Extended ratio = Extended(pivot) / (Extended(unit) * Extended(scale));
        if (ratio < smallest) {
            smallest = ratio;
            column = k;
        }
    }
    return smallest <= mathmatrix::kSingularPivotFactor ? column : -1;
}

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

template <class A> bool isUpperTriangular(const StepInput<typename A::Number>& a)
{
    for (std::int32_t i = 1; i < a.rows; ++i) {
        for (std::int32_t j = 0; j < i && j < a.cols; ++j) {
            if (!A::isZero(a.at(i, j))) {
                return false;
            }
        }
    }
    return true;
}

// The product of the diagonal, d := t[i][i] * d from d = t[0][0], then the sign of the
// exchanges: the determinant after an elimination that ran through.
template <class A> typename A::Number diagonalProduct(const Tableau<A>& t, std::int32_t exchanges)
{
    typename A::Number d = t.at(0, 0);
    for (std::int32_t i = 1; i < t.rows(); ++i) {
        d = A::product(t.at(i, i), d);
    }
    return exchanges % 2 == 0 ? d : A::negate(d);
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

// One elimination of a square left part, recorded into its own steps.
template <class A> struct Run
{
    std::vector<Step<typename A::Number>> steps;
    Tableau<A> tableau;
    Forward forward;

    Run(const StepInput<typename A::Number>& a, const std::vector<typename A::Number>& entries,
        std::int32_t width, bool control, const mathmatrix::Progress& progress, Writes writes)
        : tableau(a.rows, width, entries, control, &steps, &progress, writes)
    {
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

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

// The determinant as Det computes it, without its steps; std::nullopt when it overflows
// (Inv takes such a determinant as "not zero").
template <class A>
std::optional<typename A::Number> keypadDeterminant(const StepInput<typename A::Number>& a);

} // namespace detail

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

template <class A>
std::optional<typename A::Number> detail::keypadDeterminant(const StepInput<typename A::Number>& a)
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

namespace detail {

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

// The reduced row echelon form by Gauss-Jordan in one pass: column by column, the pivot
// found from the next row down, its row divided by it and its column cleared in every other
// row; a column without a pivot is passed over. The exact mode takes the first entry that is
// not 0. The floating mode follows the Function group's form bit for bit: each row carries its
// error scale e_i (its largest |entry| in A, or what it took in from pivot rows, |f| x the
// pivot row's largest, if larger), an entry with |x| <= kSingularPivotFactor x max(m, n) x
// 2^-53 x e_i counts as 0, and the pivot is the candidate of largest |x| / e_i (rule Partial,
// the Function group's) or the first candidate that counts (rule Diagonal); the candidates of a
// column without a pivot, and the rows below the last pivot row, are set to 0 (rounding
// residues).
template <class A>
Trace<typename A::Number> reducedEchelonSteps(const StepInput<typename A::Number>& a,
                                              PivotRule rule, bool control,
                                              const mathmatrix::Progress& progress)
{
    using namespace detail;
    using Number = typename A::Number;
    using Extended = long double;
    Trace<Number> trace = emptyTrace<A>(Procedure::ReducedEchelon, control);
    trace.rows = a.rows;
    trace.columns = a.cols;
    if (A::kExact) {
        rule = PivotRule::Diagonal;
    }
    trace.rule = rule;
    Run<A> run(a, a.entries, a.cols, control, progress, Writes::AsSetCell);
    Tableau<A>& t = run.tableau;
    // Floating mode: each row's largest |entry| in A and what it took in, by present place.
    std::vector<double> scales(static_cast<std::size_t>(a.rows), 0.0);
    std::vector<Extended> taken(static_cast<std::size_t>(a.rows), 0.0L);
    const double relative =
        mathmatrix::kSingularPivotFactor * double(std::max(a.rows, a.cols)) * 0x1p-53;
    if constexpr (!A::kExact) {
        for (std::int32_t i = 0; i < a.rows; ++i) {
            for (std::int32_t j = 0; j < a.cols; ++j) {
                scales[i] = std::max(scales[i], A::magnitude(a.at(i, j)));
            }
        }
    }
    const auto errorScale = [&](std::int32_t i) {
        return std::max(scales[i], static_cast<double>(taken[i]));
    };
    const auto counts = [&](std::int32_t i, std::int32_t c) {
        if constexpr (A::kExact) {
            return !A::isZero(t.at(i, c));
        } else {
            return A::magnitude(t.at(i, c)) > relative * errorScale(i);
        }
    };
    std::int32_t r = 0;
    for (std::int32_t c = 0; c < a.cols && r < a.rows; ++c) {
        std::int32_t q = -1;
        if (rule == PivotRule::Partial) {
            double best = 0.0;
            for (std::int32_t i = r; i < a.rows; ++i) {
                if (!counts(i, c)) {
                    continue;
                }
                const double ratio = A::magnitude(t.at(i, c)) / errorScale(i);
                if (ratio > best) {
                    best = ratio;
                    q = i;
                }
            }
        } else {
            for (std::int32_t i = r; i < a.rows && q < 0; ++i) {
                q = counts(i, c) ? i : -1;
            }
        }
        if (q < 0) {
            bool residues = false;
            for (std::int32_t i = r; i < a.rows; ++i) {
                residues |= !A::isZero(t.at(i, c));
            }
            if (residues) {
                t.clearResidues(r, c);
            }
            continue;
        }
        if (q != r) {
            t.exchange(r, q, c,
                       rule == PivotRule::Partial ? ExchangeReason::LargestEntry
                                                  : ExchangeReason::ZeroPivot);
            std::swap(scales[q], scales[r]);
            std::swap(taken[q], taken[r]);
        }
        if (!A::isOne(t.at(r, c))) {
            t.scale(r, c);
        }
        double pivotRowLargest = 0.0;
        if constexpr (!A::kExact) {
            for (std::int32_t j = c; j < a.cols; ++j) {
                pivotRowLargest = std::max(pivotRowLargest, A::magnitude(t.at(r, j)));
            }
        }
        for (std::int32_t i = 0; i < a.rows; ++i) {
            if (i == r || A::isZero(t.at(i, c))) {
                continue;
            }
            const Number f = t.at(i, c);
            if constexpr (!A::kExact) {
                taken[i] += std::fabs(Extended(f)) * Extended(pivotRowLargest);
            }
            t.subtract(i, r, f, c, true);
        }
        ++r;
    }
    // Below the last pivot row every entry is zero to working precision.
    bool residues = false;
    for (std::int32_t i = r; i < a.rows; ++i) {
        for (std::int32_t j = 0; j < a.cols; ++j) {
            residues |= !A::isZero(t.at(i, j));
        }
    }
    if (residues) {
        t.clearRows(r);
    }
    trace.rank = r;
    trace.steps = std::move(run.steps);
    return trace;
}

} // namespace workspace::steps
