// "LU" on a 10000 x 2 editor: refused for its shape before the two 10000 x 10000 factors
// (1.6 GB) are made, so the refusal costs no memory.
#include "form_fixture.h"
#include "peak_memory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace reliability {
namespace {

constexpr int kMax = 10000;

TEST(TallEditor, LURefusesTenThousandByTwoBeforeAllocatingTheFactors)
{
    FormFixture f;
    f.resize(kMax, 2);
    f.form.SGMatrix.setCell(0, 0, "1");
    f.form.SGMatrix.setCell(1, kMax - 1, "2");
    const PeakMemory peak;
    f.form.BtnLUClick();
    peak.print("LU on 10000 x 2");
    EXPECT_EQ(f.platform.errors(), std::vector<std::string>{"This matrix isn't square."});
    EXPECT_EQ(f.form.LVMatrix.count(), 0);
    const auto* undo = dynamic_cast<const mathmatrix::Matrix*>(f.form.undoValue());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->Rows, kMax);
    EXPECT_EQ(undo->Cols, 2);
    EXPECT_EQ(undo->GetCell(kMax - 1, 1), 2.0);
    // Two 10000 x 10000 factors would be 1.6 GB; the reading itself is a few hundred KB.
    EXPECT_LT(peak.growthMiB(), 100u);
}

} // namespace
} // namespace reliability
