// A random user session on TFormMain: typing into cells, the spinners, Single, every keypad
// key, the list's Add / Remove / Save / select / focus / rename, the Edit menu, the clipboard
// and the EPS threshold, each driven through the handlers and control models exactly as the
// window drives them. What escapes a handler is caught as the window's default error box
// catches it; after every action the invariants of invariants.h hold and the list has lost no
// item except by Remove. The Edit menu's commands are also held to their own rules: the
// Undo item's state and caption, the shape of Copy's text, Paste's cells and size.
#pragma once

#include "choices.h"
#include "memory_platform.h"

#include "main/form/main.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace reliability {

struct SessionReport
{
    std::uint64_t actions = 0;
    std::uint64_t errorBoxes = 0;   // shown by ShowError
    std::uint64_t defaultBoxes = 0; // escaped a handler: shown by the window's default box
    std::uint64_t cancelPresses =
        0; // actions during which the progress dialog's Cancel was pressed
    std::size_t longestList = 0;
    std::size_t largestEditor = 0;                 // rows x cols
    std::map<std::string, std::uint64_t> messages; // every message shown, by text
};

class Session
{
public:
    // The editor is kept at most maxSide x maxSide, now and then up to largeSide.
    explicit Session(char decimalSeparator, int maxSide = 12, int largeSide = 60);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Performs one action chosen by choices; returns its name.
    std::string_view step(Choices& choices);
    // "" while every invariant holds after the last step, otherwise what failed.
    std::string check();

    const SessionReport& report() const { return m_report; }
    workspace::TFormMain& form() { return *m_form; }
    workspace::MemoryPlatform& platform() { return m_platform; }

private:
    struct Action;
    static const std::vector<Action>& actions();

    // Returns whether the handler ran to its end.
    template <typename Handler> bool dispatch(Handler&& handler);
    void countMessage(const std::string& message, std::uint64_t& counter);
    int drawSide(Choices& choices) const;
    workspace::ListItem* anyItem(Choices& choices) const;
    void keypad(Choices& choices, void (workspace::TFormMain::*handler)());
    // Returns whether the command ran to its end (its item enabled, nothing escaping).
    bool menuCommand(workspace::MenuItem& item, void (workspace::TFormMain::*handler)());
    // The Edit menu's commands, each checked against what it must leave behind.
    void undoMenu();
    void copyMenu();
    void pasteMenu();

    void typeCell(Choices& choices);
    void typeMatrix(Choices& choices);
    void resizeRows(Choices& choices);
    void resizeCols(Choices& choices);
    void toggleSingle(Choices& choices);
    void toggleAutoEps(Choices& choices);
    void typeEps(Choices& choices);
    void typeName(Choices& choices);
    void selectItem(Choices& choices);
    void focusItem(Choices& choices);
    void renameSelected(Choices& choices);
    void removeFocused(Choices& choices);
    void fillClipboard(Choices& choices);
    void tickClock(Choices& choices);
    void controlColumn(Choices& choices);

    char m_separator;
    int m_maxSide;
    int m_largeSide;
    workspace::MemoryPlatform m_platform;
    std::unique_ptr<workspace::TFormMain> m_form;
    SessionReport m_report;

    // The list as it was after the last check, and the item that the last action removed.
    std::vector<const workspace::ListItem*> m_items;
    std::vector<const mathmatrix::MatrixObject*> m_checkedValues; // sorted
    const workspace::ListItem* m_removed = nullptr;
    std::string m_problem; // what the last action's own check found
};

struct SessionOutcome
{
    std::string violation;          // "" when the session kept every invariant
    std::vector<std::string> trail; // the last actions, oldest first
    SessionReport report;
};

// Runs one session of at most maxActions actions (fewer when choices run dry), checking after
// every action, and ends it by destroying the window.
SessionOutcome runSession(Choices& choices, char decimalSeparator, std::uint64_t maxActions);

} // namespace reliability
