// The triangular form and LU on word-size primes: against a plain elimination in fractions (the
// keypad's rule written out), with primes that divide a pivot, and modulo one prime against the
// rule written out, panel by panel.
#include "exact_test_support.h"

#include "exact/detail/diagonal_elimination.h"
#include "exact/detail/modular.h"
#include "exact/detail/reporter.h"
#include "exact/exact.h"

#include <flint/ulong_extras.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace exact {
namespace {

using testing::matrixOf;
using testing::randomMatrix;

// The rule in fractions, as a hand computation does it: the diagonal pivot, an exchange with
// the first lower row only at a 0, a column without pivot passed over.
struct Hand
{
    RationalMatrix form;
    bool exchanged = false;
};

Hand handTriangular(const RationalMatrix& a)
{
    Hand hand;
    const std::int32_t n = a.rows();
    std::vector<std::vector<Rational>> m(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            m[i].push_back(a.at(i, j));
        }
    }
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t r = k;
        while (r < n && m[r][k].isZero()) {
            ++r;
        }
        if (r == n) {
            continue;
        }
        std::swap(m[k], m[r]);
        hand.exchanged = hand.exchanged || r != k;
        for (std::int32_t i = k + 1; i < n; ++i) {
            const Rational factor = m[i][k] / m[k][k];
            for (std::int32_t j = k; j < n; ++j) {
                m[i][j] = m[i][j] - factor * m[k][j];
            }
        }
    }
    hand.form = RationalMatrix(n, n);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = i; j < n; ++j) {
            hand.form.set(i, j, m[i][j]);
        }
    }
    return hand;
}

Rational firstPrime(int k)
{
    detail::Primes primes;
    mp_limb_t p = 0;
    for (int i = 0; i <= k; ++i) {
        p = primes.next();
    }
    return Rational(static_cast<std::int64_t>(p));
}

RationalMatrix fromRows(const std::vector<std::vector<Rational>>& rows)
{
    RationalMatrix m(static_cast<std::int32_t>(rows.size()),
                     static_cast<std::int32_t>(rows[0].size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            m.set(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j), rows[i][j]);
        }
    }
    return m;
}

struct Case
{
    std::string name;
    RationalMatrix a;
};

std::vector<Case> cases()
{
    const Rational p0 = firstPrime(0);
    const Rational p1 = firstPrime(1);
    const Rational one(1);
    const Rational zero;
    std::vector<Case> list = {
        // The library's first primes see a 0 where the rational pivot is not 0, so they
        // exchange rows or pass a column over where the true elimination does not.
        {"first pivot the first prime", fromRows({{p0, one}, {one, one}})},
        {"first pivot the second prime", fromRows({{p1, one}, {one, one}})},
        {"second pivot two primes' product",
         fromRows({{one, one, zero}, {one, one + p0 * p1, one}, {zero, one, one}})},
        {"last pivot the first prime", fromRows({{one, one}, {one, one + p0}})},
        {"a pivot a multiple of the first prime, a row below needing an exchange",
         fromRows({{p0 * Rational(3), one, zero}, {zero, zero, one}, {one, zero, one}})},
        {"1..16, rank 2", matrixOf({{"1", "2", "3", "4"},
                                    {"5", "6", "7", "8"},
                                    {"9", "10", "11", "12"},
                                    {"13", "14", "15", "16"}})},
        {"all 0", RationalMatrix(5, 5)},
        {"fractions with zeros", randomMatrix(60, 60, 41, 99, 9, 3)},
        {"integers", randomMatrix(70, 70, 42)},
    };
    // Entries of 3000 digits: far more primes than rows, so the fraction-free elimination;
    // with a 0 pivot, and with a row the sum of two others.
    RationalMatrix longEntries(4, 4);
    for (std::int32_t i = 0; i < 4; ++i) {
        for (std::int32_t j = 0; j < 4; ++j) {
            std::string digits(3000, static_cast<char>('1' + (i * 4 + j) % 9));
            digits[5] = static_cast<char>('0' + (i + 2 * j) % 10);
            longEntries.set(i, j, testing::number(digits + "/" + std::to_string(7 + i)));
        }
    }
    list.push_back({"long entries", longEntries});
    longEntries.set(0, 0, Rational());
    list.push_back({"long entries, first pivot 0", longEntries});
    for (std::int32_t j = 0; j < 4; ++j) {
        longEntries.set(3, j, longEntries.at(1, j) + longEntries.at(2, j));
        longEntries.set(j, 0, Rational());
    }
    list.push_back({"long entries, a column of 0s and a row the sum of two", longEntries});
    // Zero columns and repeated rows: columns passed over, exchanges after them.
    RationalMatrix singular = randomMatrix(60, 60, 43, 9, 4, 2);
    for (std::int32_t i = 0; i < 60; ++i) {
        singular.set(i, 0, 0);
        singular.set(i, 17, 0);
        singular.set(i, 31, singular.at(i, 30));
    }
    for (std::int32_t j = 0; j < 60; ++j) {
        singular.set(40, j, singular.at(3, j) + singular.at(5, j));
    }
    list.push_back({"zero columns, equal columns and rows", singular});
    return list;
}

TEST(ExactTriangularOnPrimes, AgreesWithTheHandComputationOnOneAndManyWorkers)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Hand hand = handTriangular(c.a);
        const RationalMatrix& expected = hand.form;
        for (const std::int32_t workers : {1, 4}) {
            SCOPED_TRACE(workers);
            SetThreadCount(workers);
            EXPECT_EQ(c.a.Triangular(), expected);
            RationalMatrix l(c.a.rows(), c.a.rows());
            RationalMatrix u(c.a.rows(), c.a.rows());
            if (hand.exchanged) {
                EXPECT_THROW(c.a.DecomposeLU(l, u), std::logic_error);
                continue;
            }
            c.a.DecomposeLU(l, u);
            EXPECT_EQ(u, expected);
            EXPECT_EQ(l.Multiply(u), c.a);
            for (std::int32_t i = 0; i < l.rows(); ++i) {
                EXPECT_EQ(l.at(i, i), Rational(1));
                for (std::int32_t j = i + 1; j < l.cols(); ++j) {
                    EXPECT_TRUE(l.at(i, j).isZero());
                }
            }
        }
    }
    SetThreadCount(0);
}

} // namespace

namespace detail {
namespace {

// The rule modulo p, one step after the other.
void handModulo(nmod_mat_struct* a, ModularElimination& e)
{
    const slong n = a->r;
    const nmod_t mod = a->mod;
    for (slong i = 0; i < n; ++i) {
        e.origin[i] = i;
    }
    for (slong k = 0; k < n; ++k) {
        slong r = k;
        while (r < n && nmod_mat_entry(a, r, k) == 0) {
            ++r;
        }
        e.pivotRows[k] = r;
        if (r == n) {
            continue;
        }
        nmod_mat_swap_rows(a, e.origin.data(), k, r);
        const mp_limb_t inverse = n_invmod(nmod_mat_entry(a, k, k), mod.n);
        for (slong i = k + 1; i < n; ++i) {
            const mp_limb_t factor = nmod_mul(nmod_mat_entry(a, i, k), inverse, mod);
            nmod_mat_entry(a, i, k) = factor;
            for (slong j = k + 1; j < n; ++j) {
                nmod_mat_entry(a, i, j) = nmod_sub(
                    nmod_mat_entry(a, i, j), nmod_mul(factor, nmod_mat_entry(a, k, j), mod), mod);
            }
        }
    }
}

// b's elimination modulo p by eliminateModulo equals the rule written out.
void expectTheRule(const RationalMatrix& matrix, mp_limb_t p, bool tryFlint, slong panel)
{
    const slong n = matrix.rows();
    IntegerRows integer(n, n);
    const Progress none;
    clearRowDenominators(integer, matrix.raw(), Reporter(none));
    ModularMatrix expected(n, n, p);
    reduce(expected, integer.numerators, Reporter(none));
    ModularElimination hand(n);
    handModulo(expected, hand);
    int reports = 0;
    const Progress count = [&](double) { return ++reports > 0; };
    ModularMatrix a(n, n, p);
    ModularElimination e(n);
    // Order 0 and below: every matrix takes the reporting way.
    eliminateModulo(a, integer.numerators, e, tryFlint, Reporter(count), 0, panel);
    EXPECT_EQ(e.pivotRows, hand.pivotRows);
    EXPECT_EQ(e.origin, hand.origin);
    EXPECT_TRUE(nmod_mat_equal(a, expected));
    EXPECT_GE(reports, 2);
}

TEST(DiagonalEliminationModulo, PanelsAndFlintFollowTheRule)
{
    const mp_limb_t p = Primes().next();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        for (const bool tryFlint : {false, true}) {
            for (const slong panel : {1, 3, 16, 128}) {
                SCOPED_TRACE(std::to_string(panel) + (tryFlint ? " FLINT first" : ""));
                expectTheRule(c.a, p, tryFlint, panel);
            }
        }
    }
}

// Small reports make small tiles, so that the updates right of each panel run on the workers.
TEST(DiagonalEliminationModulo, TilesOnManyWorkersFollowTheRule)
{
    setUnitsPerReport(1.0e6);
    SetThreadCount(4);
    const mp_limb_t p = Primes().next();
    RationalMatrix exchanges = randomMatrix(400, 400, 44, 9, 1, 3);
    RationalMatrix singular = randomMatrix(400, 400, 45, 9, 1, 3);
    for (std::int32_t j = 0; j < 400; ++j) {
        singular.set(200, j, singular.at(7, j));
    }
    for (const RationalMatrix* a : {&exchanges, &singular}) {
        for (const bool tryFlint : {false, true}) {
            SCOPED_TRACE(tryFlint ? "FLINT first" : "panels");
            expectTheRule(*a, p, tryFlint, 64);
        }
    }
    SetThreadCount(0);
    setUnitsPerReport(0.0);
}

} // namespace
} // namespace detail
} // namespace exact
