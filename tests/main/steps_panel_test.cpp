// The Steps window's model on the workspace: its input from the editor or the function
// dialog, the refusals it shows, Copy, Save and Put into editor.
#include "temp_folder.h"
#include "workspace_fixture.h"

#include "exact/exact.h"
#include "main/controls/function_catalogue.h"
#include "main/form/steps_input.h"
#include "main/form/steps_panel.h"
#include "main/steps/formats.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>

namespace workspace::steps {
namespace {

class StepsPanelTest : public WorkspaceTest
{
protected:
    StepsPanelTest() : panel(*form, platform)
    {
        panel.viewChanged = [this] { ++redraws; };
    }

    // The last step's matrix, row by row.
    Rows lastMatrix() const
    {
        const StepsDocument& d = *panel.document();
        const DocumentStep& step = d.steps.back();
        Rows rows;
        for (std::int32_t i = 0; i < d.rows; ++i) {
            rows.emplace_back(step.values.begin() + i * d.width(),
                              step.values.begin() + (i + 1) * d.width());
        }
        return rows;
    }

    // The cell texts ShowValue writes for rows: 15 significant digits.
    Texts textsOf(const Rows& rows) const
    {
        Texts texts;
        for (const auto& row : rows) {
            texts.emplace_back();
            for (const double x : row) {
                texts.back().push_back(text(x));
            }
        }
        return texts;
    }

    // The last step's fractions as the exact editor writes them.
    Texts lastFractions() const
    {
        Texts texts;
        for (const auto& row : panel.document()->steps.back().rows) {
            texts.emplace_back();
            for (const NumberText& n : row) {
                texts.back().push_back(n.plain());
            }
        }
        return texts;
    }

    int functionIndex(const std::string& name) const
    {
        const auto& catalogue = functionCatalogue();
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            if (catalogue[i].name == name) {
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << "no function " << name;
        return -1;
    }

    StepsPanel panel;
    int redraws = 0;
};

TEST_F(StepsPanelTest, ShowsTheEditorsStepsEndingInTri)
{
    type(Rows{{3, 1, 2}, {1, 2, 1}, {2, 1, 3}});
    panel.openFromEditor();
    ASSERT_TRUE(panel.visible());
    ASSERT_NE(panel.document(), nullptr) << panel.message();
    EXPECT_GT(redraws, 0);
    EXPECT_EQ(panel.procedure(), Procedure::Triangular);
    EXPECT_TRUE(panel.document()->control);
    EXPECT_EQ(panel.selected(), 0);
    const std::vector<std::string> captions = panel.stepCaptions();
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[0], "Start");
    EXPECT_EQ(captions[1], "Step 1: R2 ← R2 − 0.333333333333333·R1");
    EXPECT_EQ(panel.heading().substr(0, 33), "Triangular form of a 3 x 3 matrix");
    // Tri of the same editor shows the same matrix (its residues too, without the clean-up).
    const Rows steps = lastMatrix();
    form->CBAutoEPS.setChecked(false);
    form->BtnTriClick();
    EXPECT_EQ(shown(), textsOf(steps));
}

TEST_F(StepsPanelTest, ChoicesRecomputeOnTheSameInput)
{
    type(Rows{{2, 1, 0}, {1, 2, 1}, {0, 1, 3}});
    panel.openFromEditor();
    // The editor changes; the steps stay with the matrix read.
    type(Rows{{1, 0}, {0, 1}});
    panel.setProcedure(Procedure::Inverse);
    ASSERT_NE(panel.document(), nullptr) << panel.message();
    EXPECT_EQ(panel.document()->augmented, 3);
    EXPECT_NEAR(lastMatrix()[0][3], 5.0 / 7, 1e-15);
    panel.setControl(false);
    EXPECT_FALSE(panel.document()->control);
    EXPECT_TRUE(panel.document()->steps.back().control.empty());
    panel.setRule(PivotRule::Partial);
    EXPECT_EQ(panel.document()->rule, PivotRule::Partial);
    panel.setProcedure(Procedure::Determinant);
    ASSERT_TRUE(panel.document()->determinant);
    EXPECT_EQ(panel.document()->determinant->value.plain(), "7");
    // Read the editor again: now the 2 x 2.
    panel.openFromEditor();
    EXPECT_EQ(panel.document()->rows, 2);
}

TEST_F(StepsPanelTest, SolveTakesTheEditorAsTheSystem)
{
    type(Rows{{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}});
    panel.openFromEditor();
    panel.setProcedure(Procedure::Solve);
    ASSERT_NE(panel.document(), nullptr) << panel.message();
    EXPECT_EQ(panel.document()->columns, 3);
    EXPECT_EQ(panel.document()->augmented, 1);
    const Rows x = lastMatrix();
    EXPECT_NEAR(x[0][3], 2.0, 1e-14);
    EXPECT_NEAR(x[1][3], 3.0, 1e-14);
    EXPECT_NEAR(x[2][3], -1.0, 1e-14);
    EXPECT_TRUE(panel.document()->everyCheckHolds());
}

// A fraction cell left by exact mode reads in the floating mode's steps as the keypad reads
// it, the double nearest to it; a fraction typo is still refused.
TEST_F(StepsPanelTest, FloatingStepsReadAFractionCellAsTheKeypadDoes)
{
    type(Rows{{3, 1}, {1, 2}});
    form->SGMatrix.setCell(1, 0, "1/3");
    panel.setProcedure(Procedure::Triangular);
    panel.openFromEditor();
    ASSERT_NE(panel.document(), nullptr) << panel.message();
    const Rows steps = lastMatrix();
    form->CBAutoEPS.setChecked(false);
    form->BtnTriClick();
    EXPECT_EQ(shown(), textsOf(steps));
    EXPECT_EQ(steps[0][1], 1.0 / 3.0);

    type(Rows{{3, 1}, {1, 2}});
    form->SGMatrix.setCell(1, 0, "1//3");
    panel.openFromEditor();
    EXPECT_EQ(panel.document(), nullptr);
    EXPECT_EQ(panel.message(), "Row 1, column 2: \"1//3\" is not a number.");
}

TEST_F(StepsPanelTest, RefusalsAreShownInTheWindow)
{
    const struct
    {
        const char* name;
        Texts editor;
        Procedure procedure;
        const char* message;
    } cases[] = {
        {"NotANumber",
         {{"1", "2"}, {"3", "abc"}},
         Procedure::Triangular,
         "Row 2, column 2: \"abc\" is not a number."},
        {"NotSquare",
         {{"1", "2", "3"}, {"3", "4", "5"}},
         Procedure::Inverse,
         "This matrix isn't square."},
        {"NoSystem",
         {{"1", "2"}, {"3", "4"}},
         Procedure::Solve,
         "Solve takes the editor as [A | B]: 2 rows and more than 2 columns; it holds 2 x 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.editor);
        panel.setProcedure(c.procedure);
        panel.openFromEditor();
        EXPECT_EQ(panel.document(), nullptr);
        EXPECT_EQ(panel.message(), c.message);
        EXPECT_TRUE(platform.errors().empty());
    }
    // The editor keeps what was typed: the steps read it without rewriting a cell.
    EXPECT_EQ(shown(), (Texts{{"1", "2"}, {"3", "4"}}));
}

TEST_F(StepsPanelTest, LargeEditorGetsTheLimit)
{
    form->CSpinEditMatrixRows.setValue(13);
    form->CSpinEditMatrixCols.setValue(13);
    panel.openFromEditor();
    EXPECT_EQ(panel.document(), nullptr);
    EXPECT_EQ(panel.message(), "Steps are shown for matrices of up to 12 x 12 (with the "
                               "right-hand sides of Solve and the reduced echelon form: up to "
                               "12 x 24); this one is 13 x 13.");
    type(Rows(12, std::vector<double>(20, 1.0)));
    panel.openFromEditor();
    EXPECT_EQ(panel.message(), "Steps are shown for matrices of up to 12 x 12 (with the "
                               "right-hand sides of Solve and the reduced echelon form: up to "
                               "12 x 24); this one is 12 x 20.");
    panel.setProcedure(Procedure::ReducedEchelon);
    EXPECT_NE(panel.document(), nullptr) << panel.message();
    form->CBSingle.setChecked(true);
    panel.openFromEditor();
    EXPECT_EQ(panel.message(), "Steps are for a matrix: the editor holds a single number.");
}

TEST_F(StepsPanelTest, CancelShowsNoSteps)
{
    type(Rows{{3, 1, 2}, {1, 2, 1}, {2, 1, 3}});
    platform.cancelAfter(1);
    panel.openFromEditor();
    EXPECT_EQ(panel.document(), nullptr);
    EXPECT_EQ(panel.message(), "Cancelled: no steps are shown.");
    platform.cancelAfter(std::nullopt);
}

TEST_F(StepsPanelTest, CopyPutsTheTextAndThePage)
{
    type(Rows{{2, 1}, {1, 3}});
    panel.openFromEditor();
    panel.copy();
    EXPECT_EQ(platform.clipboardText(), plainText(*panel.document()));
    EXPECT_EQ(platform.clipboardHtml(), htmlPage(*panel.document()));
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(StepsPanelTest, SaveWritesTheFormatOfTheExtension)
{
    const TempFolder folder;
    type(Rows{{2, 1}, {1, 3}});
    panel.openFromEditor();
    platform.answerSaveFile(folder.file("steps.html"));
    panel.save();
    EXPECT_EQ(contentOf(folder.file("steps.html")), htmlPage(*panel.document()));
    platform.answerSaveFile(folder.file("steps.TEX"));
    panel.save();
    EXPECT_EQ(contentOf(folder.file("steps.TEX")), latexDocument(*panel.document()));
    EXPECT_TRUE(platform.errors().empty());

    // Any other name is refused, and nothing is written.
    std::ofstream(folder.file("steps.txt")) << "kept";
    platform.answerSaveFile(folder.file("steps.txt"));
    panel.save();
    EXPECT_EQ(contentOf(folder.file("steps.txt")), "kept");
    ASSERT_EQ(platform.errors().size(), 1u);
    EXPECT_EQ(platform.errors()[0], "Steps are saved as an HTML page (.html, .htm) or a LaTeX "
                                    "document (.tex); \"steps.txt\" is neither.");
    // A folder that is not there: the file error's message.
    platform.answerSaveFile(folder.file("gone/steps.html"));
    panel.save();
    ASSERT_EQ(platform.errors().size(), 2u);
    EXPECT_NE(platform.errors()[1].find("gone/steps.html"), std::string::npos);
}

TEST_F(StepsPanelTest, PutIntoEditorWithUndo)
{
    type(Rows{{3, 1, 2}, {1, 2, 1}, {2, 1, 3}});
    panel.openFromEditor();
    panel.setProcedure(Procedure::Inverse);
    const int last = static_cast<int>(panel.document()->steps.size()) - 1;
    panel.select(last);
    EXPECT_EQ(panel.selected(), last);
    panel.putIntoEditor();
    EXPECT_EQ(form->CSpinEditMatrixCols.value(), 6);
    EXPECT_EQ(shown(), textsOf(lastMatrix()));
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"3", "1", "2"}, {"1", "2", "1"}, {"2", "1", "3"}}));
    // A step out of range selects nothing new.
    panel.select(last + 1);
    EXPECT_EQ(panel.selected(), last);
}

TEST_F(StepsPanelTest, FunctionDialogGivesItsInputsAndRule)
{
    // A is the editor, B a stored matrix.
    type(Rows{{1}, {2}, {3}});
    form->EditName.setText("B");
    form->BtnAddClick();
    type(Rows{{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}});
    form->ComBOperation.setItemIndex(functionIndex("Solve A·X = B"));
    form->BtnCallClick();
    ASSERT_TRUE(panel.functionHasSteps());
    form->FormFunctionCall.input(1).choice.setItemIndex(1);
    panel.openFromFunctionDialog();
    EXPECT_FALSE(form->FormFunctionCall.visible());
    ASSERT_NE(panel.document(), nullptr) << panel.message();
    EXPECT_EQ(panel.procedure(), Procedure::Solve);
    EXPECT_EQ(panel.rule(), PivotRule::Partial);
    EXPECT_EQ(panel.document()->augmented, 1);

    form->ComBOperation.setItemIndex(functionIndex("Trace"));
    form->BtnCallClick();
    EXPECT_FALSE(panel.functionHasSteps());
}

// Through the keys themselves, in both modes: the last step's matrix is what Tri and Inv show
// in the editor (the clean-up off), and the determinant line ends in what Det shows. The
// cases: integers, fractions, a zero pivot that forces an exchange, a singular matrix.
TEST_F(StepsPanelTest, LastMatrixIsWhatTheKeysShowInBothModes)
{
    const Texts cases[] = {
        {{"3", "1", "2"}, {"1", "2", "1"}, {"2", "1", "3"}},
        {{"1/3", "1/2", "1/4"}, {"2/3", "1/7", "1/5"}, {"3/4", "1/6", "5/9"}},
        {{"0", "1", "2", "1"}, {"1", "0", "3", "2"}, {"4", "-3", "8", "1"}, {"1", "1", "1", "1"}},
        {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}},
    };
    form->CBAutoEPS.setChecked(false);
    for (const bool exactMode : {false, true}) {
        form->CBExact.setChecked(exactMode);
        form->CBExactClick();
        for (const Texts& typed : cases) {
            // The floating mode reads no fraction: it gets the editor's texts of them.
            Texts texts = typed;
            for (auto& row : texts) {
                for (std::string& cell : row) {
                    cell = text(exact::Rational::parse(cell)->toDouble());
                }
            }
            const Texts& input = exactMode ? typed : texts;
            SCOPED_TRACE(::testing::Message()
                         << (exactMode ? "exact " : "floating ") << input[0][0]);
            for (const Procedure procedure : {Procedure::Triangular, Procedure::Inverse}) {
                type(input);
                panel.setProcedure(procedure);
                panel.openFromEditor();
                ASSERT_NE(panel.document(), nullptr) << panel.message();
                const bool refused = panel.document()->ended != Ending::Done;
                Texts expected = exactMode ? lastFractions() : textsOf(lastMatrix());
                if (procedure == Procedure::Inverse) {
                    // [E | A^-1]: Inv shows the right part.
                    for (auto& row : expected) {
                        row.erase(row.begin(), row.begin() + panel.document()->columns);
                    }
                }
                platform.clearErrors();
                procedure == Procedure::Triangular ? form->BtnTriClick() : form->BtnInvClick();
                if (refused) {
                    EXPECT_EQ(platform.errors().size(), 1u) << "Inv refuses as the steps end";
                    EXPECT_EQ(shown(), input);
                } else {
                    EXPECT_TRUE(platform.errors().empty());
                    EXPECT_EQ(shown(), expected);
                }
            }
            type(input);
            panel.setProcedure(Procedure::Determinant);
            panel.openFromEditor();
            const DeterminantLine& det = *panel.document()->determinant;
            form->BtnDefClick();
            EXPECT_EQ(form->SGMatrix.cell(0, 0), (det.formula ? *det.formula : det.value).plain());
        }
    }
}

TEST(StepsOfFunctions, NameFunctionsOfTheCatalogue)
{
    const struct
    {
        const char* name;
        std::optional<Procedure> procedure;
    } cases[] = {
        {"Solve A·X = B", Procedure::Solve},
        {"Inverse (partial pivoting)", Procedure::Inverse},
        {"Determinant (partial pivoting)", Procedure::Determinant},
        {"Reduced row echelon form", Procedure::ReducedEchelon},
        {"Rank", Procedure::ReducedEchelon},
        {"Null space", Procedure::ReducedEchelon},
        {"Trace", std::nullopt},
        {"Kronecker product", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is the catalogue's: a renamed function would lose its steps.
        bool listed = false;
        for (const FunctionEntry& entry : functionCatalogue()) {
            listed |= entry.name == c.name;
        }
        EXPECT_TRUE(listed);
        const std::optional<FunctionSteps> steps = stepsOfFunction(c.name);
        ASSERT_EQ(steps.has_value(), c.procedure.has_value());
        if (steps) {
            EXPECT_EQ(steps->procedure, *c.procedure);
            EXPECT_EQ(steps->rule, PivotRule::Partial);
        }
    }
}

// Exact mode: the editor's fractions, exact steps whose every check holds, the rule fixed, and
// the step's fractions into the editor.
TEST_F(StepsPanelTest, ExactModeShowsFractionsAndPutsThem)
{
    form->CBExact.setChecked(true);
    form->CBExactClick();
    type(Texts{{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}});
    panel.setProcedure(Procedure::Inverse);
    panel.setRule(PivotRule::Partial);
    panel.openFromEditor();
    ASSERT_NE(panel.document(), nullptr) << panel.message();
    EXPECT_TRUE(panel.document()->exact);
    EXPECT_FALSE(panel.ruleChoosable());
    EXPECT_EQ(panel.document()->rule, PivotRule::Diagonal);
    EXPECT_TRUE(panel.document()->everyCheckHolds());
    EXPECT_EQ(panel.stepCaptions()[1], "Step 1: R2 ← R2 − (1/2)·R1");
    panel.select(static_cast<int>(panel.document()->steps.size()) - 1);
    panel.putIntoEditor();
    EXPECT_EQ(shown(), (Texts{{"1", "0", "0", "5/7", "-3/7", "1/7"},
                              {"0", "1", "0", "-3/7", "6/7", "-2/7"},
                              {"0", "0", "1", "1/7", "-2/7", "3/7"}}));
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}}));

    // A fraction typo is refused, naming its cell.
    form->SGMatrix.setCell(1, 2, "1//3");
    panel.openFromEditor();
    EXPECT_EQ(panel.message(), "Row 3, column 2: \"1//3\" is not a number.");
}

TEST_F(StepsPanelTest, FollowsTheExactCheckBox)
{
    type(Rows{{0.5, 0.25}, {0.1, 3}});
    panel.setProcedure(Procedure::Determinant);
    panel.openFromEditor();
    ASSERT_NE(panel.document(), nullptr);
    EXPECT_FALSE(panel.document()->exact);
    form->CBExact.setChecked(true);
    form->CBExactClick();
    panel.modeChanged();
    ASSERT_NE(panel.document(), nullptr) << panel.message();
    EXPECT_TRUE(panel.document()->exact);
    // 0.1 is 1/10: det = 1/2 · (3 - 1/20) = 59/40.
    EXPECT_EQ(panel.document()->determinant->value.plain(), "59/40");
    form->CBExact.setChecked(false);
    form->CBExactClick();
    panel.modeChanged();
    EXPECT_FALSE(panel.document()->exact);
    EXPECT_EQ(panel.document()->determinant->value.plain(), "1.475");
}

} // namespace
} // namespace workspace::steps
