/*
 * Checks the About box in two ways: built directly, for its texts, icon and fixed size, and opened
 * from the Help menu of the running program. Opening it from the menu blocks until the box closes,
 * so the second test queues its answer before it triggers the action. The answer notes what it
 * sees in a list, closes the box, and the checks on that list follow once both boxes are gone.
 */
#include "program_fixture.h"

#include "shell/about_box.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace shell::testing {
namespace {

QString labelText(const QWidget& box, const char* name)
{
    // A missing label gives a text of its own, so the check that Comments is empty can't pass just
    // because the label isn't there.
    const auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

TEST(AboutBox, ShowsTheProgramsNameVersionNoticeAndIcon)
{
    const Scaling scaling(96);
    const TAboutBox box(scaling);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(labelText(box, "ProductName"), QStringLiteral("Tabulon"));
    EXPECT_EQ(labelText(box, "Version"), QStringLiteral("Version 1.4"));
    EXPECT_TRUE(labelText(box, "Copyright").contains(QStringLiteral("Tabulon developers")));
    EXPECT_FALSE(labelText(box, "Reliese").isEmpty());
    EXPECT_EQ(labelText(box, "Comments"), QString());
    const auto* icon = box.findChild<QLabel*>(QStringLiteral("ProgramIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(icon->geometry(), scaling.rect(10, 10, 80, 70));
    // A dialog border: the size is fixed.
    EXPECT_EQ(box.minimumSize(), scaling.size(386, 238));
    EXPECT_EQ(box.maximumSize(), scaling.size(386, 238));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
}

using AboutFromMenu = ProgramFixture;

TEST_F(AboutFromMenu, EachHelpAboutMakesAFreshModalBoxCentredOnTheScreen)
{
    struct Seen
    {
        // A QPointer turns null when its object is deleted, which is how the test learns that a
        // box is gone.
        QPointer<TAboutBox> box;
        bool modal = false;
        bool centred = false;
        bool firstGone = false;
    };
    std::vector<Seen> seen;
    const auto answer = [this, &seen](Qt::Key key) {
        // The timer fires in the event loop of the modal box, so answer must be called before
        // trigger; afterwards nothing would be left to close the box.
        QTimer::singleShot(0, &window(), [&seen, key] {
            auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
            Seen now;
            now.box = box;
            if (box != nullptr) {
                now.modal = box->isModal() && box->isVisible();
                const QRect screen = box->screen()->availableGeometry();
                // Two pixels of leeway, as halving odd sizes rounds the centres.
                now.centred = (box->geometry().center() - screen.center()).manhattanLength() <= 2;
                // Looked up before this box joins the list: the first box finds it empty, the
                // second finds the first one's pointer.
                now.firstGone = seen.empty() || seen.front().box.isNull();
            }
            seen.push_back(now);
            // With no box there is nothing to close, but the entry is already in the list and
            // fails the checks below as not modal.
            if (box == nullptr)
                return;
            if (key == Qt::Key_Return)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        });
    };
    QAction* about = widget<QAction>("About1");
    answer(Qt::Key_unknown); // closed with its OK button
    about->trigger();
    answer(Qt::Key_Return); // closed with Enter
    about->trigger();

    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& box : seen) {
        EXPECT_TRUE(box.modal);
        EXPECT_TRUE(box.centred);
        EXPECT_TRUE(box.box.isNull()) << "the box must be deleted when it closes";
    }
    EXPECT_TRUE(seen[1].firstGone) << "the second box must be a new one";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The box made at start-up is not the one shown.
    EXPECT_FALSE(m_program.aboutBox().isVisible());
    EXPECT_TRUE(m_errors.empty());
}

} // namespace
} // namespace shell::testing
