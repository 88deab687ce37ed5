// An allocation that fails is reported in an error box, and the program goes on with its
// state intact: no stored matrix lost, no value dropped, the invariants kept, and the next
// command works once memory is there again.
#include "form_fixture.h"
#include "invariants.h"
#include "peak_memory.h"
#include "temp_folder.h"

#include "main/form/main.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace reliability {
namespace {

using mathmatrix::Matrix;
using mathmatrix::MatrixObject;
using workspace::ListItem;
using workspace::TFormMain;

// A button or menu handler as a member pointer, so that one loop can press them all on the same
// form; the name goes into the report of damage.
struct Command
{
    const char* name;
    void (TFormMain::*handler)();
};

// Compares exactly, without a tolerance. A null value, another kind of object or another size
// gives false. rows must not be empty, since its first row supplies the column count.
bool holdsMatrix(const MatrixObject* value, const std::vector<std::vector<double>>& rows)
{
    if (!value || value->Kind != mathmatrix::kKindMatrix)
        return false;
    // The cast is valid only because Kind was tested above.
    const auto& matrix = static_cast<const Matrix&>(*value);
    if (matrix.Rows != static_cast<int>(rows.size()) ||
        matrix.Cols != static_cast<int>(rows.front().size()))
        return false;
    for (int r = 0; r < matrix.Rows; ++r)
        for (int c = 0; c < matrix.Cols; ++c)
            if (matrix.GetCell(r, c) !=
                rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                return false;
    return true;
}

// What an out-of-memory command must leave: every message it showed (in its own error box or
// in the window's default box) is the allocation failure, and the stored item, the selection,
// UndoValue and the clipboard are as they were.
struct Expectation
{
    // Compared by address: the very same item must still be in the list and selected.
    const ListItem* item;
    // A copy of the numbers, because an unchanged address would not show that the matrix was
    // altered in place.
    std::vector<std::vector<double>> stored;
    // Only the address is compared; the object is not read through this pointer.
    const MatrixObject* undo;
    std::string clipboard;
};

// Returns "" when nothing is damaged, otherwise the first problem found, prefixed with the
// command's name. The order matters: the list is checked before the stored matrix is read through
// expected.item, which would dangle if the item had been removed.
std::string findDamage(const std::string& command, workspace::MemoryPlatform& platform,
                       const TFormMain& form, const std::string& escaped,
                       const Expectation& expected)
{
    // A failure can surface in two ways, in a box the command opened itself or as an exception
    // that left the handler, and both are judged alike.
    std::vector<std::string> shown = platform.errors();
    if (!escaped.empty())
        shown.push_back(escaped);
    const std::string at = command + ": ";
    // Silence counts as damage too: a command that ran out of memory must say so.
    if (shown.empty())
        return at + "no error box";
    for (const std::string& message : shown)
        if (message != "std::bad_alloc")
            return at + "shows \"" + message + "\"";
    if (std::string problem = findViolation(form); !problem.empty())
        return at + problem;
    if (form.LVMatrix.count() != 1 || form.LVMatrix.item(0) != expected.item)
        return at + "the list changed";
    if (!holdsMatrix(expected.item->value(), expected.stored))
        return at + "the stored matrix is lost";
    if (form.selectedItem() != expected.item)
        return at + "SelectedItem changed";
    if (form.undoValue() != expected.undo)
        return at + "UndoValue changed";
    if (platform.clipboardText() != expected.clipboard)
        return at + "the clipboard changed";
    return {};
}

// Limits the address space to what the process maps now plus headroom, while it lives.
class AddressLimit
{
public:
    // VmSize comes in KiB and the headroom in MiB, so the shifts by 10 and 20 turn both into
    // bytes: 256 MiB adds 268435456. Only the soft limit is lowered; the hard limit stays, which
    // lets the destructor raise the soft one again without privileges.
    explicit AddressLimit(std::size_t headroomMiB)
    {
        getrlimit(RLIMIT_AS, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = (processStatusKiB("VmSize") << 10) + (headroomMiB << 20);
        setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressLimit() { setrlimit(RLIMIT_AS, &m_previous); }
    // A copy would put the old limit back at the end of its own life, while the first object still
    // counts on the lowered one.
    AddressLimit(const AddressLimit&) = delete;
    AddressLimit& operator=(const AddressLimit&) = delete;

private:
    rlimit m_previous{};
};

// A stored 2 x 2 matrix, selected; a recorded undo; then a 10000 x 10000 editor whose every
// reading needs 800 MB where 256 MB are left. Returns "" when every command survived.
std::string runOutOfAddressSpace()
{
    FormFixture f;
    typeMatrix(f.form, {{"1", "2"}, {"3", "4"}});
    f.form.EditName.setText("A");
    f.form.BtnAddClick();
    ListItem* const item = f.form.LVMatrix.item(0);
    f.form.LVMatrix.userSelect(item);
    f.form.BtnTranClick();
    f.platform.setClipboardText("before");
    // Taken after Tran, which records the undo, and before the editor grows. The stored rows are
    // those typed before Tran, since transposing the editor must not touch the list item. One
    // snapshot serves all commands because none of them may change anything.
    const Expectation expected{item, {{1, 2}, {3, 4}}, f.form.undoValue(), "before"};
    f.form.CSpinEditMatrixRows.setValue(10000);
    f.form.CSpinEditMatrixCols.setValue(10000);

    static constexpr Command kCommands[] = {
        {"Tran", &TFormMain::BtnTranClick},
        {"Tri", &TFormMain::BtnTriClick},
        {"Det", &TFormMain::BtnDefClick},
        {"Inv", &TFormMain::BtnInvClick},
        {"Ctrl", &TFormMain::BtnCtrlClick},
        {"LU", &TFormMain::BtnLUClick},
        {"E", &TFormMain::BtnEClick},
        {"Rnd", &TFormMain::BtnRndIntClick},
        {"RndF", &TFormMain::BtnRndFloatClick},
        {"Remove less", &TFormMain::BtnByEPSClick},
        {"+", &TFormMain::BtnPlusClick},
        {"Add", &TFormMain::BtnAddClick},
        {"Save", &TFormMain::ButtonSaveChangesClick},
        {"Copy", &TFormMain::Copy1Click},
        {"Undo", &TFormMain::Undo1Click},
    };
    {
        // The inner block ends the limit before the check that the program goes on. Returning
        // early from the loop lifts it as well.
        const AddressLimit limit(256);
        for (const Command& command : kCommands) {
            // Without this, a command that reports nothing would pass on the message of the one
            // before it.
            f.platform.clearErrors();
            const std::string escaped = pressAsWindow([&] { (f.form.*command.handler)(); });
            if (std::string damage =
                    findDamage(command.name, f.platform, f.form, escaped, expected);
                !damage.empty())
                return damage;
        }
    }

    // Memory is there again: the program goes on.
    f.platform.clearErrors();
    // Also shrinks the editor to 2 x 2, so the determinant 2 x 3 = 6 needs little memory.
    typeMatrix(f.form, {{"2", "0"}, {"0", "3"}});
    const std::string escaped = pressAsWindow([&] { f.form.BtnDefClick(); });
    if (!escaped.empty() || !f.platform.errors().empty())
        return "Det after the limit fails";
    if (!f.form.CBSingle.checked() || f.form.SGMatrix.cell(0, 0) != "6")
        return "Det after the limit shows " + std::string(f.form.SGMatrix.cell(0, 0));
    return {};
}

TEST(AllocationFailure, CommandsOnAnEditorTooLargeForMemoryLoseNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory: no address limit applies";
#endif
    // The limit applies to a whole process, so the scenario runs in a child that the death test
    // starts. The exit code carries the verdict and stderr the description; the empty pattern
    // accepts any output. _Exit leaves without running static destructors.
    EXPECT_EXIT(
        {
            const std::string problem = runOutOfAddressSpace();
            std::fprintf(stderr, "%s\n", problem.c_str());
            std::_Exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A session of one rows x cols matrix of 0.5 and a 1 x 1 editor, written to path a row at a
// time (memory that a test frees is taken again by the next allocations, beyond any limit).
void writeSessionOf(const std::string& path, int rows, int cols)
{
    std::ofstream out(path);
    out << "{\"format\": \"tabulon-session\", \"version\": 1, \"matrices\": [{\"name\": \"big\", "
        << "\"rows\": " << rows << ", \"cols\": " << cols << ", \"entries\": [";
    std::string row = "[";
    for (int c = 0; c < cols; ++c)
        row += c == 0 ? "0.5" : ",0.5";
    row += "]";
    for (int r = 0; r < rows; ++r)
        out << (r == 0 ? "\n" : ",\n") << row;
    out << "]}],\n\"editor\": {\"rows\": 1, \"cols\": 1, \"single\": false, \"cells\": "
        << "[[\"1\"]]}, \"removeLessThan\": {\"auto\": true, \"eps\": \"0,1\"}}\n";
}

// The session's 2000 x 2000 matrix needs 32 MB where 16 MB are left: the open says so in words
// and changes nothing; with memory back, the same file opens.
std::string openOutOfAddressSpace(const std::string& path)
{
    FormFixture f;
    typeMatrix(f.form, {{"1", "2"}});
    f.form.BtnAddClick();
    f.platform.answerOpenFile(path);
    f.platform.answerSaveChanges(workspace::SaveChangesAnswer::Discard);
    {
        const AddressLimit limit(16);
        f.platform.clearErrors();
        if (std::string escaped = pressAsWindow([&] { f.form.OpenSession1Click(); });
            !escaped.empty())
            return "escaped: " + escaped;
    }
    const std::string expected =
        "Cannot open \"big.tabulon\". Not enough memory to open this session (it needs about ";
    if (f.platform.errors().size() != 1 || !f.platform.errors()[0].starts_with(expected) ||
        !f.platform.errors()[0].ends_with(" GB)."))
        return "shows " + (f.platform.errors().empty() ? "nothing" : f.platform.errors()[0]);
    if (f.form.LVMatrix.count() != 1 || f.form.SGMatrix.cell(1, 0) != "2")
        return "the window's state changed";
    f.platform.clearErrors();
    f.form.OpenSession1Click();
    if (!f.platform.errors().empty() || f.form.LVMatrix.count() != 1 ||
        f.form.LVMatrix.item(0)->caption() != "big")
        return "the session does not open once memory is back";
    return {};
}

TEST(AllocationFailure, OpeningASessionTooLargeForMemorySaysSoInWords)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory: no address limit applies";
#endif
    const workspace::TempFolder folder;
    const std::string path = folder.file("big.tabulon");
    writeSessionOf(path, 2000, 2000);
    EXPECT_EXIT(
        {
            const std::string problem = openOutOfAddressSpace(path);
            std::fprintf(stderr, "%s\n", problem.c_str());
            std::_Exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Every long computation runs out of memory: the first time it reports progress, or at its
// end when it reports none (its result would be the next allocation).
class OutOfMemoryPlatform final : public workspace::MemoryPlatform
{
public:
    // While failing, the job gets a progress callback that throws, so it stops at its first report
    // with whatever it had done by then. Otherwise the base class runs it normally.
    void runLong(const std::string& what,
                 const std::function<void(const mathmatrix::Progress&)>& job) override
    {
        if (!m_failing) {
            MemoryPlatform::runLong(what, job);
            return;
        }
        // The return type is spelled out because a body that only throws would be deduced as void.
        job([](double) -> bool { throw std::bad_alloc(); });
        throw std::bad_alloc();
    }
    void setFailing(bool failing) { m_failing = failing; }

private:
    // Starts false so that the test can prepare the form with working commands.
    bool m_failing = false;
};

struct LongCommand
{
    const char* name;
    void (TFormMain::*operatorKey)(); // pressed before memory runs out; nullptr for none
    void (TFormMain::*handler)();
};

// Found by GoogleTest through the argument's namespace; it prints the name in place of the raw
// bytes of the struct.
void PrintTo(const LongCommand& command, std::ostream* out)
{
    *out << command.name;
}

class AllocationFailureInLongComputation : public ::testing::TestWithParam<LongCommand>
{
};

// Prepares a form, makes one command fail, compares the list and each editor cell with their
// earlier state, then runs Det on the same editor.
TEST_P(AllocationFailureInLongComputation, IsReportedAndLeavesTheEditorAndTheList)
{
    OutOfMemoryPlatform platform;
    TFormMain form(platform);
    // Symmetric, so the Tran below leaves these same texts in the editor. The determinant is 2 x
    // (3 x 4 - 1 x 1) - 1 x (1 x 4 - 1 x 0) = 18, the value expected at the end.
    const std::vector<std::vector<std::string>> texts = {
        {"2", "1", "0"}, {"1", "3", "1"}, {"0", "1", "4"}};
    typeMatrix(form, texts);
    form.BtnAddClick();
    ListItem* const item = form.LVMatrix.item(0);
    form.LVMatrix.userSelect(item);
    form.BtnTranClick();
    if (GetParam().operatorKey)
        (form.*GetParam().operatorKey)();
    const Expectation expected{item, {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}, nullptr, ""};

    platform.clearErrors();
    platform.setFailing(true);
    const std::string escaped = pressAsWindow([&] { (form.*GetParam().handler)(); });

    // UndoValue may be recorded anew before the computation; everything else stays.
    Expectation now = expected;
    // Taking the present value makes findDamage's undo check compare it with itself, which leaves
    // that one check without effect.
    now.undo = form.undoValue();
    EXPECT_EQ(findDamage(GetParam().name, platform, form, escaped, now), "");
    // cell takes the column first, while texts is indexed by row first.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(form.SGMatrix.cell(c, r),
                      texts[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                << "cell (" << c << ", " << r << ")";
    EXPECT_EQ(form.CSpinEditMatrixRows.value(), 3);
    EXPECT_EQ(form.CSpinEditMatrixCols.value(), 3);

    platform.setFailing(false);
    platform.clearErrors();
    // Works on the cells left by the failed command, so 18 also confirms that they are still
    // usable as numbers.
    form.BtnDefClick();
    EXPECT_TRUE(platform.errors().empty());
    EXPECT_EQ(form.SGMatrix.cell(0, 0), "18") << "Det once memory is back";
}

// Opening a session whose reading runs out of memory at once: the error box says so in words,
// with about what the session needs, never "std::bad_alloc"; the list and editor stay.
TEST(AllocationFailure, OpeningASessionSaysHowMuchMemoryItNeeds)
{
    const workspace::TempFolder folder;
    const std::string path = folder.file("s.tabulon");
    writeSessionOf(path, 3, 3);
    OutOfMemoryPlatform platform;
    TFormMain form(platform);
    typeMatrix(form, {{"1", "2"}});
    form.BtnAddClick();
    platform.answerOpenFile(path);
    platform.answerSaveChanges(workspace::SaveChangesAnswer::Discard);
    platform.setFailing(true);
    const std::string escaped = pressAsWindow([&] { form.OpenSession1Click(); });
    EXPECT_EQ(escaped, "");
    EXPECT_EQ(platform.errors(),
              std::vector<std::string>{"Cannot open \"s.tabulon\". Not enough memory to open "
                                       "this session (it needs about 0.1 GB)."});
    EXPECT_EQ(form.LVMatrix.count(), 1);
    EXPECT_EQ(form.SGMatrix.cell(1, 0), "2");
}

// The last three press an operator key first and fail in BtnIsClick. The names become part of the
// test names, which must be unique and free of spaces and signs, hence RemoveLess and Sum.
INSTANTIATE_TEST_SUITE_P(
    Commands, AllocationFailureInLongComputation,
    ::testing::Values(LongCommand{"Tran", nullptr, &TFormMain::BtnTranClick},
                      LongCommand{"Tri", nullptr, &TFormMain::BtnTriClick},
                      LongCommand{"Det", nullptr, &TFormMain::BtnDefClick},
                      LongCommand{"Inv", nullptr, &TFormMain::BtnInvClick},
                      LongCommand{"Ctrl", nullptr, &TFormMain::BtnCtrlClick},
                      LongCommand{"LU", nullptr, &TFormMain::BtnLUClick},
                      LongCommand{"Rnd", nullptr, &TFormMain::BtnRndIntClick},
                      LongCommand{"RndF", nullptr, &TFormMain::BtnRndFloatClick},
                      LongCommand{"RemoveLess", nullptr, &TFormMain::BtnByEPSClick},
                      LongCommand{"Sum", &TFormMain::BtnPlusClick, &TFormMain::BtnIsClick},
                      LongCommand{"Product", &TFormMain::BtnMultClick, &TFormMain::BtnIsClick},
                      LongCommand{"Quotient", &TFormMain::BtnDivClick, &TFormMain::BtnIsClick}),
    [](const ::testing::TestParamInfo<LongCommand>& info) { return std::string(info.param.name); });

} // namespace
} // namespace reliability
