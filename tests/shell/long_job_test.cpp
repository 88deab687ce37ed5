#include "throws.h"

#include "main/form/platform.h"
#include "mathmatrix/errors.h"
#include "shell/long_job.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace shell {
namespace {

using namespace std::chrono_literals;
using tabulon::testing::throwsExactly;

// Where patience ends for a job that waits for the test to have seen something; a run that
// reaches it fails the test. No outcome depends on how soon the wait ends.
constexpr auto kPatience = 60s;

// A job that reports progress every few milliseconds, as the value library does, until
// `until` turns true or it is told to stop; then it throws Cancelled. Waiting for what the test
// waits to see, instead of for a time, makes the outcome independent of how the threads are
// scheduled.
LongJob::Job jobUntil(const std::atomic<bool>& until, double fraction = 0.5,
                      bool* sawCancel = nullptr)
{
    return [&until, fraction, sawCancel](const mathmatrix::Progress& progress) {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (!until.load() && std::chrono::steady_clock::now() < giveUp) {
            if (!progress(fraction)) {
                if (sawCancel != nullptr)
                    *sawCancel = true;
                throw mathmatrix::Cancelled();
            }
            std::this_thread::sleep_for(5ms);
        }
    };
}

TEST(LongJob, QuickJobRunsOnAWorkerThreadWithoutADialog)
{
    // The job ends long before the dialog's delay, however late its thread runs.
    LongJob longJob(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience));
    std::thread::id worker;
    bool dialogSeen = false;
    const QObject context;
    QTimer::singleShot(0, &context,
                       [&] { dialogSeen = QApplication::activeModalWidget() != nullptr; });
    longJob.run([&](const mathmatrix::Progress& progress) {
        worker = std::this_thread::get_id();
        EXPECT_TRUE(progress(1.0));
    });
    QCoreApplication::processEvents(); // a dialog would have been up while the job ran
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_NE(worker, std::thread::id());
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(LongJob, SlowJobShowsAModalProgressDialogUntilItEnds)
{
    LongJob longJob(50ms);
    QPointer<QProgressDialog> seen;
    bool modal = false;
    std::atomic<bool> looked{false};
    const QObject context;
    // The first event the main thread takes after the delay is this one, inside the dialog.
    QTimer::singleShot(0, &context, [&] {
        seen = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        modal = seen != nullptr && seen->windowModality() == Qt::ApplicationModal;
        looked = true;
    });
    longJob.run(jobUntil(looked));
    EXPECT_TRUE(looked);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(seen.isNull()) << "the dialog goes when the job has ended";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(LongJob, DialogSaysWhatRunsAndHowMuchIsDone)
{
    LongJob longJob(20ms);
    QString shown;
    int value = -1;
    std::atomic<bool> updated{false};
    bool plain = false;
    const QObject context;
    // Looks at the dialog until it shows the job's report; the job reports until then.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &context, [&] {
        if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->labelText();
            value = dialog->value() * 100 / dialog->maximum();
            const auto* label = dialog->findChild<QLabel*>();
            plain = label != nullptr && label->textFormat() == Qt::PlainText;
            if (value != 0)
                updated = true;
        }
    });
    look.start(5);
    longJob.run(jobUntil(updated, 0.426), QStringLiteral("Inverse of a 5000 x 5000 matrix"));
    look.stop();
    EXPECT_EQ(shown, QStringLiteral("Inverse of a 5000 x 5000 matrix: 42 %"));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(plain) << "a file name in the text would be taken as rich text";
    EXPECT_EQ(progressLabel(QStringLiteral("Sum of 2 x 2 and 2 x 2"), 100),
              QStringLiteral("Sum of 2 x 2 and 2 x 2: 100 %"));
}

TEST(LongJob, CancelMakesTheJobStopAndRunRethrowCancelled)
{
    LongJob longJob(50ms);
    bool sawCancel = false;
    const std::atomic<bool> never{false};
    const QObject context;
    // Fires inside the dialog: the main thread takes no event before it is up.
    QTimer::singleShot(0, &context, [] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QPushButton* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    // The job would report until patience ends; only the cancel stops it.
    EXPECT_THROW(longJob.run(jobUntil(never, 0.5, &sawCancel)), mathmatrix::Cancelled);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Presses the progress dialog's Cancel. Fires inside the dialog: the main thread takes no event
// before it is up.
void pressCancel(const QObject& context)
{
    QTimer::singleShot(0, &context, [] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>()->click();
    });
}

// A system call that does not return until the test lets it: the job cannot see the Cancel.
struct StuckCall
{
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::promise<void> returned;

    void wait()
    {
        std::unique_lock lock(mutex);
        released.wait(lock, [this] { return open; });
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        released.notify_all();
    }
};

// The window stops waiting for a file job stuck after Cancel; the job, released later, ends on
// its own thread with nothing of the caller's, and what it yields goes nowhere.
TEST(LongJob, FileJobStuckAfterCancelIsAbandoned)
{
    LongJob longJob(20ms, 50ms);
    const auto call = std::make_shared<StuckCall>();
    const auto yielded = std::make_shared<std::atomic<bool>>(false);
    const QObject context;
    pressCancel(context);
    EXPECT_THROW(longJob.run(
                     [call, yielded](const mathmatrix::Progress& progress) {
                         progress(0.1);
                         call->wait();
                         yielded->store(true);
                         call->returned.set_value();
                         throw std::runtime_error("read error after the window gave up");
                     },
                     QStringLiteral("Opening the session x.tabulon"),
                     LongJob::Abandon::AfterCancel),
                 workspace::JobAbandoned);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(yielded->load());

    call->release();
    EXPECT_EQ(call->returned.get_future().wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(yielded->load());
}

// A computation is never abandoned: it holds the caller's operands. Run waits for its end, also
// long after the abandon delay: the job is let go only once the dialog has gone on for a hundred
// looks after Cancel (the abandonment would have come at the first poll).
TEST(LongJob, ComputationIsWaitedForAfterCancel)
{
    LongJob longJob(20ms, 0ms);
    StuckCall call;
    const QObject context;
    pressCancel(context);
    int looks = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &context, [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->labelText().endsWith(QStringLiteral("cancelling...")) &&
            ++looks == 100)
            call.release();
    });
    look.start(2);
    bool ended = false;
    longJob.run([&](const mathmatrix::Progress& progress) {
        progress(0.1);
        call.wait();
        ended = true;
    });
    look.stop();
    EXPECT_TRUE(ended);
    EXPECT_GE(looks, 100);
}

TEST(LongJob, WhatTheJobThrowsIsRethrownOnTheCallingThread)
{
    LongJob longJob(1000ms);
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [&] {
            longJob.run([](const mathmatrix::Progress&) {
                throw std::logic_error("Matrix determinant is null. Matrix can't be inverted.");
            });
        },
        "Matrix determinant is null. Matrix can't be inverted."));
    EXPECT_TRUE(throwsExactly<mathmatrix::FloatingPointError>(
        [&] {
            longJob.run([](const mathmatrix::Progress&) {
                throw mathmatrix::FloatingPointError(
                    mathmatrix::FloatingPointError::Fault::Overflow);
            });
        },
        "Floating point overflow"));
    // Also after the dialog has come up.
    LongJob slow(20ms);
    std::atomic<bool> dialogUp{false};
    const QObject context;
    QTimer::singleShot(0, &context, [&] {
        dialogUp = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()) != nullptr;
    });
    EXPECT_TRUE(throwsExactly<std::runtime_error>(
        [&] {
            slow.run([&](const mathmatrix::Progress& progress) {
                jobUntil(dialogUp)(progress);
                throw std::runtime_error("late");
            });
        },
        "late"));
    EXPECT_TRUE(dialogUp);
}

} // namespace
} // namespace shell
