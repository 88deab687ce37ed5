// The row-by-row orders of operations that the library's loops rearrange, written plainly
// through GetCell and SetCell, to check that the rearranged loops give the same bits.
#pragma once

#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <memory>
#include <utility>

namespace mathmatrix::testing {

inline double rounded(Extended x)
{
    return static_cast<double>(x);
}

// The i-j-k order of the product's definition, entry by entry: each term is added to the
// stored partial sum and rounded once.
inline std::unique_ptr<Matrix> referenceProduct(const Matrix& a, const Matrix& b)
{
    auto result = std::make_unique<Matrix>(a.Rows, b.Cols);
    for (std::int32_t i = 0; i < a.Rows; ++i) {
        for (std::int32_t j = 0; j < b.Cols; ++j) {
            result->SetCell(i, j, 0.0);
            for (std::int32_t k = 0; k < b.Rows; ++k) {
                const Extended sum = Extended(result->GetCell(i, j)) +
                                     Extended(a.GetCell(i, k)) * Extended(b.GetCell(k, j));
                result->SetCell(i, j, rounded(sum));
            }
        }
    }
    return result;
}

// Row p is reduced by the pivot rows 0 .. p-1 in turn, T[p][j] -= T[i][j] * f for j >= i with
// f = T[p][i] / T[i][i]; a zero pivot is passed over. For matrices that need no row exchange.
inline std::unique_ptr<Matrix> referenceTriangular(const Matrix& a)
{
    auto t = std::make_unique<Matrix>(a);
    const std::int32_t n = a.Rows;
    for (std::int32_t p = 1; p < n; ++p) {
        for (std::int32_t i = 0; i < p; ++i) {
            if (t->GetCell(i, i) == 0.0) {
                continue;
            }
            const double f = rounded(Extended(t->GetCell(p, i)) / t->GetCell(i, i));
            for (std::int32_t j = i; j < n; ++j) {
                t->SetCell(p, j,
                           rounded(Extended(t->GetCell(p, j)) - Extended(t->GetCell(i, j)) * f));
            }
        }
    }
    return t;
}

// The column order with exchanges: at column i an exactly zero pivot is exchanged with the first
// lower row whose entry in the column is non-zero (a column without one is passed over), then
// every lower row p is reduced, T[p][j] -= T[i][j] * f for j >= i, unless its factor is zero.
inline std::unique_ptr<Matrix> referenceTriangularExchanging(const Matrix& a)
{
    auto t = std::make_unique<Matrix>(a);
    const std::int32_t n = a.Rows;
    for (std::int32_t i = 0; i < n; ++i) {
        if (t->GetCell(i, i) == 0.0 && i < n - 1) {
            std::int32_t r = i + 1;
            while (r < n && t->GetCell(r, i) == 0.0) {
                ++r;
            }
            if (r == n) {
                continue;
            }
            std::swap(t->Entries[i], t->Entries[r]);
        }
        for (std::int32_t p = i + 1; p < n; ++p) {
            const double f = rounded(Extended(t->GetCell(p, i)) / t->GetCell(i, i));
            if (f == 0.0) {
                continue;
            }
            for (std::int32_t j = i; j < n; ++j) {
                t->SetCell(p, j,
                           rounded(Extended(t->GetCell(p, j)) - Extended(t->GetCell(i, j)) * f));
            }
        }
    }
    return t;
}

// Doolittle's loop over every position of L and U, scratch positions included, followed by
// the clean-up that overwrites the scratch.
inline void referenceDecomposeLU(const Matrix& a, Matrix& l, Matrix& u)
{
    const std::int32_t n = a.Rows;
    for (std::int32_t k = 0; k < n; ++k) {
        for (std::int32_t c = 0; c < n; ++c) {
            u.SetCell(k, c, a.GetCell(k, c));
            for (std::int32_t i = 0; i < k; ++i) {
                u.SetCell(k, c,
                          rounded(Extended(u.GetCell(k, c)) -
                                  Extended(u.GetCell(i, c)) * l.GetCell(k, i)));
            }
            l.SetCell(k, c, a.GetCell(k, c));
            for (std::int32_t j = 0; j < c; ++j) {
                l.SetCell(k, c,
                          rounded(Extended(l.GetCell(k, c)) -
                                  Extended(u.GetCell(j, c)) * l.GetCell(k, j)));
            }
            if (u.GetCell(c, c) != 0.0) {
                l.SetCell(k, c, rounded(Extended(l.GetCell(k, c)) / u.GetCell(c, c)));
            }
        }
    }
    for (std::int32_t k = 0; k < n; ++k) {
        for (std::int32_t c = 0; c < n; ++c) {
            if (c < k) {
                u.SetCell(k, c, 0.0);
            } else if (c == k) {
                l.SetCell(k, c, 1.0);
            } else {
                l.SetCell(k, c, 0.0);
            }
        }
    }
}

// Forward elimination and back substitution of one right-hand column, row by row.
inline std::unique_ptr<Matrix> referenceSolve(const Matrix& a, const Matrix& b)
{
    const std::int32_t n = a.Rows;
    Matrix r(a);
    auto x = std::make_unique<Matrix>(b);
    for (std::int32_t p = 1; p < n; ++p) {
        for (std::int32_t i = 0; i < p; ++i) {
            const double f = rounded(Extended(r.GetCell(p, i)) / r.GetCell(i, i));
            for (std::int32_t j = i; j < n; ++j) {
                r.SetCell(p, j, rounded(Extended(r.GetCell(p, j)) - Extended(r.GetCell(i, j)) * f));
            }
            x->SetCell(p, 0, rounded(Extended(x->GetCell(p, 0)) - Extended(x->GetCell(i, 0)) * f));
        }
    }
    for (std::int32_t i = n - 1; i >= 0; --i) {
        for (std::int32_t j = n - 1; j > i; --j) {
            x->SetCell(
                i, 0,
                rounded(Extended(x->GetCell(i, 0)) - Extended(x->GetCell(j, 0)) * r.GetCell(i, j)));
        }
        x->SetCell(i, 0, rounded(Extended(x->GetCell(i, 0)) / r.GetCell(i, i)));
    }
    return x;
}

// The column order with partial pivoting: at column i (before the last) the first row of the
// largest magnitude from row i on is exchanged up, a column of zeros there is passed over; then
// every lower row p is reduced unless its factor is zero, and the rows of x (when given) take
// the same operations. Returns the number of exchanges.
inline std::int32_t eliminatePivoting(Matrix& t, Matrix* x)
{
    const std::int32_t n = t.Rows;
    std::int32_t exchanges = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        if (i < n - 1) {
            std::int32_t best = i;
            for (std::int32_t r = i + 1; r < n; ++r) {
                if (std::fabs(t.GetCell(r, i)) > std::fabs(t.GetCell(best, i))) {
                    best = r;
                }
            }
            if (t.GetCell(best, i) == 0.0) {
                continue;
            }
            if (best != i) {
                std::swap(t.Entries[i], t.Entries[best]);
                if (x != nullptr) {
                    std::swap(x->Entries[i], x->Entries[best]);
                }
                ++exchanges;
            }
        }
        for (std::int32_t p = i + 1; p < n; ++p) {
            const double f = rounded(Extended(t.GetCell(p, i)) / t.GetCell(i, i));
            if (f == 0.0) {
                continue;
            }
            for (std::int32_t j = i; j < n; ++j) {
                t.SetCell(p, j, rounded(Extended(t.GetCell(p, j)) - Extended(t.GetCell(i, j)) * f));
            }
            for (std::int32_t c = 0; x != nullptr && c < x->Cols; ++c) {
                x->SetCell(p, c,
                           rounded(Extended(x->GetCell(p, c)) - Extended(x->GetCell(i, c)) * f));
            }
        }
    }
    return exchanges;
}

inline std::unique_ptr<Matrix> referenceTriangularPivoting(const Matrix& a)
{
    auto t = std::make_unique<Matrix>(a);
    eliminatePivoting(*t, nullptr);
    return t;
}

// a x = b by the column order with partial pivoting and back substitution of every column in
// the order of Solve; zeros come out as +0.0, as in a fresh matrix.
inline std::unique_ptr<Matrix> referenceSolvePivoting(const Matrix& a, const Matrix& b)
{
    const std::int32_t n = a.Rows;
    Matrix t(a);
    auto x = std::make_unique<Matrix>(b);
    eliminatePivoting(t, x.get());
    for (std::int32_t c = 0; c < x->Cols; ++c) {
        for (std::int32_t i = n - 1; i >= 0; --i) {
            Extended value = x->GetCell(i, c);
            for (std::int32_t j = n - 1; j > i; --j) {
                value = rounded(value - Extended(x->GetCell(j, c)) * t.GetCell(i, j));
            }
            x->Entries[i][c] = rounded(value / t.GetCell(i, i));
        }
    }
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t c = 0; c < x->Cols; ++c) {
            x->Entries[i][c] = x->Entries[i][c] == 0.0 ? 0.0 : x->Entries[i][c];
        }
    }
    return x;
}

} // namespace mathmatrix::testing
