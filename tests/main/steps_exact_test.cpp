// The exact mode's steps: the same elimination on the exact library's rationals ends value for
// value where the exact keys end, every number is a fraction, every control check holds.
#include "steps_cases.h"

#include "exact/exact.h"
#include "main/steps/compute.h"
#include "main/steps/document_builder.h"
#include "main/steps/exact_arithmetic.h"
#include "main/steps/formats.h"
#include "main/steps/gauss_jordan_steps.h"
#include "main/steps/notation.h"
#include "main/steps/reduced_echelon_steps.h"
#include "main/steps/triangular_steps.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace workspace::steps {
namespace {

using testing::MatrixCase;
using testing::SystemCase;
using A = ExactArithmetic;
using exact::Rational;
using exact::RationalMatrix;

// Entries are appended row by row, the same order in which expectLastMatrix indexes a step.
StepInput<Rational> inputOf(const RationalMatrix& m)
{
    StepInput<Rational> input;
    input.rows = m.rows();
    input.cols = m.cols();
    for (std::int32_t i = 0; i < m.rows(); ++i) {
        for (std::int32_t j = 0; j < m.cols(); ++j) {
            input.entries.push_back(m.at(i, j));
        }
    }
    return input;
}

// Columns [first, first + expected.cols()) of the last step against expected.
void expectLastMatrix(const RationalMatrix& expected, const Trace<Rational>& trace,
                      std::int32_t first)
{
    // Steps hold the whole working matrix, including whatever stands to the right of A, so first
    // selects the part to compare.
    const Step<Rational>& last = trace.steps.back();
    for (std::int32_t i = 0; i < expected.rows(); ++i) {
        for (std::int32_t j = 0; j < expected.cols(); ++j) {
            // The row stride is the trace's width, not expected.cols(): with width 6 and first 3,
            // entry (1, 2) is at 1 · 6 + 3 + 2 = 11. Comparing texts makes a failure print
            // readable fractions.
            EXPECT_EQ(
                last.entries[std::size_t(i) * std::size_t(trace.width()) + std::size_t(first + j)]
                    .text(),
                expected.at(i, j).text())
                << "(" << i << ", " << j << ")";
        }
    }
}

// Every check of every step holds, and each number's text is a fraction or an integer.
void expectExactDocument(const Trace<Rational>& trace)
{
    const StepsDocument d = makeDocument<A>(trace, kDefaultCheckTolerance, '.');
    EXPECT_TRUE(d.exact);
    EXPECT_TRUE(d.everyCheckHolds());
    for (const DocumentStep& step : d.steps) {
        // One check per row is demanded, so a step without checks cannot pass just because none of
        // them fails. The trace must therefore be made with its control column on.
        EXPECT_EQ(step.checks.size(), static_cast<std::size_t>(d.rows));
        for (const auto& row : step.rows) {
            for (const NumberText& n : row) {
                // The document was made with '.' as separator, so a point in the digits or any
                // exponent would betray a decimal. An integer passes, as the denominator is not
                // examined.
                EXPECT_TRUE(n.exponent.empty() && n.digits.find('.') == std::string::npos)
                    << n.plain();
            }
        }
    }
}

TEST(StepsExact, TriangularFormIsTheExactTri)
{
    for (const MatrixCase& c : testing::squareCases()) {
        SCOPED_TRACE(c.name);
        const RationalMatrix a = testing::rationalsOf(c.texts);
        // Partial is requested on purpose, to show that the exact arithmetic overrides it.
        const Trace<Rational> trace = triangularSteps<A>(inputOf(a), PivotRule::Partial, true, {});
        // Exact steps pivot as a hand computation does, whatever was asked.
        EXPECT_EQ(trace.rule, PivotRule::Diagonal);
        EXPECT_EQ(trace.fallback, Fallback::None);
        expectLastMatrix(a.Triangular(), trace, 0);
        expectExactDocument(trace);
    }
}

TEST(StepsExact, DeterminantIsTheExactDet)
{
    for (const MatrixCase& c : testing::squareCases()) {
        SCOPED_TRACE(c.name);
        const RationalMatrix a = testing::rationalsOf(c.texts);
        const Trace<Rational> trace =
            determinantSteps<A>(inputOf(a), PivotRule::Diagonal, true, {});
        const DeterminantOutcome<Rational>& d = *trace.determinant;
        EXPECT_EQ(d.value.text(), a.Determinant().text());
        // The closed formula is optional. Where it is present, exact arithmetic leaves no room for
        // rounding, so it must equal the value from the elimination to the last digit.
        if (d.formula) {
            EXPECT_EQ(d.formula->text(), d.value.text());
        }
        expectExactDocument(trace);
    }
}

TEST(StepsExact, InverseIsTheExactInvOrRefusesWithIt)
{
    for (const MatrixCase& c : testing::squareCases()) {
        SCOPED_TRACE(c.name);
        const RationalMatrix a = testing::rationalsOf(c.texts);
        // Stays empty when the library refuses the matrix, which turns the exception into a value
        // that can be compared with the trace's ending.
        std::optional<RationalMatrix> expected;
        try {
            expected = a.Inverse();
        } catch (const std::logic_error&) {
        }
        const Trace<Rational> trace = inverseSteps<A>(inputOf(a), PivotRule::Diagonal, true, {});
        // Fails in both directions: steps that end normally where Inverse throws, and steps that
        // stop where it succeeds. ASSERT leaves the test here, because the comparisons below would
        // make no sense after such a mismatch.
        ASSERT_EQ(!expected, trace.ending == Ending::NoPivot);
        if (expected) {
            // The working matrix is [A | E], so the inverse starts at column a.cols() once the
            // left part has become E, which is checked next.
            expectLastMatrix(*expected, trace, a.cols());
            RationalMatrix identity(a.rows(), a.rows());
            expectLastMatrix(identity.Identity(Rational(1)), trace, 0);
        }
        // Run for refused matrices too: the steps up to the missing pivot must also hold their
        // checks.
        expectExactDocument(trace);
    }
}

TEST(StepsExact, SolveAndReducedEchelonFormAreTheExactOnes)
{
    for (const SystemCase& c : testing::systemCases()) {
        SCOPED_TRACE(c.name);
        const RationalMatrix a = testing::rationalsOf(c.a);
        const RationalMatrix b = testing::rationalsOf(c.b);
        // As for the inverse, empty means that the library found no unique solution and threw.
        std::optional<RationalMatrix> expected;
        try {
            expected = a.Solve(b);
        } catch (const std::logic_error&) {
        }
        const Trace<Rational> trace =
            solveSteps<A>(inputOf(a), inputOf(b), PivotRule::Diagonal, true, {});
        ASSERT_EQ(!expected, trace.ending == Ending::NoPivot);
        if (expected) {
            // The solution replaces B, to the right of A's columns.
            expectLastMatrix(*expected, trace, a.cols());
        }
        expectExactDocument(trace);

        // The reduced echelon form of [A | B], and of A alone.
        RationalMatrix system(a.rows(), a.cols() + b.cols());
        for (std::int32_t i = 0; i < a.rows(); ++i) {
            for (std::int32_t j = 0; j < system.cols(); ++j) {
                // Columns past A's come from B, shifted back by A's width: with two columns in A,
                // j = 2 reads column 0 of B.
                system.set(i, j, j < a.cols() ? a.at(i, j) : b.at(i, j - a.cols()));
            }
        }
        // The cast gives both list elements the type const RationalMatrix*. Without it one would
        // be a pointer to non-const, and the type of the braced list could not be deduced.
        for (const RationalMatrix* m : {static_cast<const RationalMatrix*>(&system), &a}) {
            const Trace<Rational> rref =
                reducedEchelonSteps<A>(inputOf(*m), PivotRule::Diagonal, true, {});
            expectLastMatrix(m->ReducedRowEchelonForm(), rref, 0);
            // The rank is compared separately, since it is a field of the trace and could be wrong
            // beside a correct matrix.
            EXPECT_EQ(rref.rank, m->Rank());
            expectExactDocument(rref);
        }
    }
}

// The 3 x 3 with determinant 7: the hand computation's fractions.
TEST(StepsExact, InverseShowsSevenths)
{
    StepsRequest request;
    request.procedure = Procedure::Inverse;
    // The pivots are 2, then 2 - 1/2 = 3/2, then 3 - 2/3 = 7/3, with product 7. Step 2 clears the
    // last entry below the diagonal, so step 3 already divides row 3 by its pivot.
    const RationalMatrix a =
        testing::rationalsOf({{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}});
    const StepsDocument d = exactSteps(request, a, nullptr, {});
    const std::string text = plainText(d);
    EXPECT_NE(text.find("Step 1: R2 ← R2 − (1/2)·R1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Step 3: R3 ← R3 / (7/3)\n"), std::string::npos) << text;
    // The cofactors 5, -3 and 1 over 7. The extra blanks are part of the expectation: 5/7 and 1/7
    // are padded to the width of -3/7.
    EXPECT_NE(text.find("R1  1  0  0  |   5/7  -3/7   1/7  ‖  "), std::string::npos) << text;
    EXPECT_NE(text.find("Exact mode"), std::string::npos);

    request.procedure = Procedure::Determinant;
    const StepsDocument det = exactSteps(request, a, nullptr, {});
    EXPECT_EQ(determinantIn(*det.determinant, Notation::Plain), "det = 2 · 3/2 · 7/3 = 7");
}

// Elimination makes every entry about n times as long as the operand's, and every step shows
// them all: numbers beyond 100 digits are refused, naming the first one, before any work.
TEST(StepsExact, NumbersTooLongToReadAreRefused)
{
    // Exactly at the limit, while longer is one digit beyond it.
    const std::string hundred(100, '7');
    const std::string longer = "1" + hundred;
    struct Case
    {
        Procedure procedure;
        std::vector<std::vector<std::string>> rows;
        const char* where; // "" where the steps are made
    };
    // 1e200 counts as its 201 written-out digits. A sign does not count, and a denominator is
    // measured like a numerator. The Solve case names column 3, its place in [A | B], although it
    // is column 1 of B. The last case has 100 digits above and below the bar and is accepted.
    const Case cases[] = {
        {Procedure::Inverse, {{"1", "1e200"}, {"2", "3"}}, "row 1, column 2 has 201."},
        {Procedure::Triangular, {{"1", "2"}, {"3", "-1/" + longer}}, "row 2, column 2 has 101."},
        {Procedure::Solve, {{"1", "2", "3"}, {"4", "5", "-" + longer}}, "row 2, column 3 has 101."},
        {Procedure::Determinant, {{"-" + hundred, "1/" + hundred}, {"2", "3"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[0][1]);
        StepsRequest request;
        request.procedure = c.procedure;
        RationalMatrix a = testing::rationalsOf(c.rows);
        RationalMatrix b;
        if (c.procedure == Procedure::Solve) {
            // splitSystem writes A back into a while it reads the joint matrix, so it has to read
            // from a copy.
            const RationalMatrix editor = a;
            splitSystem(editor, a, b);
        }
        // Captures by reference, so the call sees a and b as the split left them. Both outcomes
        // below use this one call.
        const auto steps = [&] {
            return exactSteps(request, a, c.procedure == Procedure::Solve ? &b : nullptr, {});
        };
        if (*c.where == '\0') {
            EXPECT_FALSE(steps().steps.empty());
            continue;
        }
        try {
            steps();
            // Reached when no exception came. An exception of another type is not caught here and
            // fails the test by itself.
            ADD_FAILURE() << "not refused";
        } catch (const std::length_error& e) {
            EXPECT_EQ(std::string(e.what()), "Steps are shown for numbers of up to 100 digits "
                                             "above and below the fraction bar; " +
                                                 std::string(c.where));
        }
    }
}

} // namespace
} // namespace workspace::steps
