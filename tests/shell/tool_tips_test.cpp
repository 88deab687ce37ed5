/*
 * Compares what the window's controls show as tool tips with what assistive technology is told.
 * One test walks the widget tree, picks the controls by type and checks that the tool tip, the
 * accessible description and the answer of Qt's accessibility interface agree for each. The other
 * pins the wording of chosen key tips.
 */
#include "program_fixture.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QPushButton>
#include <QTextDocument>

namespace shell::testing {
namespace {

class ToolTipsTest : public ProgramFixture
{
};

TEST_F(ToolTipsTest, EveryControlHasATipThatIsAlsoItsAccessibleDescription)
{
    QList<QWidget*> controls;
    for (QWidget* w : window().findChildren<QWidget*>()) {
        // A line edit inside a spin box or combo box is left out, because its parent already
        // counts as the control.
        const bool control =
            qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
             !qobject_cast<QComboBox*>(w->parentWidget()));
        // Qt's own parts (the menu bar's overflow button) are named qt_...
        if (control && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            controls << w;
    }
    // A lower bound, so that a filter that finds too little cannot let the loop below pass without
    // checking anything.
    ASSERT_GE(controls.size(), 27);
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QString description = control->accessibleDescription();
        EXPECT_GT(description.size(), 10);
        EXPECT_TRUE(control->toolTip().startsWith(QStringLiteral("<p>")));
        QTextDocument shown;
        shown.setHtml(control->toolTip());
        // U+2060, the word joiner, is invisible and only forbids a line break. It is stripped from
        // the tip alone, so a description that contained one would fail here.
        EXPECT_EQ(shown.toPlainText().remove(QChar(0x2060)), description);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Description), description);
    }
}

TEST_F(ToolTipsTest, KeyTipsNameTheirKeyAndWhatItDoes)
{
    const struct
    {
        const char* key;
        const char* tip;
    } cases[] = {
        {"BtnTri", "Tri: upper triangular form of the editor's square matrix"},
        {"BtnE", "E: identity matrix"},
        {"BtnCtrl", "Ctrl: control column"},
        {"BitBtn3", "+: takes the editor as the first operand of a sum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(widget<QPushButton>(c.key)->accessibleDescription().startsWith(
            QString::fromUtf8(c.tip)));
    }
    EXPECT_TRUE(grid()->toolTip().contains(QStringLiteral("Ctrl+\u2060+\u2060 and")));
}

} // namespace
} // namespace shell::testing
