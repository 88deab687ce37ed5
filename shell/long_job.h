// Runs a long computation on a worker thread while the main thread keeps the window painted
// and, after a moment, offers a Cancel button.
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

    // dialogDelay: how long the main thread waits for the job before it shows the modal
    // progress dialog. The main window takes no input meanwhile: the main thread is blocked
    // during the delay and the dialog is application-modal afterwards.
    explicit LongJob(std::chrono::milliseconds dialogDelay = std::chrono::milliseconds(1000))
        : m_dialogDelay(dialogDelay)
    {
    }

    void setParentWidget(QWidget* parent) { m_parent = parent; }

    // Runs job on a worker thread and returns when it has finished. The Progress handed to job
    // stores the fraction for the dialog and returns false once Cancel has been pressed.
    // Whatever job throws is rethrown here, on the calling thread.
    // label: what runs, shown above the progress bar.
    void run(const Job& job, const QString& label = QStringLiteral("Computing..."));

private:
    std::chrono::milliseconds m_dialogDelay;
    QPointer<QWidget> m_parent;
};

} // namespace shell
