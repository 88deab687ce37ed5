#include "shell/long_job.h"

#include "main/form/platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace shell {
namespace {

constexpr int kProgressSteps = 1000;
constexpr int kPollMilliseconds = 50;

bool isReady(const std::future<void>& finished, std::chrono::milliseconds wait)
{
    return finished.wait_for(wait) == std::future_status::ready;
}

// What the worker shares with the window; the worker holds it until it ends, also when the
// window has stopped waiting for it.
struct Shared
{
    LongJob::Job job;
    std::atomic<double> fraction{0.0};
    std::atomic<bool> cancelRequested{false};
    std::exception_ptr failure; // written before finished is set
    std::promise<void> finished;
};

// The progress dialog, which only the job's end (or its abandonment) closes: Cancel, Escape and
// the close button ask the job to stop and leave the dialog up until it has, so that the main
// thread never waits for the worker without painting the window.
class JobDialog final : public QProgressDialog
{
public:
    explicit JobDialog(QWidget* parent) : QProgressDialog(parent)
    {
        // QProgressDialog would hide itself at once (its own connection, made by name).
        disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    }

    void reject() override { emit canceled(); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        emit canceled();
    }
};

// Joins the worker when the window waits for it to the end, detaches it when abandoned, and
// joins on any other way out of run.
class Worker
{
public:
    explicit Worker(std::thread thread) : m_thread(std::move(thread)) {}
    ~Worker()
    {
        if (m_abandoned)
            m_thread.detach();
        else
            m_thread.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    void abandon() { m_abandoned = true; }

private:
    std::thread m_thread;
    bool m_abandoned = false;
};

} // namespace

QString progressLabel(const QString& what, int percent)
{
    return QStringLiteral("%1: %2 %").arg(what).arg(percent);
}

void LongJob::run(Job job, const QString& label, Abandon abandon)
{
    const auto shared = std::make_shared<Shared>();
    shared->job = std::move(job);
    std::future<void> finished = shared->finished.get_future();
    bool abandoned = false;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        Worker worker(std::thread([shared] {
            Shared& s = *shared;
            const mathmatrix::Progress progress = [&s](double done) {
                s.fraction.store(done, std::memory_order_relaxed);
                return !s.cancelRequested.load(std::memory_order_relaxed);
            };
            try {
                s.job(progress);
            } catch (...) {
                s.failure = std::current_exception();
            }
            s.finished.set_value();
        }));

        if (!isReady(finished, m_dialogDelay)) {
            JobDialog dialog(m_parent.data());
            // A file name in the text stays as it is (QLabel would guess rich text).
            auto* text = new QLabel(&dialog);
            text->setTextFormat(Qt::PlainText);
            dialog.setLabel(text);
            dialog.setLabelText(progressLabel(label, 0));
            dialog.setCancelButtonText(QStringLiteral("Cancel"));
            dialog.setRange(0, kProgressSteps);
            dialog.setWindowTitle(QGuiApplication::applicationDisplayName());
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.setAutoReset(false);
            dialog.setAutoClose(false);
            dialog.setMinimumDuration(0);
            std::optional<std::chrono::steady_clock::time_point> giveUpAt;
            QObject::connect(&dialog, &QProgressDialog::canceled, [&] {
                if (shared->cancelRequested.exchange(true))
                    return;
                if (abandon == Abandon::AfterCancel)
                    giveUpAt = std::chrono::steady_clock::now() + m_abandonDelay;
                dialog.setLabelText(QStringLiteral("%1: cancelling...").arg(label));
                if (auto* button = dialog.findChild<QPushButton*>())
                    button->setEnabled(false);
            });

            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
                if (isReady(finished, std::chrono::milliseconds(0))) {
                    dialog.accept();
                    return;
                }
                if (giveUpAt && std::chrono::steady_clock::now() >= *giveUpAt) {
                    abandoned = true;
                    dialog.accept();
                    return;
                }
                if (shared->cancelRequested.load())
                    return;
                const int steps = static_cast<int>(std::clamp(shared->fraction.load(), 0.0, 1.0) *
                                                   kProgressSteps);
                if (steps == dialog.value())
                    return;
                dialog.setValue(steps);
                dialog.setLabelText(progressLabel(label, steps * 100 / kProgressSteps));
            });
            poll.start(kPollMilliseconds);

            // The Cancel button wants a pointer, not the wait cursor.
            QApplication::setOverrideCursor(Qt::BusyCursor);
            // Only the poll ends the dialog, once the job has ended or is abandoned.
            while (!abandoned && !isReady(finished, std::chrono::milliseconds(0)))
                dialog.exec();
            QApplication::restoreOverrideCursor();
        }
        if (abandoned)
            worker.abandon();
    }
    QApplication::restoreOverrideCursor();

    if (abandoned)
        throw workspace::JobAbandoned();
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

} // namespace shell
