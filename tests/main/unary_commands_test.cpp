/*
 * Clicks the buttons that work on the one matrix in the editor and checks what they leave behind:
 * the cells, the undo value, the list of stored matrices and the error box. The fixture's tests
 * run once for each decimal mark, which GetParam returns. Many of them record an undo value first
 * and compare its address afterwards, which shows whether a command recorded a new one. The test
 * at the end does without the fixture and builds its own platform and form in a child process,
 * because it limits that process's memory.
 */
#include "workspace_fixture.h"

#include "mathmatrix/random.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace workspace {
namespace {

class UnaryCommandsTest : public LocaleTest
{
protected:
    // Records an undo value the commands below must leave alone.
    void recordUndo(const Rows& rows)
    {
        type(rows);
        // The box is off for this one click and on again for the commands under test. BtnTranClick
        // records the rows as they were before transposing, and it refuses a matrix that is not
        // square, so callers pass square rows. The editor is left transposed, which is why they
        // type new cells afterwards.
        form->CBAutoEPS.setChecked(false);
        form->BtnTranClick();
        form->CBAutoEPS.setChecked(true);
    }

    using Command = void (TFormMain::*)();
};

TEST_P(UnaryCommandsTest, MatrixCommandsDoNothingInSingleMode)
{
    const std::pair<const char*, Command> commands[] = {
        {"E", &TFormMain::BtnEClick},       {"Tran", &TFormMain::BtnTranClick},
        {"Tri", &TFormMain::BtnTriClick},   {"LU", &TFormMain::BtnLUClick},
        {"Det", &TFormMain::BtnDefClick},   {"Inv", &TFormMain::BtnInvClick},
        {"Ctrl", &TFormMain::BtnCtrlClick},
    };
    recordUndo({{1, 2}, {3, 4}});
    const auto* undo = form->undoValue();
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // Small enough that the clean-up after a matrix command would turn it into 0.
        type(Texts{{"1e-9"}});
        form->CBSingle.setChecked(true);
        (form.get()->*command)();
        EXPECT_EQ(form->SGMatrix.cell(0, 0), "1e-9"); // not even read, not cleaned
        EXPECT_EQ(form->undoValue(), undo);
        EXPECT_EQ(form->LVMatrix.count(), 0);
        EXPECT_TRUE(platform.errors().empty());
    }
    // The seven commands above must return before they start a long run.
    EXPECT_EQ(platform.longRuns(), 1); // the Tran of recordUndo
}

TEST_P(UnaryCommandsTest, IdentityFromAnEmptyOrZeroTopLeftRecordsUndo)
{
    for (const char* topLeft : {"", "0"}) {
        SCOPED_TRACE(topLeft);
        // Cells that hold no number, here the empty one and "x", count as 0 in the recorded undo
        // value.
        type(Texts{{topLeft, "5", "x"}, {"7", "8", "9"}, {"1", "2", "3"}});
        form->BtnEClick();
        EXPECT_EQ(readMatrix(), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
        EXPECT_EQ(entriesOf(form->undoValue()), (Rows{{0, 5, 0}, {7, 8, 9}, {1, 2, 3}}));
    }
}

TEST_P(UnaryCommandsTest, IdentityTakesATypedDiagonalWithoutRecordingUndo)
{
    recordUndo({{9}});
    const auto* undo = form->undoValue();
    // A number typed in the top left cell becomes the whole diagonal: 2.5 gives 2.5 times the
    // identity.
    type(Texts{{comma() ? "2,5" : "2.5", "1"}, {"1", "1"}});
    form->BtnEClick();
    EXPECT_EQ(readMatrix(), (Rows{{2.5, 0}, {0, 2.5}}));
    EXPECT_EQ(form->undoValue(), undo);

    // The text decides, not the value: "0" gives the identity, as in the test above, but "0.0" is
    // taken as a typed diagonal and gives a matrix of zeros.
    type(Texts{{comma() ? "0,0" : "0.0", "1"}, {"1", "1"}});
    form->BtnEClick();
    EXPECT_EQ(readMatrix(), (Rows{{0, 0}, {0, 0}}));
}

TEST_P(UnaryCommandsTest, IdentityConvertsTheTopLeftTextAsTyped)
{
    // The other separator is not normalised here: the locale's conversion refuses it.
    const std::string otherSeparator = comma() ? "2.5" : "2,5";
    for (const std::string& typed : {std::string("abc"), otherSeparator}) {
        SCOPED_TRACE(typed);
        type(Texts{{typed, "1"}, {"1", "1"}});
        // The conversion error leaves the click handler as an exception instead of going to the
        // error box, and it does so before a cell is changed or an undo value recorded.
        EXPECT_TRUE(throwsExactly<ConversionError>(
            [&] { form->BtnEClick(); }, "'" + typed + "' is not a valid floating point value"));
        EXPECT_EQ(shown(), (Texts{{typed, "1"}, {"1", "1"}}));
        EXPECT_EQ(form->undoValue(), nullptr);
    }
}

TEST_P(UnaryCommandsTest, RefusalsGoToTheErrorBoxAfterRecordingUndo)
{
    struct Case
    {
        const char* name;
        Command command;
        const char* message;
    };
    const Case cases[] = {
        {"E", &TFormMain::BtnEClick, "This matrix isn't square."},
        {"Tran", &TFormMain::BtnTranClick, "This matrix isn't square."},
        {"Tri", &TFormMain::BtnTriClick, "This matrix isn't square."},
        {"Ctrl", &TFormMain::BtnCtrlClick, "This matrix isn't square."},
        {"Det", &TFormMain::BtnDefClick,
         "Unable to calculate determinate for the non-square matrix."},
        {"LU", &TFormMain::BtnLUClick, "This matrix isn't square."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The platform collects messages, so each case starts from an empty list and can expect
        // exactly one.
        platform.clearErrors();
        // The top left is 0 because E records undo only when that cell is empty or "0". The 1e-9
        // in row 0, column 1 is the probe for the clean-up; the grid's cell() takes the column
        // first, hence cell(1, 0) below.
        type(Rows{{0, 1e-9, 2}, {3, 4, 5}});
        (form.get()->*c.command)();
        EXPECT_EQ(platform.errors(), (std::vector<std::string>{c.message}));
        // The undo value is recorded before the shape is checked, so a refused command still
        // replaces the previous one.
        EXPECT_EQ(entriesOf(form->undoValue()), (Rows{{0, 1e-9, 2}, {3, 4, 5}}));
        EXPECT_EQ(form->LVMatrix.count(), 0);
        // Clean-up still runs after a caught error, except for E, which has none.
        EXPECT_EQ(form->SGMatrix.cell(1, 0), c.command == &TFormMain::BtnEClick ? text(1e-9) : "0");
    }
}

TEST_P(UnaryCommandsTest, TransposeTriangularAndControlColumnShowTheirResults)
{
    type(Rows{{1, 2}, {3, 4}});
    form->BtnTranClick();
    EXPECT_EQ(readMatrix(), (Rows{{1, 3}, {2, 4}}));
    EXPECT_EQ(entriesOf(form->undoValue()), (Rows{{1, 2}, {3, 4}}));

    // Row 2 minus twice row 1 is {0, 1}.
    type(Rows{{2, 1}, {4, 3}});
    form->BtnTriClick();
    EXPECT_EQ(readMatrix(), (Rows{{2, 1}, {0, 1}}));

    // The new last column holds 1 + 2 = 3 and 3 + 4 = 7, but 0 for the row of two halves, so it is
    // not the plain sum of a row.
    type(Rows{{1, 2, 0}, {3, 4, 0}, {0.5, 0.5, 0}});
    form->BtnCtrlClick();
    EXPECT_EQ(readMatrix(), (Rows{{1, 2, 0, 3}, {3, 4, 0, 7}, {0.5, 0.5, 0, 0}}));
    // The column count in the form has to follow the matrix as it grows.
    EXPECT_EQ(form->CSpinEditMatrixCols.value(), 4);
}

TEST_P(UnaryCommandsTest, DeterminantLeavesASingleNumber)
{
    type(Rows{{1, 2}, {3, 4}});
    form->BtnDefClick();
    // 1 * 4 - 2 * 3 = -2. The result replaces the matrix and switches Single mode on, which is why
    // the mode is switched off before the next matrices are typed.
    EXPECT_EQ(shown(), (Texts{{"-2"}}));
    EXPECT_TRUE(form->CBSingle.checked());
    EXPECT_EQ(entriesOf(form->undoValue()), (Rows{{1, 2}, {3, 4}}));

    // A residue beside its operand's rows shows as 0; a small determinant of small rows stays.
    form->CBSingle.setChecked(false);
    // The rows are evenly spaced, so the exact determinant of these decimals is 0 and anything
    // else is rounding.
    type(Rows{{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}});
    form->BtnDefClick();
    EXPECT_EQ(shown(), (Texts{{"0"}}));
    form->CBSingle.setChecked(false);
    // A 1 x 1 matrix is its own determinant, so this tiny number is a true result and must not be
    // cleaned to 0.
    type(Rows{{1e-17}});
    form->BtnDefClick();
    EXPECT_EQ(shown(), (Texts{{text(1e-17)}}));
}

TEST_P(UnaryCommandsTest, InverseRecordsUndoOnlyAfterSuccess)
{
    recordUndo({{5}});
    const auto* undo = form->undoValue();
    // The second row is twice the first, so the determinant 1 * 4 - 2 * 2 is 0.
    type(Rows{{1, 2}, {2, 4}});
    form->BtnInvClick();
    EXPECT_EQ(platform.errors(),
              (std::vector<std::string>{"Matrix determinant is null. Matrix can't be inverted."}));
    EXPECT_EQ(form->undoValue(), undo);
    EXPECT_EQ(shown(), (Texts{{"1", "2"}, {"2", "4"}}));

    type(Rows{{1, 2}});
    form->BtnInvClick();
    // The message of the singular matrix is still in the list, so only the last one is compared.
    EXPECT_EQ(platform.errors().back(), "This matrix isn't square.");
    EXPECT_EQ(form->undoValue(), undo);

    // The exact inverse is {1, -1e-17}, {0, 1}. The clean-up applies to the result; the undo value
    // keeps the 1e-17 as typed.
    type(Rows{{1, 1e-17}, {0, 1}});
    form->BtnInvClick();
    EXPECT_EQ(readMatrix(), (Rows{{1, 0}, {0, 1}})); // -1e-17 cleaned
    EXPECT_EQ(entriesOf(form->undoValue()), (Rows{{1, 1e-17}, {0, 1}}));
}

TEST_P(UnaryCommandsTest, InverseExchangesAZeroPivotRow)
{
    type(Rows{{0, 1}, {1, 0}});
    form->BtnInvClick();
    EXPECT_TRUE(platform.errors().empty());
    EXPECT_EQ(readMatrix(), (Rows{{0, 1}, {1, 0}}));
    // Unequal entries show that the exchanged rows also end up in the right places: 2 * 0.5 and 4
    // * 0.25 are both 1.
    type(Rows{{0, 2}, {4, 0}});
    form->BtnInvClick();
    EXPECT_EQ(readMatrix(), (Rows{{0, 0.25}, {0.5, 0}}));
}

TEST_P(UnaryCommandsTest, LUAddsBothFactorsUnderTheNameAndKeepsTheEditor)
{
    form->EditName.setText("A");
    // Eliminating the first column uses the factors 2 and 4 and leaves {0, 1, 1} and {0, 3, 5}.
    // The second column uses 3 and leaves 5 - 3 * 1 = 2. The factors form L below its diagonal of
    // ones, and the remaining rows are U.
    type(Rows{{2, 1, 1}, {4, 3, 3}, {8, 7, 9}});
    form->BtnLUClick();
    form->BtnLUClick();
    // The second click finds the names taken and appends 1 instead of replacing the stored
    // factors.
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"A_MatrixL", "A_MatrixU", "A_MatrixL1", "A_MatrixU1"}));
    EXPECT_EQ(entriesOf(form->LVMatrix.item(0)->value()), (Rows{{1, 0, 0}, {2, 1, 0}, {4, 3, 1}}));
    EXPECT_EQ(entriesOf(form->LVMatrix.item(1)->value()), (Rows{{2, 1, 1}, {0, 1, 1}, {0, 0, 2}}));
    EXPECT_EQ(form->LVMatrix.item(0)->subItems(), (std::vector<std::string>{"3", "3"}));
    EXPECT_EQ(shown(), (Texts{{"2", "1", "1"}, {"4", "3", "3"}, {"8", "7", "9"}}));
    EXPECT_EQ(form->selectedItem(), nullptr);

    // With an empty name the underscore stays, and these captions are still free, so they get no
    // number.
    form->EditName.setText("");
    form->BtnLUClick();
    EXPECT_EQ(captions().at(4), "_MatrixL");
    EXPECT_EQ(captions().at(5), "_MatrixU");
}

TEST_P(UnaryCommandsTest, LUOfAMatrixThatNeedsARowExchangeAddsNothing)
{
    // This matrix can be inverted, but its first pivot is 0, and LU does not exchange rows.
    // Neither factor is added, though undo is already recorded.
    type(Rows{{0, 1}, {1, 1}});
    form->BtnLUClick();
    EXPECT_EQ(platform.errors(),
              (std::vector<std::string>{"Unable to decompose this matrix without row exchanges."}));
    EXPECT_EQ(form->LVMatrix.count(), 0);
    EXPECT_EQ(entriesOf(form->undoValue()), (Rows{{0, 1}, {1, 1}}));
}

TEST_P(UnaryCommandsTest, RandomIntegersInSingleModeStayBelowTheBound)
{
    recordUndo({{5}});
    const auto* undo = form->undoValue();
    struct Case
    {
        const char* name;
        double typed;
        // The result lies from 0 up to but not including this bound. It is the typed number
        // without sign and fraction, so 10.9 and -10 both give 10; for 0 and 1 the only possible
        // result is 0.
        double bound;
    };
    // 4294967306 is 2^32 + 10, so its low 32 bits alone give the bound 10. 1e300 has the bound 1.
    const Case cases[] = {
        {"Ten", 10, 10},    {"MinusTen", -10, 10}, {"TenPointNine", 10.9, 10},
        {"Zero", 0, 1},     {"One", 1, 1},         {"LowBitsOfTwoTo32Plus10", 4294967306.0, 10},
        {"Huge", 1e300, 1},
    };
    for (const auto& c : cases) {
        for (std::int64_t clock = 0; clock < 20; ++clock) {
            SCOPED_TRACE(c.name);
            platform.setClock(clock);
            typeSingle(c.typed);
            form->BtnRndIntClick();
            const double x = *textToNumber(form->SGMatrix.cell(0, 0), GetParam());
            EXPECT_EQ(x, std::trunc(x));
            EXPECT_GE(x, 0);
            EXPECT_LT(x, c.bound);
            EXPECT_TRUE(form->CBSingle.checked());
        }
    }
    EXPECT_EQ(form->undoValue(), undo);
}

TEST_P(UnaryCommandsTest, RandomFillsAreReproducibleFromTheClockAndNeverCleaned)
{
    // Far above 32767, the largest magnitude a fill may have, so a clean-up with this limit would
    // leave nothing but zeros; the count of non-zero entries below shows that none ran.
    form->EditEPS.setText(text(1e9));
    for (const Command command : {&TFormMain::BtnRndIntClick, &TFormMain::BtnRndFloatClick}) {
        Rows first;
        for (int round = 0; round < 2; ++round) {
            type(Rows{{1, 2, 3}, {4, 5, 6}});
            // The clock is the seed, so setting it again before the second click must repeat the
            // same numbers.
            platform.setClock(42);
            (form.get()->*command)();
            EXPECT_EQ(entriesOf(form->undoValue()), (Rows{{1, 2, 3}, {4, 5, 6}}));
            const Rows filled = readMatrix();
            if (round == 0)
                first = filled;
            else
                EXPECT_EQ(filled, first);
        }
        int nonZero = 0;
        for (const auto& row : first)
            for (double x : row) {
                EXPECT_LE(std::fabs(x), 32767);
                nonZero += x != 0;
            }
        EXPECT_GT(nonZero, 0);
    }
}

// The first clock whose draws give a zero denominator at the given draw of a fill.
std::optional<std::int64_t> clockWithZeroDraw(MemoryPlatform& platform, int drawsBefore)
{
    // Tries one seed after another, throws away the draws that come before the wanted one and
    // tests the next for 0. The platform's clock is left changed, so callers set it again before
    // they click.
    for (std::int64_t clock = 0; clock < 4'000'000; ++clock) {
        platform.setClock(clock);
        mathmatrix::detail::reseedFromClock();
        for (int i = 0; i < drawsBefore; ++i)
            mathmatrix::detail::shortDraw();
        if (mathmatrix::detail::shortDraw() == 0)
            return clock;
    }
    return std::nullopt;
}

TEST_P(UnaryCommandsTest, RandomRealsNeverFailOnAZeroDenominator)
{
    // A single number draws numerator then denominator; a matrix entry draws the sign first.
    const auto singleClock = clockWithZeroDraw(platform, 1);
    const auto matrixClock = clockWithZeroDraw(platform, 2);
    // Both searches can run out of seeds, and the values are dereferenced below.
    ASSERT_TRUE(singleClock && matrixClock);

    recordUndo({{5}});
    const auto* undo = form->undoValue();
    platform.setClock(*singleClock);
    typeSingle(1);
    form->BtnRndFloatClick();
    const double x = *textToNumber(form->SGMatrix.cell(0, 0), GetParam());
    EXPECT_TRUE(std::isfinite(x) && x >= 0);
    EXPECT_EQ(form->undoValue(), undo); // Single mode records nothing

    platform.setClock(*matrixClock);
    // The first entry of the fill meets the zero denominator; the second shows that the fill goes
    // on normally after it.
    type(Rows{{7, 7}});
    form->BtnRndFloatClick();
    const Rows filled = readMatrix();
    ASSERT_EQ(filled.size(), 1u);
    for (double entry : filled[0])
        EXPECT_TRUE(std::isfinite(entry) && std::fabs(entry) <= 32767);
    EXPECT_TRUE(platform.errors().empty());
}

// Each test above runs with the point and with the comma as decimal mark.
INSTANTIATE_TEST_SUITE_P(Locales, UnaryCommandsTest, ::testing::Values('.', ','), localeName);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false; // the sanitizer reserves terabytes of shadow
#else
constexpr bool kAddressLimitWorks = true;
#endif

// The first number in statm is the total size of the process's address space, counted in pages.
std::size_t addressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Runs in the death test's child: LU on a 10000 x 2 editor under an address-space limit that
// two 10000 x 10000 factors (1.6 GB) would exceed. Exits 0 when LU refused with its message.
[[noreturn]] void tallLUUnderAMemoryLimit()
{
    MemoryPlatform platform;
    TFormMain form(platform);
    form.CSpinEditMatrixRows.setValue(10000);
    form.CSpinEditMatrixCols.setValue(2);
    form.BtnAddClick(); // the empty cells become "0" before the limit
    // The limit is what the process uses already plus 400 MiB. One 10000 x 10000 factor of 8-byte
    // doubles takes 800 MB, so even the first could not be allocated.
    const rlimit limit{addressSpaceInUse() + (400u << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    form.BtnLUClick();
    const bool refused = platform.errors() == std::vector<std::string>{"This matrix isn't square."};
    // The undo value must hold all 10000 rows, as it is recorded before the refusal. The exit code
    // carries the result, because the parent process cannot see the child's objects.
    std::exit(refused && entriesOf(form.undoValue()).size() == 10000 ? 0 : 1);
}

TEST(UnaryCommandsDeathTest, LURefusesATallEditorBeforeAllocatingTheFactors)
{
    if (!kAddressLimitWorks)
        GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
    // This style starts the test program anew for the child instead of going on from a plain fork,
    // which is unreliable once other threads exist. The memory limit ends with the child and does
    // not reach the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(tallLUUnderAMemoryLimit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace workspace
