/*
 * Plays a random user on a form and judges the form after each action. runSession alternates step
 * and check: step draws an action from a weighted table, performs it through dispatch and counts
 * the error boxes it raised, then check compares the form with what the previous check remembered.
 * Actions that have rules of their own leave their finding in m_problem, which check returns
 * first. The two calls must alternate, because m_removed and m_items describe the difference that
 * a single action may make to the list.
 */
#include "session.h"

#include "invariants.h"
#include "paste_check.h"
#include "random_texts.h"

#include "main/form/escaped_error.h"
#include "main/text/number_text.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace reliability {

using workspace::ListItem;
using workspace::TFormMain;

// One row of the action table. The lambdas in the table capture nothing, so each converts to the
// plain function pointer held here and receives its session as an argument.
struct Session::Action
{
    // A view, so it must refer to text that outlives the session: step returns it to its caller.
    // The table uses string literals.
    std::string_view name;
    // The share of draws, relative to the sum of all weights: 14 out of 88 for "type cell".
    int weight;
    void (*perform)(Session&, Choices&);
};

namespace {

// Bounds the trail that is kept, not the session: older names are dropped as new ones arrive.
constexpr std::size_t kTrailLength = 40;

} // namespace

// The form is built on m_platform, so the declaration order in the class matters: m_platform is
// constructed before m_form and destroyed after it.
Session::Session(char decimalSeparator, int maxSide, int largeSide)
    : m_separator(decimalSeparator), m_maxSide(maxSide), m_largeSide(largeSide),
      m_platform(decimalSeparator), m_form(std::make_unique<TFormMain>(m_platform))
{
}

Session::~Session() = default;

// The table is built on the first call and shared by all sessions. Adding, reordering or
// reweighting rows changes which action a given draw selects, so recorded choices then replay as
// another session.
const std::vector<Session::Action>& Session::actions()
{
    // Weights follow what a user does most: type, compute, and move values between the editor
    // and the list. Remove outweighs the ways of adding so that the list stays short.
    static const std::vector<Action> table = {
        {"type cell", 14, [](Session& s, Choices& c) { s.typeCell(c); }},
        {"type matrix", 5, [](Session& s, Choices& c) { s.typeMatrix(c); }},
        {"rows", 3, [](Session& s, Choices& c) { s.resizeRows(c); }},
        {"cols", 3, [](Session& s, Choices& c) { s.resizeCols(c); }},
        {"Single", 3, [](Session& s, Choices& c) { s.toggleSingle(c); }},
        {"Remove less then", 1, [](Session& s, Choices& c) { s.toggleAutoEps(c); }},
        {"EPS", 2, [](Session& s, Choices& c) { s.typeEps(c); }},
        {"name", 2, [](Session& s, Choices& c) { s.typeName(c); }},
        {"+", 2, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnPlusClick); }},
        {"-", 2, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnMinClick); }},
        {"*", 3, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnMultClick); }},
        {"/", 2, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnDivClick); }},
        {"=", 6, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnIsClick); }},
        {"E", 1, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnEClick); }},
        {"Tran", 2, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnTranClick); }},
        {"Tri", 1, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnTriClick); }},
        {"LU", 1, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnLUClick); }},
        {"Det", 2, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnDefClick); }},
        {"Inv", 2, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnInvClick); }},
        {"Ctrl", 1, [](Session& s, Choices& c) { s.controlColumn(c); }},
        {"Rnd", 1, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnRndIntClick); }},
        {"RndF", 1, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnRndFloatClick); }},
        {"Remove less", 1, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnByEPSClick); }},
        {"Add", 2, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::BtnAddClick); }},
        {"Remove", 4, [](Session& s, Choices& c) { s.removeFocused(c); }},
        {"Save", 2,
         [](Session& s, Choices& c) { s.keypad(c, &TFormMain::ButtonSaveChangesClick); }},
        {"select", 4, [](Session& s, Choices& c) { s.selectItem(c); }},
        {"focus", 2, [](Session& s, Choices& c) { s.focusItem(c); }},
        {"rename", 1, [](Session& s, Choices& c) { s.renameSelected(c); }},
        {"timer", 1, [](Session& s, Choices& c) { s.keypad(c, &TFormMain::Timer1Timer); }},
        {"Undo", 3, [](Session& s, Choices&) { s.undoMenu(); }},
        {"Copy", 2, [](Session& s, Choices&) { s.copyMenu(); }},
        {"Paste", 3, [](Session& s, Choices&) { s.pasteMenu(); }},
        {"clipboard", 2, [](Session& s, Choices& c) { s.fillClipboard(c); }},
        {"clock", 1, [](Session& s, Choices& c) { s.tickClock(c); }},
    };
    return table;
}

std::string_view Session::step(Choices& choices)
{
    const auto& table = actions();
    int total = 0;
    for (const Action& action : table)
        total += action.weight;
    // Walks the table and takes each weight off the draw until the rest falls inside a row. A draw
    // of 20 passes "type cell" (20 - 14 = 6) and "type matrix" (6 - 5 = 1) and stops at "rows", as
    // 1 < 3.
    int draw = static_cast<int>(choices.below(static_cast<std::uint32_t>(total)));
    const Action* chosen = &table.front();
    for (const Action& action : table) {
        if (draw < action.weight) {
            chosen = &action;
            break;
        }
        draw -= action.weight;
    }
    // An exception that dispatch lets through leaves step here, so that action is neither counted
    // nor named in the trail.
    chosen->perform(*this, choices);
    ++m_report.actions;
    for (const std::string& message : m_platform.errors())
        countMessage(message, m_report.errorBoxes);
    // Without this the next step would count the same boxes again.
    m_platform.clearErrors();
    return chosen->name;
}

// The window's dispatch: whatever escapes a handler goes to the default error box and the
// program takes the next event. Any other exception type is a fault and is let through.
template <typename Handler> bool Session::dispatch(Handler&& handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        // The call takes no argument and works on the exception being handled, so it has to stay
        // inside the catch block.
        const workspace::EscapedError escaped = workspace::describeEscapedError();
        if (escaped.kind == workspace::EscapedError::Kind::Unknown) {
            // Rethrows the original object, so its type is kept for whoever catches it further
            // out.
            throw;
        }
        // A cancelled command is no error to report.
        if (escaped.kind == workspace::EscapedError::Kind::Error) {
            // Kept apart from the boxes that the form shows itself, which step collects from the
            // platform after the action.
            countMessage(escaped.message, m_report.defaultBoxes);
        }
    }
    return false;
}

// Both kinds of box share the messages map; counter is the total of the kind at hand.
void Session::countMessage(const std::string& message, std::uint64_t& counter)
{
    ++counter;
    // A conversion error quotes the typed text; one entry for all of them keeps the map small.
    const bool quoted = !message.empty() && message.front() == '\'';
    ++m_report.messages[quoted ? "'...' is not a valid floating point value" : message];
}

// One draw in 20 goes below the minimum and two in 20 above the usual size. The other 17 give 1 to
// 3 in 60 percent of cases and otherwise anything up to m_maxSide, so small matrices that are
// cheap to compute dominate.
int Session::drawSide(Choices& choices) const
{
    switch (choices.below(20)) {
    case 0:
        return choices.between(-2, 0); // typed below the minimum: the spinner keeps 1
    case 1:
    case 2:
        // The range is empty unless m_largeSide exceeds m_maxSide; the default sides give 13 to
        // 60.
        return choices.between(m_maxSide + 1, m_largeSide);
    default:
        return choices.between(1, choices.percent(60) ? 3 : m_maxSide);
    }
}

// Returns null for an empty list and in 15 percent of the other cases. The count is tested first,
// so below is not asked to choose among zero items.
ListItem* Session::anyItem(Choices& choices) const
{
    const int count = m_form->LVMatrix.count();
    if (count == 0 || choices.percent(15))
        return nullptr; // a click on an empty part of the list
    return m_form->LVMatrix.item(
        static_cast<int>(choices.below(static_cast<std::uint32_t>(count))));
}

void Session::keypad(Choices& choices, void (TFormMain::*handler)())
{
    // Now and then the user presses Cancel in the progress dialog of a long computation.
    const bool cancel = choices.percent(3);
    if (cancel) {
        m_platform.cancelAfter(choices.between(0, 2));
        ++m_report.cancelPresses;
    }
    // dispatch returns after a reported error as well as after success, so the reset below runs in
    // both cases and the Cancel does not carry over into a later action.
    dispatch([&] { (m_form.get()->*handler)(); });
    if (cancel)
        m_platform.cancelAfter(std::nullopt);
}

bool Session::menuCommand(workspace::MenuItem& item, void (TFormMain::*handler)())
{
    // Menu commands, by mouse or shortcut, refresh the Edit menu first and run only when their
    // item is then enabled.
    bool ran = false;
    // A disabled item lets the lambda finish, so dispatch alone would report success. ran tells
    // that case apart, and it stays false too when the refresh itself throws.
    const bool completed = dispatch([&] {
        m_form->File1Click();
        ran = item.enabled();
        if (ran)
            (m_form.get()->*handler)();
    });
    return ran && completed;
}

// Compares the form with the undo and redo values sampled before the command, since the command is
// expected to turn one into the other. The undo value wins when both exist, and the caption must
// read "Undo" when neither does. The checks are chained, so the first mismatch is the one
// recorded.
void Session::undoMenu()
{
    const TFormMain& form = *m_form;
    const bool undo = form.undoValue() != nullptr;
    const bool redo = form.redoValue() != nullptr;
    const bool completed = menuCommand(m_form->Undo1, &TFormMain::Undo1Click);
    if (form.Undo1.enabled() != (undo || redo))
        m_problem = "the Edit menu's Undo item is enabled wrongly";
    else if (form.Undo1.caption() != (undo || !redo ? "Undo" : "Redo"))
        m_problem = "the Edit menu's Undo item reads \"" + form.Undo1.caption() + "\"";
    else if (completed && undo && (form.undoValue() || !form.redoValue()))
        m_problem = "an undo did not leave the redo state";
    else if (completed && !undo && redo && (!form.undoValue() || form.redoValue()))
        m_problem = "a redo did not leave the undo state";
}

void Session::copyMenu()
{
    // If the command was disabled or failed, the clipboard may still hold text from an earlier
    // action, which says nothing about Copy.
    if (!menuCommand(m_form->Copy1, &TFormMain::Copy1Click))
        return;
    const TFormMain& form = *m_form;
    if (std::string problem =
            findCopyShapeMismatch(m_platform.clipboardText(), form.CSpinEditMatrixRows.value(),
                                  form.CSpinEditMatrixCols.value(), form.CBSingle.checked());
        !problem.empty())
        m_problem = "Copy: " + problem;
}

void Session::pasteMenu()
{
    // The clipboard and the column count are read before the command because a paste may change
    // the editor's size, and findPasteMismatch needs the state it started from.
    const bool hasText = m_platform.clipboardHasText();
    const std::string text = m_platform.clipboardText();
    const int colsBefore = m_form->CSpinEditMatrixCols.value();
    // The item's state is checked whether or not the command ran; the cells are compared only
    // after a paste that ran to its end.
    const bool completed = menuCommand(m_form->Paste1, &TFormMain::Paste1Click);
    if (m_form->Paste1.enabled() != hasText)
        m_problem = "the Edit menu's Paste item is enabled wrongly";
    else if (completed)
        if (std::string problem = findPasteMismatch(*m_form, text, colsBefore); !problem.empty())
            m_problem = "Paste: " + problem;
}

// The position is drawn from the grid's own counts, so it always names an existing cell. setCell
// takes the column first.
void Session::typeCell(Choices& choices)
{
    TFormMain& form = *m_form;
    const int col =
        static_cast<int>(choices.below(static_cast<std::uint32_t>(form.SGMatrix.colCount())));
    const int row =
        static_cast<int>(choices.below(static_cast<std::uint32_t>(form.SGMatrix.rowCount())));
    const std::string text = cellText(choices, m_separator);
    dispatch([&] { form.SGMatrix.setCell(col, row, text); });
}

void Session::typeMatrix(Choices& choices)
{
    // Mostly numbers that compute, so that the keypad gets past its refusals.
    TFormMain& form = *m_form;
    // Caps the work in a large editor: with the default sides, a 60 x 60 grid gets only its top
    // left 12 x 12 cells filled.
    const int rows = std::min(form.SGMatrix.rowCount(), m_maxSide);
    const int cols = std::min(form.SGMatrix.colCount(), m_maxSide);
    // One dispatch covers the whole fill, so an exception from one cell ends it and the remaining
    // cells keep their old texts.
    dispatch([&] {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                std::string text;
                // Two cells in ten get an interesting double, one gets any text a user may type,
                // and seven get a whole number from -9 to 9.
                switch (choices.below(10)) {
                case 0:
                case 1:
                    text = workspace::numberToText(interestingDouble(choices), m_separator);
                    break;
                case 2:
                    text = cellText(choices, m_separator);
                    break;
                default:
                    text = std::to_string(choices.between(-9, 9));
                }
                form.SGMatrix.setCell(c, r, text);
            }
    });
}

void Session::resizeRows(Choices& choices)
{
    const int rows = drawSide(choices);
    dispatch([&] { m_form->CSpinEditMatrixRows.setValue(rows); });
}

void Session::resizeCols(Choices& choices)
{
    const int cols = drawSide(choices);
    dispatch([&] { m_form->CSpinEditMatrixCols.setValue(cols); });
}

void Session::toggleSingle(Choices&)
{
    workspace::CheckBox& single = m_form->CBSingle;
    // A user cannot click a disabled box. The step still counts as an action even though nothing
    // happens.
    if (single.enabled())
        dispatch([&] { single.setChecked(!single.checked()); });
}

void Session::toggleAutoEps(Choices&)
{
    workspace::CheckBox& autoEps = m_form->CBAutoEPS;
    dispatch([&] { autoEps.setChecked(!autoEps.checked()); });
}

void Session::typeEps(Choices& choices)
{
    const std::string text = epsText(choices, m_separator);
    dispatch([&] { m_form->EditEPS.setText(text); });
}

void Session::typeName(Choices& choices)
{
    const std::string text = nameText(choices);
    dispatch([&] { m_form->EditName.setText(text); });
}

void Session::selectItem(Choices& choices)
{
    ListItem* const item = anyItem(choices);
    // A null item is passed on deliberately: it stands for a click beside the items.
    dispatch([&] { m_form->LVMatrix.userSelect(item); });
}

void Session::focusItem(Choices& choices)
{
    ListItem* const item = anyItem(choices);
    dispatch([&] { m_form->LVMatrix.userFocus(item); });
}

void Session::renameSelected(Choices& choices)
{
    // The in-place editor opens on the selected item only.
    ListItem* const item = m_form->LVMatrix.selected();
    if (!item)
        return;
    const std::string caption = nameText(choices);
    dispatch([&] { m_form->LVMatrix.userRename(item, caption); });
}

void Session::removeFocused(Choices& choices)
{
    // Often the user moves the focus to the item to remove first; this also keeps long
    // sessions from growing the list without end.
    if (choices.percent(50))
        focusItem(choices);
    // Taken after the possible change of focus and before the click, since the item may be
    // destroyed by it. From then on the pointer serves for comparison only and must not be
    // dereferenced. With nothing focused it is null, and check then expects the whole list to
    // survive.
    m_removed = m_form->LVMatrix.focused();
    dispatch([&] { m_form->BtnRemoveClick(); });
}

void Session::fillClipboard(Choices& choices)
{
    if (choices.percent(10)) {
        m_platform.clearClipboard(); // a picture, or nothing
        return;
    }
    // Uses the large side rather than m_maxSide, so a later Paste can bring in a table bigger than
    // the usual editor.
    m_platform.setClipboardText(clipboardText(choices, m_separator, m_largeSide));
}

void Session::tickClock(Choices& choices)
{
    // The clock never runs backwards, and a step of 0 lets successive actions see the same second.
    m_platform.setClock(m_platform.clockSeconds() + choices.between(0, 2));
}

void Session::controlColumn(Choices& choices)
{
    // Each Ctrl adds a column, and Tran turns columns into rows; past the large size the user
    // narrows the editor instead, so that products stay cheap.
    if (m_form->CSpinEditMatrixCols.value() >= m_largeSide + 4) {
        resizeCols(choices);
        return;
    }
    if (m_form->CSpinEditMatrixRows.value() >= m_largeSide + 4) {
        resizeRows(choices);
        return;
    }
    keypad(choices, &TFormMain::BtnCtrlClick);
}

// Returns the first failure and may leave the remembered state half updated, so a session should
// not go on after a failure; runSession stops there.
std::string Session::check()
{
    if (!m_problem.empty())
        return m_problem;
    const TFormMain& form = *m_form;
    if (std::string problem = findViolation(form); !problem.empty())
        return problem;
    if (std::string problem = form.SGMatrix.checkInvariants(); !problem.empty())
        return "cell texts: " + problem;

    // Items only ever leave the list by Remove; new ones are appended.
    std::vector<const ListItem*> kept = m_items;
    if (m_removed)
        std::erase(kept, m_removed);
    m_removed = nullptr;
    const auto& list = form.LVMatrix;
    // Must come before the loop, which asks the list for an item at every index of kept.
    if (static_cast<std::size_t>(list.count()) < kept.size())
        return "the list lost an item: " + std::to_string(kept.size()) + " expected, " +
               std::to_string(list.count()) + " left";
    // Compares identity and order, not contents. If the middle one of three items was removed, the
    // list must begin with the first and the third; whatever follows them counts as new.
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (list.item(static_cast<int>(i)) != kept[i])
            return "list item " + std::to_string(i) + " was replaced or removed";
    m_items.clear();
    for (int i = 0; i < list.count(); ++i)
        m_items.push_back(list.item(i));

    // Values are never changed while held, so only the ones new since the last check are read.
    std::vector<const mathmatrix::MatrixObject*> held = {form.firstOperand(), form.secondOperand(),
                                                         form.undoValue(), form.redoValue()};
    for (const ListItem* item : m_items)
        held.push_back(item->value());
    // Operands and undo or redo slots can be empty, and the loop below dereferences every pointer
    // left.
    std::erase(held, nullptr);
    std::sort(held.begin(), held.end());
    for (const auto* value : held)
        if (!std::binary_search(m_checkedValues.begin(), m_checkedValues.end(), value))
            if (std::string problem = findNonFinite(*value); !problem.empty())
                return "a held value is not finite: " + problem;
    // Stored sorted because the next call searches it with binary_search. Replacing the whole
    // vector also drops pointers that are no longer held.
    m_checkedValues = std::move(held);

    // The peaks are updated only by a check that found nothing wrong.
    m_report.longestList = std::max(m_report.longestList, m_items.size());
    m_report.largestEditor =
        std::max(m_report.largestEditor, static_cast<std::size_t>(form.SGMatrix.rowCount()) *
                                             static_cast<std::size_t>(form.SGMatrix.colCount()));
    return {};
}

SessionOutcome runSession(Choices& choices, char decimalSeparator, std::uint64_t maxActions)
{
    SessionOutcome outcome;
    std::deque<std::string> trail;
    {
        // The block ends the session's life, and with it the window's, before the outcome is
        // returned.
        Session session(decimalSeparator);
        while (session.report().actions < maxActions && !choices.exhausted()) {
            trail.emplace_back(session.step(choices));
            // Names beyond the limit leave at the front, so a failing action is always the last
            // entry.
            if (trail.size() > kTrailLength)
                trail.pop_front();
            outcome.violation = session.check();
            if (!outcome.violation.empty())
                break;
        }
        // report() returns a reference into the session, so the copy has to be made before the
        // block closes.
        outcome.report = session.report();
    }
    outcome.trail.assign(trail.begin(), trail.end());
    return outcome;
}

} // namespace reliability
