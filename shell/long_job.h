// Runs a long computation on a worker thread while the main thread keeps the window painted
// and, after a moment, offers a Cancel button. A job that may wait in a system call (reading a
// file from a disk that stopped answering) can be abandoned after Cancel, so that the window
// never waits for it.
#pragma once

#include "mathmatrix/progress.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

namespace shell {

// The progress dialog's text: what runs and how much of it is done, "Inverse of a 5000 x 5000
// matrix: 42 %".
QString progressLabel(const QString& what, int percent);

class LongJob
{
public:
    using Job = std::function<void(const mathmatrix::Progress&)>;

    // The main window takes no input meanwhile: the main thread is blocked during the dialog's
    // delay and the dialog is application-modal afterwards.
    // May the window stop waiting for a job after Cancel?
    enum class Abandon
    {
        Never,      // the job ends soon after Cancel (the value library's work)
        AfterCancel // the job owns what it uses and may be left running (Platform::runFileJob)
    };

    // dialogDelay: how long the main thread waits for the job before it shows the modal
    // progress dialog; abandonDelay: how long after Cancel it waits for an abandonable job.
    explicit LongJob(std::chrono::milliseconds dialogDelay = std::chrono::milliseconds(1000),
                     std::chrono::milliseconds abandonDelay = std::chrono::milliseconds(1000))
        : m_dialogDelay(dialogDelay), m_abandonDelay(abandonDelay)
    {
    }

    void setParentWidget(QWidget* parent) { m_parent = parent; }

    // Runs job on a worker thread and returns when it has finished. The Progress handed to job
    // stores the fraction for the dialog and returns false once Cancel has been pressed.
    // Whatever job throws is rethrown here, on the calling thread.
    // label: what runs, shown above the progress bar (as plain text).
    // With Abandon::AfterCancel, a job still running abandonDelay after Cancel is left to end
    // on its own thread: run throws workspace::JobAbandoned at once, and what the job yields or
    // throws later is dropped. The worker keeps its own copy of job and everything it shares
    // with this call, so nothing it touches afterwards belongs to the caller.
    void run(Job job, const QString& label = QStringLiteral("Computing..."),
             Abandon abandon = Abandon::Never);

private:
    std::chrono::milliseconds m_dialogDelay;
    std::chrono::milliseconds m_abandonDelay;
    QPointer<QWidget> m_parent;
};

} // namespace shell
