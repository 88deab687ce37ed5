// The reduced row echelon form step by step, on any arithmetic A: Gauss-Jordan in one pass,
// with its own choice of pivots (see reducedEchelonSteps).
#pragma once

#include "main/steps/forward_elimination.h"
#include "main/steps/step_input.h"
#include "main/steps/tableau.h"
#include "main/steps/trace.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace workspace::steps {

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
