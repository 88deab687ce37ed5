// The whole program as start-up makes it, shown and active, with its error boxes recorded
// instead of opened, and small helpers that act on the real widgets.
#pragma once

#include "shell/program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace shell::testing {

struct ShownError
{
    QString title;
    QString message;
};

class ProgramFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_program.errorBox().setHook([this](const QString& title, const QString& message) {
            m_errors.push_back({title, message});
        });
        MainWindow& window = m_program.mainWindow();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    workspace::TFormMain& form() { return m_program.form(); }
    MainWindow& window() { return m_program.mainWindow(); }

    template <typename W> W* widget(const char* objectName)
    {
        W* found = window().findChild<W*>(QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    QTableView* grid() { return widget<QTableView>("SGMatrix"); }

    // Runs the event loop until Timer1 has ticked once more. Tests of what a tick does wait
    // for the tick itself, not for a time: a loaded machine may run the loop late.
    void waitForTick()
    {
        auto* timer = window().findChild<QTimer*>(QStringLiteral("Timer1"));
        ASSERT_NE(timer, nullptr);
        QSignalSpy ticks(timer, &QTimer::timeout);
        // Ticks come every 100 ms; this is only where patience ends.
        ASSERT_TRUE(ticks.wait(60000)) << "Timer1 stopped ticking";
    }

    void click(const char* objectName)
    {
        QTest::mouseClick(widget<QAbstractButton>(objectName), Qt::LeftButton);
    }

    // Keys go where the focus is, as a keyboard's do: the first key typed into the grid opens
    // the cell editor, which takes the rest.
    static void typeText(QWidget* start, const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            QTest::keyClicks(target != nullptr ? target : start, QString(c));
        }
    }

    // Types text into cell (col, row) the way a user does: move there, type, press Enter.
    void typeCell(int col, int row, const QString& text)
    {
        QTableView* view = grid();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, col));
        typeText(view, text);
        ASSERT_NE(QApplication::focusWidget(), view) << "typing did not open the cell editor";
        pressInEditor(Qt::Key_Return);
    }

    // A key for the open cell editor; the view takes the edit in the next round of the loop.
    static void pressInEditor(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
    }

    // Types a size into a spinner and commits it with Enter.
    void typeSpin(const char* objectName, int value)
    {
        auto* spin = widget<QSpinBox>(objectName);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Return);
    }

    std::string cell(int col, int row) { return std::string(form().SGMatrix.cell(col, row)); }

    // The editor's texts row by row, as far as the grid's size goes.
    std::vector<std::vector<std::string>> cells()
    {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < form().SGMatrix.rowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < form().SGMatrix.colCount(); ++c)
                rows.back().push_back(cell(c, r));
        }
        return rows;
    }

    Program m_program;
    std::vector<ShownError> m_errors;
};

} // namespace shell::testing
