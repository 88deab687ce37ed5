/*
 * Checks that lengths and font sizes designed for 120 dpi are multiplied by dpi / 120 and rounded
 * to the nearest pixel.
 */
#include "shell/scaling.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(Scaling, DesignPixelsFollowTheLogicalResolution)
{
    const struct
    {
        double dpi;
        int design;
        int screen;
    } cases[] = {
        {120, 49, 49}, {96, 49, 39},  {96, 105, 84}, {96, 68, 54},
        {144, 49, 59}, {192, 34, 54}, {0, 41, 41}, // no resolution: as designed
    };
    // For example, 49 at 96 dpi is 49 * 0.8 = 39.2, so 39, and at 144 dpi 49 * 1.2 = 58.8, so 59.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.design);
        EXPECT_EQ(Scaling(c.dpi).px(c.design), c.screen);
    }
    EXPECT_EQ(Scaling(96).rect(16, 128, 49, 105), QRect(13, 102, 39, 84));
}

TEST(Scaling, FontsAreScaledAndFallBackToTheDesktopSans)
{
    const QFont font = Scaling(96).font(17, true);
    // 17 * 0.8 = 13.6 rounds up to 14.
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.family().isEmpty());
    EXPECT_EQ(font.family(), designFontFamily());
    EXPECT_EQ(Scaling(144).font(13).pixelSize(), 16);
}

} // namespace
} // namespace shell
