// What the workspace needs of the machine. The window implements it with Qt; tests implement
// it in memory.
#pragma once

#include "mathmatrix/progress.h"

#include <cstdint>
#include <functional>
#include <string>

namespace workspace {

class Platform
{
public:
    virtual ~Platform() = default;

    // The system clipboard's plain text.
    virtual bool clipboardHasText() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() = 0; // "" when it holds no text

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
};

} // namespace workspace
