// What the workspace needs of the machine. The window implements it with Qt; tests implement
// it in memory.
#pragma once

#include "mathmatrix/errors.h"
#include "mathmatrix/progress.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace workspace {

// The answers of the unsaved-changes question.
enum class SaveChangesAnswer : std::uint8_t
{
    Save,
    Discard,
    Cancel
};

// What Platform::runFileJob throws when it has given up waiting for a job after Cancel. A kind
// of cancel: every command that handles a cancel handles it.
class JobAbandoned : public mathmatrix::Cancelled
{
};

class Platform
{
public:
    virtual ~Platform() = default;

    // The system clipboard's plain text.
    virtual bool clipboardHasText() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() = 0; // "" when it holds no text
    // The clipboard's text as the bytes the program that put it there gave, unchecked (UTF-8
    // by the clipboard's convention, but any bytes may come), so that a reader can refuse what
    // is not UTF-8; the decoded text only where the clipboard holds no flavour of raw bytes.
    virtual std::string clipboardBytes() { return clipboardText(); }
    // A table for other programs: plain is the text flavour, html the same table as an HTML
    // table (text/html), which spreadsheets prefer; an empty html puts the plain text alone.
    // Where the clipboard has no HTML flavour, the plain text alone.
    virtual void setClipboardTable(const std::string& plain, const std::string& html)
    {
        static_cast<void>(html);
        setClipboardText(plain);
    }

    // A modal error box with one OK button; returns when the user has closed it.
    virtual void showError(const std::string& message) = 0;

    // The decimal separator of the user's regional settings ('.' or ',' mostly).
    virtual char decimalSeparator() const = 0;

    // Calendar time in whole seconds; reseeds the random generator before every fill.
    virtual std::int64_t clockSeconds() const = 0;

    // Runs a long computation and returns when it has finished. The window runs it on a worker
    // thread, with a busy cursor and, after about a second, a modal progress dialog with
    // Cancel; tests run it inline. job receives the Progress to hand to the value library;
    // Cancel makes it return false, so the library throws mathmatrix::Cancelled. Whatever job
    // throws is rethrown here, on the calling thread. job must not touch the controls. what says
    // what runs, for the progress dialog ("Inverse of a 5000 x 5000 matrix").
    virtual void runLong(const std::string& what,
                         const std::function<void(const mathmatrix::Progress&)>& job) = 0;
    // The same for a job that may wait in a system call (reading a file from a disk that
    // stopped answering). A job still running a second after Cancel is abandoned: the window is
    // usable again and says so, and this throws JobAbandoned at once, while the job ends on its
    // own and whatever it yields or throws is dropped. job therefore owns everything it uses
    // (captures by value or by shared_ptr: never the caller's locals, never the controls); the
    // platform keeps job itself alive until it ends. Platforms that run jobs inline, or that
    // always wait, may run it as runLong does.
    virtual void runFileJob(const std::string& what,
                            std::function<void(const mathmatrix::Progress&)> job)
    {
        runLong(what, job);
    }

    // The desktop's modal file dialogs. filter lists name filters as the dialogs show them,
    // separated by ";;" ("Tabulon sessions (*.tabulon);;All files (*)"). Return the chosen
    // path, or std::nullopt when the user cancels. chooseSaveFile starts at suggested (a
    // path or a bare name, may be empty) and has already asked before replacing a file.
    virtual std::optional<std::string> chooseOpenFile(const std::string& caption,
                                                      const std::string& filter) = 0;
    virtual std::optional<std::string> chooseSaveFile(const std::string& caption,
                                                      const std::string& filter,
                                                      const std::string& suggested) = 0;

    // A modal question with the buttons Save, Discard and Cancel ("Save changes to the
    // session?"); closing it counts as Cancel.
    virtual SaveChangesAnswer askSaveChanges(const std::string& question) = 0;

    // A modal question with two buttons, action ("Replace") and Cancel ("S.tabulon is
    // read-only. Replace it anyway?"); true for action. Closing it counts as Cancel, and so
    // does a platform that cannot ask.
    virtual bool confirm(const std::string& question, const std::string& action)
    {
        static_cast<void>(question);
        static_cast<void>(action);
        return false;
    }
};

} // namespace workspace
