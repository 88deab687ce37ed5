// floatingSteps and exactSteps: each procedure takes its own elimination in either mode, and
// a request is refused before its matrices are read.
#include "exact/exact.h"
#include "main/steps/compute.h"
#include "mathmatrix/mathmatrix.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace workspace::steps {
namespace {

// The last matrix of d, row by row: "2 1; 0 2.5".
std::string lastMatrix(const StepsDocument& d)
{
    // Needs at least one step, because back() on an empty list is undefined.
    std::string text;
    for (const auto& row : d.steps.back().rows) {
        // The separator goes in front of a row rather than after it, so the text has no trailing
        // "; ". An empty text marks the first row, which therefore must have cells.
        if (!text.empty()) {
            text += "; ";
        }
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (j > 0) {
                text += ' ';
            }
            text += row[j].plain();
        }
    }
    return text;
}

// Deriving the doubles from the rationals gives both modes the same operand, so a case is written
// down once.
mathmatrix::Matrix floatingOf(const exact::RationalMatrix& m)
{
    mathmatrix::Matrix f(m.rows(), m.cols());
    for (std::int32_t i = 0; i < m.rows(); ++i) {
        for (std::int32_t j = 0; j < m.cols(); ++j) {
            f.SetCell(i, j, m.at(i, j).toDouble());
        }
    }
    return f;
}

// The texts run row by row and must number at least rows * cols, as a bare pointer carries no
// length.
exact::RationalMatrix exactOf(std::int32_t rows, std::int32_t cols, const char* const* texts)
{
    exact::RationalMatrix m(rows, cols);
    for (std::int32_t k = 0; k < rows * cols; ++k) {
        // With cols = 3, k = 4 lands in row 1, column 1. The parse result is dereferenced
        // directly, so each text must be a valid number.
        m.set(k / cols, k % cols, *exact::Rational::parse(texts[k]));
    }
    return m;
}

TEST(StepsCompute, EachProcedureTakesItsOwnSteps)
{
    // Eliminating below the 2 leaves 3 - 1/2 · 1 = 5/2 as second pivot and 5 as determinant, hence
    // the fifths in the inverse. The third column of wide repeats right, so ReducedEchelon must
    // end in the same matrix as Solve.
    const char* const square[] = {"2", "1", "1", "3"};
    const char* const wide[] = {"2", "1", "1", "1", "3", "2"};
    const char* const right[] = {"1", "2"};
    const exact::RationalMatrix a = exactOf(2, 2, square);
    const exact::RationalMatrix w = exactOf(2, 3, wide);
    const exact::RationalMatrix b = exactOf(2, 1, right);
    const struct
    {
        Procedure procedure;
        const exact::RationalMatrix& a;
        const char* title;
        const char* floating;
        const char* exact;
    } cases[] = {
        {Procedure::Triangular, a, "Triangular form of a 2 x 2 matrix", "2 1; 0 2.5", "2 1; 0 5/2"},
        {Procedure::Determinant, a, "Determinant of a 2 x 2 matrix", "2 1; 0 2.5", "2 1; 0 5/2"},
        {Procedure::Inverse, a, "Inverse of a 2 x 2 matrix", "1 0 0.6 -0.2; 0 1 -0.2 0.4",
         "1 0 3/5 -1/5; 0 1 -1/5 2/5"},
        {Procedure::Solve, a, "Solution of A·X = B, A 2 x 2, B 2 x 1", "1 0 0.2; 0 1 0.6",
         "1 0 1/5; 0 1 3/5"},
        {Procedure::ReducedEchelon, w, "Reduced row echelon form of a 2 x 3 matrix",
         "1 0 0.2; 0 1 0.6", "1 0 1/5; 0 1 3/5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(procedureName(c.procedure));
        StepsRequest request;
        request.procedure = c.procedure;
        const mathmatrix::Matrix fa = floatingOf(c.a);
        const mathmatrix::Matrix fb = floatingOf(b);
        // B is handed over for all five procedures. The expected titles and matrices of the other
        // four have no trace of it, so it must be ignored outside Solve.
        const StepsDocument floating = floatingSteps(request, fa, &fb, {});
        const StepsDocument exact = exactSteps(request, c.a, &b, {});
        for (const StepsDocument* d : {&floating, &exact}) {
            EXPECT_EQ(d->procedure, c.procedure);
            EXPECT_EQ(d->title, c.title);
            EXPECT_EQ(d->ended, Ending::Done) << d->ending;
        }
        EXPECT_FALSE(floating.exact);
        EXPECT_TRUE(exact.exact);
        EXPECT_EQ(lastMatrix(floating), c.floating);
        EXPECT_EQ(lastMatrix(exact), c.exact);
        // The determinant belongs to its own procedure: Triangular ends in the same matrix here
        // but must leave it empty.
        EXPECT_EQ(floating.determinant.has_value(), c.procedure == Procedure::Determinant);
        EXPECT_EQ(exact.determinant.has_value(), c.procedure == Procedure::Determinant);
    }
}

TEST(StepsCompute, RefusesSolveWithoutBAndMatricesTooLarge)
{
    StepsRequest solve;
    solve.procedure = Procedure::Solve;
    // Left unfilled, since the refusal depends on the missing B and not on any entry.
    const exact::RationalMatrix a(2, 2);
    EXPECT_THROW(exactSteps(solve, a, nullptr, {}), std::invalid_argument);
    EXPECT_THROW(floatingSteps(solve, mathmatrix::Matrix(2, 2), nullptr, {}),
                 std::invalid_argument);
    // B's columns count towards the limit for Solve only.
    const exact::RationalMatrix tall(12, 12);
    // A alone passes at 12 x 12, as the triangular request below shows. Solve adds the 13 columns
    // of B to its 12, which makes 25 and is refused.
    const exact::RationalMatrix b(12, 13);
    EXPECT_THROW(exactSteps(solve, tall, &b, {}), std::length_error);
    const mathmatrix::Matrix floatingB = floatingOf(b);
    EXPECT_THROW(floatingSteps(solve, floatingOf(tall), &floatingB, {}), std::length_error);
    // No procedure is set, so this relies on the request's default being one that leaves B out of
    // the count.
    StepsRequest triangular;
    EXPECT_NO_THROW(exactSteps(triangular, tall, &b, {}));
    EXPECT_THROW(floatingSteps(triangular, mathmatrix::Matrix(13, 13), nullptr, {}),
                 std::length_error);
}

} // namespace
} // namespace workspace::steps
