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

// A job that reports progress every few milliseconds until it has run for `duration` or is
// told to stop, as the value library does.
LongJob::Job waitingJob(std::chrono::milliseconds duration, bool* sawCancel = nullptr)
{
    return [duration, sawCancel](const mathmatrix::Progress& progress) {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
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
    const QObject context;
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
    bool plain = false;
    const QObject context;
    QTimer::singleShot(300, &context, [&] {
        if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->labelText();
            value = dialog->value() * 100 / dialog->maximum();
            const auto* label = dialog->findChild<QLabel*>();
            plain = label != nullptr && label->textFormat() == Qt::PlainText;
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
    const QObject context;
    QTimer::singleShot(100, &context, [] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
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

// Presses the progress dialog's Cancel once it is up.
void pressCancelSoon(const QObject& context)
{
    QTimer::singleShot(100, &context, [] {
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
    LongJob longJob(20ms, 200ms);
    const auto call = std::make_shared<StuckCall>();
    const auto yielded = std::make_shared<std::atomic<bool>>(false);
    const QObject context;
    pressCancelSoon(context);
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
    EXPECT_EQ(call->returned.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(yielded->load());
}

// A computation is never abandoned: it holds the caller's operands. Run waits for its end.
TEST(LongJob, ComputationIsWaitedForAfterCancel)
{
    LongJob longJob(20ms, 50ms);
    StuckCall call;
    const QObject context;
    pressCancelSoon(context);
    // Released only well after the abandon delay has passed.
    QTimer::singleShot(600, &context, [&call] { call.release(); });
    bool ended = false;
    longJob.run([&](const mathmatrix::Progress& progress) {
        progress(0.1);
        call.wait();
        ended = true;
    });
    EXPECT_TRUE(ended);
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
    EXPECT_TRUE(throwsExactly<std::runtime_error>(
        [&] {
            slow.run([](const mathmatrix::Progress&) {
                std::this_thread::sleep_for(150ms);
                throw std::runtime_error("late");
            });
        },
        "late"));
}

} // namespace
} // namespace shell
