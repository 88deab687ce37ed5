/*
 * Runs the main form's long commands one by one and compares the job text that reaches the
 * platform with the operands' shapes typed before. Each case gets a new form, while the platform
 * from the fixture stays the same and records the jobs, their number and the errors. The text of
 * the last job is what counts, so each case must end with the command it is about.
 */
#include "workspace_fixture.h"

#include <functional>

namespace workspace {
namespace {

// The cases' steps are lambdas, so they need the fixture's helpers in public.
class JobTextTest : public WorkspaceTest
{
public:
    using WorkspaceTest::form;
    using WorkspaceTest::type;
    using WorkspaceTest::typeSingle;
};

// What every long command tells the progress dialog, with its operands' shapes.
TEST_F(JobTextTest, EveryLongCommandSaysWhatItRunsOnWhichShapes)
{
    // A one-operand command on a 3 x 3 editor.
    const auto onSquare = [](void (TFormMain::*handler)()) {
        // The handler is captured by value because the returned lambda is called after onSquare
        // has returned.
        return [handler](JobTextTest& t) {
            t.type(Rows{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}});
            ((*t.form).*handler)();
        };
    };
    const struct
    {
        const char* name;
        std::function<void(JobTextTest&)> run;
        const char* expected;
    } cases[] = {
        {"Inv", onSquare(&TFormMain::BtnInvClick), "Inverse of a 3 x 3 matrix"},
        {"Tran", onSquare(&TFormMain::BtnTranClick), "Transpose of a 3 x 3 matrix"},
        {"Tri", onSquare(&TFormMain::BtnTriClick), "Triangular form of a 3 x 3 matrix"},
        {"Det", onSquare(&TFormMain::BtnDefClick), "Determinant of a 3 x 3 matrix"},
        {"Ctrl", onSquare(&TFormMain::BtnCtrlClick), "Control column of a 3 x 3 matrix"},
        {"LU", onSquare(&TFormMain::BtnLUClick), "LU decomposition of a 3 x 3 matrix"},
        {"Rnd", onSquare(&TFormMain::BtnRndIntClick), "Random filling of a 3 x 3 matrix"},
        {"RndF", onSquare(&TFormMain::BtnRndFloatClick), "Random filling of a 3 x 3 matrix"},
        {"Remove less", onSquare(&TFormMain::BtnByEPSClick),
         "Removing small entries of a 3 x 3 matrix"},
        {"product",
         [](JobTextTest& t) {
             // The operator button takes the editor's matrix as the first operand, so the second
             // one can be typed over it before equals starts the job. The different shapes, 3 x 2
             // and 2 x 3, would show operands named in the wrong order.
             t.type(Rows{{1, 2}, {3, 4}, {5, 6}});
             t.form->BtnMultClick();
             t.type(Rows{{1, 2, 3}, {4, 5, 6}});
             t.form->BtnIsClick();
         },
         "Product of 3 x 2 and 2 x 3"},
        {"matrix by a number",
         [](JobTextTest& t) {
             t.type(Rows{{1, 2}, {3, 4}});
             t.form->BtnDivClick();
             // A single value typed as an operand is named "a number" in the text, not a 1 x 1
             // matrix.
             t.typeSingle(2);
             t.form->BtnIsClick();
         },
         "Quotient of 2 x 2 and a number"},
        {"numbers",
         [](JobTextTest& t) {
             t.typeSingle(2);
             t.form->BtnMinClick();
             t.typeSingle(3);
             t.form->BtnIsClick();
         },
         "Difference of a number and a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset(); // first, so the new form keeps the clock it hooks
        form = std::make_unique<TFormMain>(platform);
        platform.clearErrors();
        form->CBAutoEPS.setChecked(false); // its clean-up would be the last job
        // The count goes on through all the cases, as the platform outlives each form, so only the
        // difference tells what this case ran.
        const int before = platform.longRuns();
        c.run(*this);
        // Exactly one more: the operator buttons and the typing must not start long jobs of their
        // own.
        EXPECT_EQ(platform.longRuns(), before + 1);
        EXPECT_EQ(platform.lastLongJob(), c.expected);
        EXPECT_TRUE(platform.errors().empty());
    }
}

} // namespace
} // namespace workspace
