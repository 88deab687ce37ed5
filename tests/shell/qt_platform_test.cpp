#include "shell/qt_platform.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMimeData>

#include <gtest/gtest.h>

namespace shell {
namespace {

class QtPlatformTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    ErrorBox m_errorBox;
    LongJob m_longJob;
    QtPlatform m_platform{m_errorBox, m_longJob};
};

TEST_F(QtPlatformTest, ClipboardPlainTextRoundTrip)
{
    const std::string text = "1.000000;2.000000\r\n3.000000;4.000000";
    m_platform.setClipboardText(text);
    EXPECT_TRUE(m_platform.clipboardHasText());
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
        QLocale::setDefault(locale.locale);
        EXPECT_EQ(m_platform.decimalSeparator(), locale.separator);
    }
}

TEST_F(QtPlatformTest, ShowErrorIsTheErrorBox)
{
    QStringList shown;
    m_errorBox.setHook(
        [&shown](const QString& title, const QString& message) { shown << title << message; });
    m_platform.showError("This matrix isn't square.");
    EXPECT_EQ(shown, (QStringList{"Error", "This matrix isn't square."}));
}

TEST_F(QtPlatformTest, ClockIsCalendarSeconds)
{
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    EXPECT_LE(std::abs(m_platform.clockSeconds() - now), 2);
}

} // namespace
} // namespace shell
