#include "workspace_fixture.h"

#include "main/controls/function_catalogue.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

namespace workspace {
namespace {

// The reference points into the catalogue, so it is good only as long as the catalogue's own
// storage. Names must match exactly, and a missing one throws, which gtest reports as a failure of
// the calling test.
const FunctionEntry& entryNamed(const std::string& name)
{
    for (const FunctionEntry& entry : functionCatalogue())
        if (entry.name == name)
            return entry;
    throw std::logic_error("no entry " + name);
}

TEST(FunctionCatalogue, EveryEntryIsComplete)
{
    std::set<std::string> names;
    for (const FunctionEntry& entry : functionCatalogue()) {
        SCOPED_TRACE(entry.name);
        // insert gives false for a name already seen; entryNamed would only ever find the first of
        // two equal names.
        EXPECT_TRUE(names.insert(entry.name).second);
        EXPECT_FALSE(entry.description.empty());
        // An assertion, because the next check reads inputs[0].
        ASSERT_FALSE(entry.inputs.empty());
        // The progress dialog names the job by the first input's shape.
        EXPECT_EQ(entry.inputs[0].kind, InputKind::Matrix);
        EXPECT_TRUE(entry.matrixResult || !entry.outputs.empty());
        EXPECT_TRUE(entry.run);
        for (const FunctionInput& input : entry.inputs) {
            if (input.kind == InputKind::Number) {
                // stod throws on a text that does not start with a number, so such an initial text
                // fails the test as well.
                const double initial = std::stod(input.initialText);
                EXPECT_LE(input.minimum, initial);
                EXPECT_LE(initial, input.maximum);
            }
        }
    }
}

struct CatalogueCase
{
    const char* entry;
    std::vector<Rows> matrices;
    std::vector<std::int32_t> numbers;
    // Left empty for entries that return only rows, such as Trace.
    Rows matrix;
    std::vector<std::pair<std::string, double>> rows;
};

TEST(FunctionCatalogue, EntriesComputeWithTheValueLibrary)
{
    const CatalogueCase cases[] = {
        {"Solve A·X = B",
         {{{2, 0}, {0, 4}}, {{2, 1}, {8, -4}}},
         {},
         {{1, 0.5}, {2, -1}},
         // The LU solution is exact: its one correction changes nothing.
         {{"Residual max |A·X - B|", 0}, {"Refinement steps", 1}, {"Estimated forward error", 0}}},
        {"Inverse (partial pivoting)", {{{2, 0}, {0, 4}}}, {}, {{0.5, 0}, {0, 0.25}}, {}},
        {"Determinant (partial pivoting)", {{{0, 2}, {4, 0}}}, {}, {}, {{"Determinant", -8}}},
        {"Condition number", {{{1, 0}, {0, -2}}}, {}, {}, {{"Condition number", 2}}},
        {"Power A^k", {{{1, 1}, {1, 0}}}, {10}, {{89, 55}, {55, 34}}, {}},
        {"Power A^k", {{{2, 0}, {0, 4}}}, {-1}, {{0.5, 0}, {0, 0.25}}, {}},
        {"Power A^k", {{{2, 0}, {0, 3}}}, {0}, {{1, 0}, {0, 1}}, {}},
        {"Trace", {{{1, 2}, {3, 4}}}, {}, {}, {{"Trace", 5}}},
        {"Norms",
         {{{1, -2}, {-3, 4}}},
         {},
         {},
         {{"1-norm", 6}, {"Infinity norm", 7}, {"Frobenius norm", std::sqrt(30.0)}}},
        {"Hadamard product", {{{1, 2}}, {{3, -4}}}, {}, {{3, -8}}, {}},
        {"Kronecker product", {{{1, 2}}, {{1}, {10}}}, {}, {{1, 2}, {10, 20}}, {}},
        {"Transpose", {{{1, 2, 3}, {4, 5, 6}}}, {}, {{1, 4}, {2, 5}, {3, 6}}, {}},
        {"Transpose", {{{7}, {8}}}, {}, {{7, 8}}, {}},
    };
    for (const CatalogueCase& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<std::unique_ptr<mathmatrix::Matrix>> owned;
        FunctionArguments arguments;
        for (const Rows& rows : c.matrices) {
            owned.push_back(makeMatrix(rows));
            arguments.matrices.push_back(owned.back().get());
        }
        arguments.numbers = c.numbers;
        const FunctionResult result = entryNamed(c.entry).run(arguments, {});
        EXPECT_EQ(entriesOf(result.matrix.get()), c.matrix);
        ASSERT_EQ(result.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(result.rows[i].name, c.rows[i].first);
            EXPECT_EQ(result.rows[i].value, c.rows[i].second);
        }
    }
}

TEST(FunctionCatalogue, IllConditionedMatrixGetsANote)
{
    // The rows differ by about 1e-14 in one entry, so the determinant is about 1e-14 and the
    // condition number about 4e14, well above the 1e12 checked below.
    const auto a = makeMatrix({{1, 1}, {1, 1 + 1e-14}});
    const FunctionArguments arguments{{a.get()}, {}};
    const FunctionResult result = entryNamed("Condition number").run(arguments, {});
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_GT(result.rows[0].value, 1e12);
    EXPECT_EQ(result.rows[1].note, "The inverse may have lost most of its digits.");
}

// The 3 x 3 of 1..9 leaves a rounding residue for a pivot: no figure, but words.
TEST(FunctionCatalogue, SingularMatrixHasNoConditionFigure)
{
    const auto a = makeMatrix({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const FunctionArguments arguments{{a.get()}, {}};
    const FunctionResult result = entryNamed("Condition number").run(arguments, {});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].note,
              "Singular to working precision: the condition number is infinite.");
}

// A product beyond the editor is refused before it is computed.
TEST(FunctionCatalogue, KroneckerBeyondTheEditorIsRefused)
{
    // 200 · 60 = 12000 rows exceed the limit of 10000 while the single column does not, so one
    // side too long is enough for a refusal.
    const mathmatrix::Matrix a(200, 1);
    const mathmatrix::Matrix b(60, 1);
    FunctionArguments arguments{{&a, &b}, {}};
    try {
        entryNamed("Kronecker product").run(arguments, {});
        ADD_FAILURE() << "not refused";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "The Kronecker product of a 200 x 1 and a 60 x 1 matrix "
                                   "would be 12000 x 1; the editor holds at most 10000 x 10000.");
    }
}

} // namespace
} // namespace workspace
