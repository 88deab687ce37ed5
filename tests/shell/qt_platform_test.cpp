/*
 * Checks QtPlatform, the link between the program's workspace code and Qt's clipboard, locale,
 * dialogs, clock and long-running jobs. Hooks on the error box and the desktop dialogs stand in
 * for the user and record what would have been shown. Where the real box or progress dialog is
 * wanted, a zero timer is queued first and acts on it from inside the blocking call. The clipboard
 * and the default locale belong to the whole process, so tests set them before reading, and the
 * fixture puts the locale back.
 */
#include "shell/qt_platform.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace shell {
namespace {

class QtPlatformTest : public ::testing::Test
{
protected:
    // DecimalSeparatorFollowsTheLocale changes the default locale of the whole process; without
    // this, later tests would run with the last one it set.
    void TearDown() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    ErrorBox m_errorBox;
    LongJob m_longJob;
    DesktopDialogs m_dialogs;
    // Members are constructed in the order they are declared, so the three objects passed in have
    // to stand above the platform.
    QtPlatform m_platform{m_errorBox, m_longJob, m_dialogs};
};

TEST_F(QtPlatformTest, ClipboardPlainTextRoundTrip)
{
    const std::string text = "1.000000;2.000000\r\n3.000000;4.000000";
    m_platform.setClipboardText(text);
    EXPECT_TRUE(m_platform.clipboardHasText());
    // Reads through Qt as another program would, so a text merely remembered inside the platform
    // would not pass.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(text));
    EXPECT_EQ(m_platform.clipboardText(), text);

    // An empty text is still text.
    m_platform.setClipboardText("");
    EXPECT_TRUE(m_platform.clipboardHasText());
}

TEST_F(QtPlatformTest, ClipboardWithoutTextHasNone)
{
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(m_platform.clipboardHasText());
    EXPECT_EQ(m_platform.clipboardText(), "");
    auto* picture = new QMimeData;
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // The clipboard takes ownership of the mime data, so it is not deleted here. A picture alone
    // must count as no text, just like an empty clipboard.
    QGuiApplication::clipboard()->setMimeData(picture);
    EXPECT_FALSE(m_platform.clipboardHasText());
    EXPECT_EQ(m_platform.clipboardText(), "");
}

TEST_F(QtPlatformTest, DecimalSeparatorFollowsTheLocale)
{
    const struct
    {
        QLocale locale;
        char separator;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), '.'},
        {QLocale(QLocale::German, QLocale::Germany), ','},
        {QLocale(QLocale::French, QLocale::France), ','},
        {QLocale::c(), '.'},
    };
    for (const auto& locale : cases) {
        SCOPED_TRACE(locale.locale.name().toStdString());
        // The platform already exists when the default changes, so a separator remembered from its
        // construction would fail here.
        QLocale::setDefault(locale.locale);
        EXPECT_EQ(m_platform.decimalSeparator(), locale.separator);
    }
}

TEST_F(QtPlatformTest, ShowErrorIsTheErrorBox)
{
    QStringList shown;
    m_errorBox.setHook(
        [&shown](const QString& title, const QString& message) { shown << title << message; });
    // Only the message is passed in; the title "Error" comes from the platform or the box.
    m_platform.showError("This matrix isn't square.");
    EXPECT_EQ(shown, (QStringList{"Error", "This matrix isn't square."}));
}

TEST_F(QtPlatformTest, FileDialogsAndTheQuestionGoThroughTheDesktopDialogs)
{
    std::vector<DesktopDialogs::FileMode> modes;
    QString suggestedSeen;
    m_dialogs.setFileHook([&](DesktopDialogs::FileMode mode, const QString&, const QString&,
                              const QString& suggested) -> std::optional<QString> {
        modes.push_back(mode);
        suggestedSeen = suggested;
        // Stands for a user who cancels. This comes first, so the save that follows still has no
        // last chosen folder and must suggest the home folder.
        if (mode == DesktopDialogs::FileMode::Open)
            return std::nullopt;
        return QStringLiteral("/tmp/Matrizen \u00fc.tabulon");
    });
    EXPECT_EQ(m_platform.chooseOpenFile("Open Session", "*.tabulon"), std::nullopt);
    // The path comes back in the file system's own encoding (UTF-8 here).
    EXPECT_EQ(m_platform.chooseSaveFile("Save Session", "*.tabulon", "A \u00e4.tabulon"),
              "/tmp/Matrizen \u00fc.tabulon");
    // A bare name starts in the home folder at first, then in the last chosen file's folder.
    EXPECT_EQ(suggestedSeen, QDir::home().filePath(QStringLiteral("A \u00e4.tabulon")));
    m_platform.chooseSaveFile("Export Matrix", "*.csv", "matrix.csv");
    // The previous save returned a path in /tmp, so the bare name is now placed there.
    EXPECT_EQ(suggestedSeen, QStringLiteral("/tmp/matrix.csv"));
    m_platform.chooseSaveFile("Save Session", "*.tabulon", "/elsewhere/S.tabulon");
    // A suggestion that already has a folder is kept as it is, although the last chosen file was
    // in /tmp.
    EXPECT_EQ(suggestedSeen, QStringLiteral("/elsewhere/S.tabulon"));
    EXPECT_EQ(modes, (std::vector{DesktopDialogs::FileMode::Open, DesktopDialogs::FileMode::Save,
                                  DesktopDialogs::FileMode::Save, DesktopDialogs::FileMode::Save}));

    QString asked;
    m_dialogs.setQuestionHook([&](const QString& question) {
        asked = question;
        return workspace::SaveChangesAnswer::Discard;
    });
    EXPECT_EQ(m_platform.askSaveChanges("Save changes to the session?"),
              workspace::SaveChangesAnswer::Discard);
    EXPECT_EQ(asked, QStringLiteral("Save changes to the session?"));
}

// Paste as Table reads the bytes another program put on the clipboard, not Qt's decoding of
// them, so that what is not UTF-8 is refused; without a raw flavour, the text.
TEST_F(QtPlatformTest, ClipboardBytesAreTheRawUtf8Flavour)
{
    auto* data = new QMimeData;
    // 0xE9 would open a three-byte UTF-8 sequence, but a line end follows, so the bytes are not
    // valid UTF-8. Decoding and encoding again would replace the byte and the comparison would
    // fail.
    data->setData(QStringLiteral("text/plain;charset=utf-8"), QByteArray("1 \xE9\n"));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(m_platform.clipboardBytes(), "1 \xE9\n");
    m_platform.setClipboardText("1 2\n");
    EXPECT_EQ(m_platform.clipboardBytes(), "1 2\n");
}

TEST_F(QtPlatformTest, ConfirmAsksWithPlainTextAndCancelByDefault)
{
    QStringList asked;
    m_dialogs.setConfirmHook([&](const QString& question, const QString& action) {
        asked << question << action;
        return true;
    });
    EXPECT_TRUE(m_platform.confirm("S.tabulon is read-only. Replace it anyway?", "Replace"));
    EXPECT_EQ(asked, (QStringList{"S.tabulon is read-only. Replace it anyway?", "Replace"}));

    // The real box: its text as it is, Escape cancels.
    m_dialogs.setConfirmHook(nullptr);
    QString shown;
    bool plain = false;
    // Ties the timer to this scope: should the test end before it fires, the timer is dropped with
    // the object and does not touch the locals it captured.
    const QObject context;
    // Queued before confirm() is called, because that call returns only once the box is closed.
    // The timer fires in the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, &context, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        plain = box->textFormat() == Qt::PlainText;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(
        m_platform.confirm("<b>S</b>.tabulon is read-only. Replace it anyway?", "Replace"));
    // The tags have to appear as typed; a file name must not be able to format the question.
    EXPECT_EQ(shown, QStringLiteral("<b>S</b>.tabulon is read-only. Replace it anyway?"));
    EXPECT_TRUE(plain);
}

TEST_F(QtPlatformTest, AbandonedFileJobSaysSoAndThrows)
{
    // Has times of 20 and 100 milliseconds in place of the defaults m_longJob uses, and needs a
    // platform of its own to be used.
    LongJob quick(std::chrono::milliseconds(20), std::chrono::milliseconds(100));
    QtPlatform platform(m_errorBox, quick, m_dialogs);
    QStringList shown;
    m_errorBox.setHook([&shown](const QString&, const QString& message) { shown << message; });
    // The job waits on this promise and ignores its Progress argument, so it cannot react to
    // Cancel and has to be abandoned.
    const auto release = std::make_shared<std::promise<void>>();
    const QObject context;
    // Fires inside the dialog: the main thread takes no event before it is up.
    QTimer::singleShot(0, &context, [] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>()->click();
    });
    // The job goes on after runFileJob has thrown, so it holds the shared future by value and no
    // reference to a local of the test.
    EXPECT_THROW(platform.runFileJob("Opening the session x.tabulon",
                                     [wait = release->get_future().share()](
                                         const mathmatrix::Progress&) { wait.wait(); }),
                 workspace::JobAbandoned);
    // Lets the abandoned job end. Set any earlier, the job would finish normally and nothing would
    // be thrown.
    release->set_value();
    EXPECT_EQ(shown, QStringList{"Opening the session x.tabulon did not stop within a second of "
                                 "Cancel and was abandoned: the window is usable again, and what "
                                 "the operation still does is dropped."});
}

TEST_F(QtPlatformTest, ClockIsCalendarSeconds)
{
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // The two clocks are read one after the other and in whole seconds, so a difference of up to
    // two seconds either way is accepted.
    EXPECT_LE(std::abs(m_platform.clockSeconds() - now), 2);
}

} // namespace
} // namespace shell
