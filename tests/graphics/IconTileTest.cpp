// The rounded tile of the programs' icons: smooth edges by averaged samples, the corners on
// the transparent background.
#include <gtest/gtest.h>

#include "platform/graphics/GuiApplication.h"
#include "platform/graphics/IconTile.h"

namespace {

const TColor MAGENTA = RGB(255, 0, 255);

TEST(IconTile, PaintsTheMeanOfTheSamplesOnTheTileAndTheBackgroundOffIt) {
    gfx::EnsureGuiApplication();
    TBitmap oIcon;
    // Red grows with x, green with y: a pixel shows the colour at its centre.
    PaintIconTile(&oIcon, 48, 9, [](double x, double y) { return SIconColor{4 * x, 5 * y, 70}; });
    ASSERT_EQ(oIcon.Width(), 48);
    ASSERT_EQ(oIcon.Height(), 48);
    EXPECT_EQ(oIcon.GetPixel(10, 24), RGB(42, 123, 70)) << "4 x 10.5, 5 x 24.5 rounded";
    EXPECT_EQ(oIcon.GetPixel(0, 24), RGB(2, 123, 70)) << "the straight edge is on the tile";
    EXPECT_EQ(oIcon.GetPixel(24, 47), RGB(98, 238, 70));
    // The rounded corners lie on the background; the bottom-left pixel is the one that
    // marks the transparent colour.
    for (const auto& p : {std::make_pair(0, 0), std::make_pair(47, 0), std::make_pair(0, 47), std::make_pair(47, 47),
                          std::make_pair(2, 2), std::make_pair(45, 45)})
        EXPECT_EQ(oIcon.GetPixel(p.first, p.second), MAGENTA) << p.first << ", " << p.second;
    // A pixel that the rounding cuts by less than half stays on the tile.
    EXPECT_NE(oIcon.GetPixel(2, 3), MAGENTA);
}

}  // namespace
