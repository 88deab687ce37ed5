// Rnd, RndF, Copy and Remove less on a 2000 x 2000 editor: four million cells, each command
// complete and within memory. The peak memory of each is printed.
#include "form_fixture.h"
#include "invariants.h"
#include "paste_check.h"
#include "peak_memory.h"

#include "main/text/number_text.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace reliability {
namespace {

class LargeEditor : public ::testing::Test
{
protected:
    static constexpr int kSide = 2000;

    void SetUp() override { m_fixture.resize(kSide, kSide); }

    // Calls check with the number in every cell; false when a cell does not convert.
    bool forEachNumber(const std::function<void(int col, int row, double value)>& check) const
    {
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                const auto value = workspace::textToNumber(m_fixture.form.SGMatrix.cell(c, r), '.');
                if (!value)
                    return false;
                check(c, r, *value);
            }
        return true;
    }

    FormFixture m_fixture;
    workspace::TFormMain& m_form = m_fixture.form;
};

TEST_F(LargeEditor, RndFillsEveryCellWithAnIntegerAndRecordsTheEmptyEditor)
{
    const PeakMemory peak;
    m_form.BtnRndIntClick();
    peak.print("Rnd on 2000 x 2000");
    EXPECT_TRUE(m_fixture.platform.errors().empty());
    int outside = 0;
    int zeros = 0;
    EXPECT_TRUE(forEachNumber([&](int, int, double value) {
        outside += !(std::trunc(value) == value && std::fabs(value) <= 32767);
        zeros += value == 0.0;
    }));
    EXPECT_EQ(outside, 0);
    EXPECT_LT(zeros, 1000) << "a fill of four million draws from 65535 integers";
    const auto* undo = dynamic_cast<const mathmatrix::Matrix*>(m_form.undoValue());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->Rows, kSide);
    EXPECT_EQ(undo->Cols, kSide);
    EXPECT_EQ(undo->GetCell(kSide - 1, kSide - 1), 0.0);
    EXPECT_EQ(findViolation(m_form), "");
}

TEST_F(LargeEditor, RndFFillsEveryCellOrStopsWithTheEditorAsItWas)
{
    m_form.BtnRndIntClick();
    std::vector<double> before;
    before.reserve(std::size_t{kSide} * kSide);
    ASSERT_TRUE(forEachNumber([&](int, int, double value) { before.push_back(value); }));
    const std::uint64_t digest = editorDigest(m_form);

    const PeakMemory peak;
    const std::string escaped = pressAsWindow([&] { m_form.BtnRndFloatClick(); });
    peak.print("RndF on 2000 x 2000");
    if (escaped.empty()) {
        // Every entry a signed quotient of two draws from 0..32767.
        int outside = 0;
        EXPECT_TRUE(forEachNumber(
            [&](int, int, double value) { outside += !(std::fabs(value) <= 32767); }));
        EXPECT_EQ(outside, 0);
        EXPECT_NE(editorDigest(m_form), digest);
    } else {
        // A zero denominator stops the fill with a floating-point error that the window's
        // default box shows; the editor is not written.
        EXPECT_TRUE(escaped == "Floating point division by zero" ||
                    escaped == "Invalid floating point operation")
            << escaped;
        EXPECT_EQ(editorDigest(m_form), digest);
    }
    // Either way the content before the fill is recorded for Undo.
    const auto* undo = dynamic_cast<const mathmatrix::Matrix*>(m_form.undoValue());
    ASSERT_NE(undo, nullptr);
    int differing = 0;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            differing += undo->GetCell(r, c) != before[static_cast<std::size_t>(r) * kSide + c];
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(findViolation(m_form), "");
}

TEST_F(LargeEditor, CopyWritesEveryEntryAndPastesBackToTheSameValue)
{
    m_form.BtnRndIntClick();
    const PeakMemory peak;
    const std::string text = m_fixture.copy();
    peak.print("Copy of 2000 x 2000");
    EXPECT_EQ(findCopyShapeMismatch(text, kSide, kSide, false), "");

    FormFixture other;
    other.paste(text);
    EXPECT_EQ(findPasteMismatch(other.form, text, 1), "");
    EXPECT_EQ(other.copy(), text);
}

TEST_F(LargeEditor, RemoveLessClearsEveryEntryBelowTheThreshold)
{
    m_form.BtnRndIntClick();
    m_form.EditEPS.setText("1000");
    const PeakMemory peak;
    m_form.BtnByEPSClick();
    peak.print("Remove less on 2000 x 2000");
    EXPECT_TRUE(m_fixture.platform.errors().empty());
    int kept = 0;
    int cleared = 0;
    int wrong = 0;
    EXPECT_TRUE(forEachNumber([&](int, int, double value) {
        if (value == 0.0)
            ++cleared;
        else if (std::fabs(value) >= 1000)
            ++kept;
        else
            ++wrong;
    }));
    EXPECT_EQ(wrong, 0);
    // About 1999 of 65535 integers lie below 1000 in magnitude: some 120000 of the cells.
    EXPECT_GT(cleared, 60000);
    EXPECT_GT(kept, 3'000'000);
}

} // namespace
} // namespace reliability
