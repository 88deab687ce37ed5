/*
 * Checks that the help opens from the keyboard and from its menu action, and that its page is
 * complete. One test follows the window through opening, closing and reopening. The other reads
 * the displayed document for its topics and the raw HTML resource for its links and pictures,
 * since plain text no longer shows where those point.
 */
#include "program_fixture.h"

#include "shell/help_window.h"

#include <QAction>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>

namespace shell::testing {
namespace {

class HelpWindowTest : public ProgramFixture
{
public:
    // Searches anew on each call, and gives null as long as no help window has been created.
    HelpWindow* help() { return window().findChild<HelpWindow*>(QStringLiteral("HelpWindow")); }
};

TEST_F(HelpWindowTest, F1AndContentsShowOneHelpWindow)
{
    EXPECT_EQ(help(), nullptr);
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_F1);
    ASSERT_NE(help(), nullptr);
    EXPECT_TRUE(help()->isVisible());
    help()->close();
    widget<QAction>("Contents1")->trigger();
    EXPECT_TRUE(help()->isVisible());
    // Opening again after a close must not leave a second window beside the first.
    EXPECT_EQ(window().findChildren<HelpWindow*>().size(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help()));
    // The key goes to the browser inside the window, yet it is the window around it that must
    // close.
    QTest::keyClick(help()->findChild<QTextBrowser*>(), Qt::Key_Escape);
    EXPECT_FALSE(help()->isVisible());
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(HelpWindowTest, PageCoversTheKeysAndEveryLinkLeadsSomewhere)
{
    widget<QAction>("Contents1")->trigger();
    auto* browser = help()->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    ASSERT_NE(browser, nullptr);
    const QString text = browser->document()->toPlainText();
    for (const char* topic :
         {"Tabulon Help", "Ctrl+Z", "Ctrl+C", "Ctrl+V", "F1", "Single", "Save target", "Redo",
          "Power A^k", "Kronecker product", "Ctrl+Shift+V", "Import Matrix", "Export Matrix",
          "Save Session", "Ctrl+O", "Ctrl+T", "With control column"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(topic))) << topic;

    QFile page(QStringLiteral(":/tabulon/help/index.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const QRegularExpression link(QStringLiteral("href=\"#([a-z]+)\""));
    int links = 0;
    // A link to "#abc" needs an element with id="abc" in the same page. The count proves that the
    // pattern matched at all; with no match the loop would pass unchecked.
    for (auto match = link.globalMatch(html); match.hasNext(); ++links) {
        const QString anchor = match.next().captured(1);
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(anchor))) << anchor.toStdString();
    }
    EXPECT_GT(links, 0);
    // Its pictures are among the resources.
    const QRegularExpression image(QStringLiteral("<img src=\"([a-z.]+)\""));
    int images = 0;
    for (auto match = image.globalMatch(html); match.hasNext(); ++images) {
        const QString name = match.next().captured(1);
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/tabulon/help/") + name)) << name.toStdString();
    }
    EXPECT_GT(images, 0);
}

} // namespace
} // namespace shell::testing
