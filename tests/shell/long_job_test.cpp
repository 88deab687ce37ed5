/*
 * Tests running a job on a worker thread while the caller waits and, past a delay, shows a modal
 * progress dialog. run() returns only when the job has ended, so the tests watch the time in
 * between with single-shot timers set beforehand, which store what they see in local variables.
 * Cancelling goes to the job through the result of its progress call, and exceptions come back to
 * the caller out of run().
 */
#include "mathmatrix/errors.h"
#include "shell/long_job.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace shell {
namespace {

using namespace std::chrono_literals;

// A job that reports progress every few milliseconds until it has run for `duration` or is
// told to stop, as the value library does.
LongJob::Job waitingJob(std::chrono::milliseconds duration, bool* sawCancel = nullptr)
{
    // The flag is written on the worker thread through a plain pointer, so it must outlive the job
    // and be read only after run() has ended.
    return [duration, sawCancel](const mathmatrix::Progress& progress) {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            // A false result is the request to stop, and throwing Cancelled is how the job obeys
            // it. The 5 ms sleep bounds how long a request goes unnoticed.
            if (!progress(0.5)) {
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
    LongJob longJob(500ms);
    std::thread::id worker;
    bool dialogSeen = false;
    // The timer is tied to this object, so its callback, which refers to local variables, cannot
    // run after the test has returned.
    const QObject context;
    QTimer::singleShot(0, &context,
                       [&] { dialogSeen = QApplication::activeModalWidget() != nullptr; });
    longJob.run([&](const mathmatrix::Progress& progress) {
        worker = std::this_thread::get_id();
        EXPECT_TRUE(progress(1.0));
    });
    QCoreApplication::processEvents(); // a dialog would have been up while the job ran
    EXPECT_NE(worker, std::this_thread::get_id());
    // A default id belongs to no thread, so this fails if the job never ran.
    EXPECT_NE(worker, std::thread::id());
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(LongJob, SlowJobShowsAModalProgressDialogUntilItEnds)
{
    LongJob longJob(50ms);
    // Becomes null when the dialog is deleted, which is how the test sees that it has gone.
    QPointer<QProgressDialog> seen;
    bool modal = false;
    const QObject context;
    // The timer is due at once but must find the dialog, so the test relies on run() handling no
    // events during the 50 ms delay.
    QTimer::singleShot(0, &context, [&] {
        seen = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        modal = seen != nullptr && seen->windowModality() == Qt::ApplicationModal;
    });
    longJob.run(waitingJob(400ms));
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
    const QObject context;
    // 300 ms lies between the 20 ms delay and the job's end at 600 ms, so the dialog is up and has
    // progress to show.
    QTimer::singleShot(300, &context, [&] {
        if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->labelText();
            // Turned into a percentage so that the dialog's range does not matter: 426 of 1000
            // gives 42.
            value = dialog->value() * 100 / dialog->maximum();
        }
    });
    longJob.run(
        [](const mathmatrix::Progress& progress) {
            const auto end = std::chrono::steady_clock::now() + 600ms;
            while (std::chrono::steady_clock::now() < end) {
                progress(0.426);
                std::this_thread::sleep_for(5ms);
            }
        },
        QStringLiteral("Inverse of a 5000 x 5000 matrix"));
    // The fraction is cut, not rounded: 42.6 % shows as 42.
    EXPECT_EQ(shown, QStringLiteral("Inverse of a 5000 x 5000 matrix: 42 %"));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(progressLabel(QStringLiteral("Sum of 2 x 2 and 2 x 2"), 100),
              QStringLiteral("Sum of 2 x 2 and 2 x 2: 100 %"));
}

TEST(LongJob, CancelMakesTheJobStopAndRunRethrowCancelled)
{
    LongJob longJob(50ms);
    bool sawCancel = false;
    const QObject context;
    QTimer::singleShot(100, &context, [] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        // A failed assertion leaves only this callback. The job then runs its full 10 seconds and
        // the checks after run() fail.
        ASSERT_NE(dialog, nullptr);
        QPushButton* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(longJob.run(waitingJob(10s, &sawCancel)), mathmatrix::Cancelled);
    EXPECT_TRUE(sawCancel);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(LongJob, WhatTheJobThrowsIsRethrownOnTheCallingThread)
{
    LongJob longJob(1000ms);
    EXPECT_THROW(longJob.run([](const mathmatrix::Progress&) {
        throw std::logic_error("Matrix determinant is null. Matrix can't be inverted.");
    }),
                 std::logic_error);
    try {
        longJob.run([](const mathmatrix::Progress&) {
            throw mathmatrix::FloatingPointError(mathmatrix::FloatingPointError::Fault::Overflow);
        });
        FAIL() << "nothing was rethrown";
    } catch (const mathmatrix::FloatingPointError& error) {
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
    // Also after the dialog has come up.
    LongJob slow(20ms);
    // The job sleeps well past the 20 ms delay before it throws.
    EXPECT_THROW(slow.run([](const mathmatrix::Progress&) {
        std::this_thread::sleep_for(150ms);
        throw std::runtime_error("late");
    }),
                 std::runtime_error);
}

} // namespace
} // namespace shell
