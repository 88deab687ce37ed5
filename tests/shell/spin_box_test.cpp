#include "shell/spin_box.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace shell {
namespace {

class SpinBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model.onChange = [this] {
            ++m_changes;
            // A handler that reads the view while it runs sees the committed value.
            m_seenByHandler = m_spin.value();
        };
        m_spin.show();
        m_spin.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_spin));
    }

    void typeAndCommit(const QString& text)
    {
        m_spin.selectAll();
        QTest::keyClicks(&m_spin, text);
        QTest::keyClick(&m_spin, Qt::Key_Return);
    }

    ErrorBox m_errorBox;
    Dispatcher m_dispatcher{m_errorBox};
    workspace::SpinEdit m_model{1, 10000, 1};
    SpinBox m_spin{m_model, m_dispatcher};
    int m_changes = 0;
    int m_seenByHandler = 0;
};

TEST_F(SpinBoxTest, TypedValueReachesTheModelWhenCommitted)
{
    m_spin.selectAll();
    QTest::keyClicks(&m_spin, QStringLiteral("250"));
    EXPECT_EQ(m_model.value(), 1) << "no change while digits are being typed";
    QTest::keyClick(&m_spin, Qt::Key_Return);
    EXPECT_EQ(m_model.value(), 250);
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(m_seenByHandler, 250);
    // Committing the same value again changes nothing.
    typeAndCommit(QStringLiteral("250"));
    EXPECT_EQ(m_changes, 1);
}

TEST_F(SpinBoxTest, TypingKeepsToNumbersAndTheRange)
{
    const struct
    {
        const char* typed;
        int value;
    } cases[] = {
        {"12ab", 12},            // letters are refused
        {"1.5", 15},             // so is a separator: sizes are whole
        {"99999", 10000},        // above the range: the nearest bound
        {"123456789012", 10000}, // far above it, beyond any int
        {"0", 1},                // below the range: the nearest bound
        {"-3", 1},               //
        {"", 1},                 // no integer at all reads as 1
        {"-", 1},                //
        {"10000", 10000},        //
        {"+7", 7},               //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeAndCommit(QString::fromLatin1(c.typed));
        EXPECT_EQ(m_model.value(), c.value);
        EXPECT_EQ(m_spin.value(), c.value);
        EXPECT_EQ(m_spin.text(), QString::number(c.value));
    }
}

TEST_F(SpinBoxTest, ArrowKeysStepTheModel)
{
    QTest::keyClick(&m_spin, Qt::Key_Up);
    QTest::keyClick(&m_spin, Qt::Key_Up);
    EXPECT_EQ(m_model.value(), 3);
    QTest::keyClick(&m_spin, Qt::Key_Down);
    EXPECT_EQ(m_model.value(), 2);
    EXPECT_EQ(m_changes, 3);
}

TEST_F(SpinBoxTest, ProgramChangeIsShownWithoutRunningTheHandlerTwice)
{
    m_model.setValue(42);
    EXPECT_EQ(m_spin.value(), 42);
    EXPECT_EQ(m_changes, 1);
    m_model.setValue(20000);
    EXPECT_EQ(m_spin.value(), 10000);
    EXPECT_EQ(m_changes, 2);
}

} // namespace
} // namespace shell
