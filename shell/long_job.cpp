/*
 * Runs the job on a std::jthread while the calling thread first blocks for the dialog delay and
 * then, if the job is still busy, sits in a modal progress dialog. The two threads share four
 * locals of run(): the fraction and the cancel flag, both atomic, the exception slot, and the
 * promise that tells that the job has ended. A timer polls the future and closes the dialog, and a
 * caught exception is rethrown once the worker has been joined.
 */
#include "shell/long_job.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <thread>

namespace shell {
namespace {

constexpr int kProgressSteps = 1000;
constexpr int kPollMilliseconds = 50;

bool isReady(const std::future<void>& finished, std::chrono::milliseconds wait)
{
    return finished.wait_for(wait) == std::future_status::ready;
}

} // namespace

QString progressLabel(const QString& what, int percent)
{
    return QStringLiteral("%1: %2 %").arg(what).arg(percent);
}

void LongJob::run(const Job& job, const QString& label)
{
    std::atomic<double> fraction{0.0};
    std::atomic<bool> cancelRequested{false};
    std::exception_ptr failure;
    std::promise<void> finishedPromise;
    std::future<void> finished = finishedPromise.get_future();

    const mathmatrix::Progress progress = [&](double done) {
        fraction.store(done, std::memory_order_relaxed);
        return !cancelRequested.load(std::memory_order_relaxed);
    };

    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // Joined when this block ends, whatever happens on the main thread meanwhile.
        const std::jthread worker([&] {
            try {
                job(progress);
            } catch (...) {
                failure = std::current_exception();
            }
            // Reached after a throw too, with failure already stored; without it the poll would
            // never see the job end.
            finishedPromise.set_value();
        });

        if (!isReady(finished, m_dialogDelay)) {
            QProgressDialog dialog(progressLabel(label, 0), QStringLiteral("Cancel"), 0,
                                   kProgressSteps, m_parent.data());
            dialog.setWindowTitle(QGuiApplication::applicationDisplayName());
            dialog.setWindowModality(Qt::ApplicationModal);
            // A job may report 1.0 before it returns, so a full bar must not reset or close the
            // dialog; the poll does that.
            dialog.setAutoReset(false);
            dialog.setAutoClose(false);
            dialog.setMinimumDuration(0);
            QObject::connect(&dialog, &QProgressDialog::canceled,
                             [&] { cancelRequested.store(true); });

            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
                if (isReady(finished, std::chrono::milliseconds(0))) {
                    dialog.accept();
                    return;
                }
                // Clamped, so a fraction outside 0 to 1 stays in range: 0.4237 gives step 423, and
                // 423 * 100 / 1000 gives 42 %.
                const int steps =
                    static_cast<int>(std::clamp(fraction.load(), 0.0, 1.0) * kProgressSteps);
                if (steps == dialog.value())
                    return;
                dialog.setValue(steps);
                dialog.setLabelText(progressLabel(label, steps * 100 / kProgressSteps));
            });
            poll.start(kPollMilliseconds);

            // The Cancel button wants a pointer, not the wait cursor.
            QApplication::setOverrideCursor(Qt::BusyCursor);
            if (!isReady(finished, std::chrono::milliseconds(0)))
                dialog.exec();
            QApplication::restoreOverrideCursor();
        }
    }
    QApplication::restoreOverrideCursor();

    // failure needs no lock here: the worker that writes it has been joined.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace shell
