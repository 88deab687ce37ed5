// The elimination below the pivots, on any arithmetic A (see main/steps/tableau.h), that
// every procedure of the Steps window but the reduced echelon form starts with, and what it
// tells: how far the entries grew, whether each column found a pivot, the determinant as the
// product of the pivots, and the floating mode's rule for a matrix singular to working
// precision.
#pragma once

#include "main/steps/step_input.h"
#include "main/steps/tableau.h"
#include "main/steps/trace.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace workspace::steps {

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

} // namespace detail

} // namespace workspace::steps
