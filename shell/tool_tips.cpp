/*
 * Gives widgets their help from one constant table that pairs an object name with an English text.
 * applyToolTips goes through the table once, looks each name up below the window and sets the text
 * twice: through richTip as the tip shown on screen, and as it stands for the accessible
 * description. The widgets must exist and carry their object names before the call, because one
 * created or named later is not visited.
 */
#include "shell/tool_tips.h"

#include <QRegularExpression>
#include <QWidget>

namespace shell {
namespace {

struct Tip
{
    // Must equal the widget's objectName exactly, case included; a mismatch shows no error, the
    // widget just stays without this tip.
    const char* objectName;
    // Plain text, not markup: richTip escapes it, so "<" or "&" can be written as it is.
    const char* text;
};

// The order serves only the reader, as each entry is looked up by itself; if a name stood here
// twice, the later text would replace the earlier.
constexpr Tip kTips[] = {
    // Keypad.
    {"BtnE", "E: identity matrix of the editor's square size; a number in the top-left cell "
             "becomes its diagonal"},
    {"BtnRndInt", "Rnd: fills the editor with random integers from -32767 to 32767; a single "
                  "number n becomes a random integer from 0 to n - 1"},
    {"BtnRndFloat", "RndF: fills the editor with random fractions"},
    {"BtnDiv", "/: takes the editor as the first operand of a quotient; type the second and "
               "press ="},
    {"BtnTran", "Tran: transpose of the editor's matrix"},
    {"BtnInv", "Inv: inverse of the editor's square matrix"},
    {"BtnMult", "*: takes the editor as the first operand of a product; type the second and "
                "press ="},
    {"BtnCtrl", "Ctrl: control column: the editor's matrix with a column of its row sums added"},
    {"BtnLU", "LU: decomposes the editor's square matrix into L and U and adds both to the list "
              "as Name_MatrixL and Name_MatrixU; the editor keeps its matrix"},
    {"BtnMin", "-: takes the editor as the first operand of a difference; type the second and "
               "press ="},
    {"BtnTri", "Tri: upper triangular form of the editor's square matrix"},
    {"BtnIs", "=: computes the pending operation with the editor as its second operand; press "
              "again to repeat it on the result"},
    {"BitBtn3", "+: takes the editor as the first operand of a sum; type the second and press ="},
    {"BtnDef", "Det: determinant of the editor's square matrix, shown as a single number"},
    {"BtnByEPS", "Remove less: sets every entry of the editor whose magnitude is below EPS to 0"},
    // Editor.
    {"SGMatrix", "Matrix editor: type to replace a cell, F2 or a double click edits it, Enter "
                 "commits; Ctrl++ and Ctrl+- widen and narrow the columns, Ctrl+0 resets them"},
    {"EditName", "Name for Add and for LU's results"},
    {"CSpinEditMatrixRows", "Number of rows of the editor (1 to 10000)"},
    {"CSpinEditMatrixCols", "Number of columns of the editor (1 to 10000)"},
    {"CBSingle", "Single: the editor holds one number instead of a matrix"},
    {"CBExact", "Exact: every key and function computes with fractions, exactly: type 1/3 or "
                "0.1 (read as 1/10), results show as 5/7; a text that is no number is refused"},
    {"CBAutoEPS", "Remove less then: after = and the matrix commands, entries below EPS are set "
                  "to 0"},
    {"EditEPS", "EPS: the threshold of Remove less"},
    // Stored list.
    {"LVMatrix", "Stored matrices: click one to show it in the editor; click a selected name to "
                 "rename it"},
    {"BtnAdd", "Add: stores the editor's value in the list under Name"},
    {"BtnRemove", "Remove: deletes the selected matrix from the list"},
    {"ButtonSaveChanges", "Save: replaces the selected stored matrix by the editor's value"},
    // Function group.
    {"ComBOperation", "Function: the function that Call opens"},
    {"BtnCall", "Call: opens the chosen function's window, where OK computes it"},
};

// As rich text a tip is wrapped into a few lines instead of one across the screen. A word
// joiner after each "+" of a key such as "Ctrl++" keeps the key whole on its line.
QString richTip(const QString& text)
{
    // A key runs from "Ctrl+" up to the next white space, comma or semicolon, so "Ctrl++ and"
    // yields "Ctrl++" and "Ctrl+0 resets" yields "Ctrl+0".
    const QRegularExpression key(QStringLiteral("Ctrl\\+[^\\s,;]+"));
    QString html = text.toHtmlEscaped();
    for (qsizetype at = 0;;) {
        const QRegularExpressionMatch found = key.match(html, at);
        if (!found.hasMatch())
            break;
        QString joined = found.captured();
        // Each "+" gains one character: "Ctrl++" grows from 6 to 8, since both of its signs get a
        // joiner.
        joined.replace(QLatin1Char('+'), QStringLiteral("+\u2060"));
        html.replace(found.capturedStart(), found.capturedLength(), joined);
        // The search goes on behind the joined text, counted with its new length. A joined key
        // still matches the pattern, so searching from the front again would find the same key
        // without end.
        at = found.capturedStart() + joined.size();
    }
    // The paragraph tag is what makes Qt take the tip for rich text, and so wrap it.
    return QStringLiteral("<p>%1</p>").arg(html);
}

} // namespace

void applyToolTips(QWidget* window)
{
    for (const Tip& tip : kTips) {
        // The search is recursive, so controls nested in panels and group boxes are found too.
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(tip.objectName));
        if (control == nullptr)
            continue;
        const QString text = QString::fromUtf8(tip.text);
        control->setToolTip(richTip(text));
        // The unescaped text goes here, so that no tags, entities or joiners end up in what a
        // screen reader speaks.
        control->setAccessibleDescription(text);
    }
}

} // namespace shell
