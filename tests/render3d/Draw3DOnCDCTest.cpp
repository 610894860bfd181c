/*
 * Runs short stitch lists through draw3DOnCDC on a small device context and judges the result by
 * which pixels differ from a uniform background. The fixture fills the context and resets the
 * parameter record before each test; the tests then vary the stitches, the record or the context's
 * origin. The expected rectangles follow from the stitch coordinates, because one design unit maps
 * to one device pixel here.
 */
#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/Draw3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr _DRAWRGBAQUAD kBackground{7, 7, 7, 255};

struct Design {
    std::vector<VStitch> stitches;
    std::vector<VStitch*> pointers;

    // The pointers refer to this object's own vector, which is complete before the loop takes
    // addresses. A copied Design would still point at the stitches of its source.
    explicit Design(std::vector<VStitch> list) : stitches(std::move(list))
    {
        for (VStitch& stitch : stitches) {
            pointers.push_back(&stitch);
        }
    }
};

// Device pixels that the call changed from the background.
std::vector<std::pair<int, int>> changedPixels(const CDC& dc)
{
    std::vector<std::pair<int, int>> changed;
    for (int y = 0; y < dc.getHeight(); ++y) {
        for (int x = 0; x < dc.getWidth(); ++x) {
            const _DRAWRGBAQUAD p = dc.getPixel(x, y);
            // The whole pixel is compared, alpha included, but one painted in exactly the
            // background colour would go unnoticed.
            if (std::memcmp(&p, &kBackground, sizeof p) != 0) {
                changed.emplace_back(x, y);
            }
        }
    }
    return changed;
}

}  // namespace

class Draw3DOnCDC : public ::testing::Test {
protected:
    CDC dc{64, 48};
    ThreadPalette palette{GColor(200, 40, 40)};
    _DRAW3DPARAM param;

    void SetUp() override
    {
        dc.fill(kBackground);
        // The record's padding is compared byte for byte below, so it must
        // hold defined bytes: zero, as a caller that clears its record has.
        std::memset(static_cast<void*>(&param), 0, sizeof param);
        ::new (static_cast<void*>(&param)) _DRAW3DPARAM();
    }

    int draw(Design& design) { return draw3DOnCDC(&dc, &param, design.pointers.data(), int(design.pointers.size()), &palette, 0); }
};

TEST_F(Draw3DOnCDC, NothingToDrawLeavesTheDeviceContextAlone)
{
    Design design({VStitch(5, 5), VStitch(40, 30)});
    EXPECT_EQ(draw3DOnCDC(&dc, &param, design.pointers.data(), 0, &palette, 0), 0);
    EXPECT_EQ(draw3DOnCDC(&dc, &param, design.pointers.data(), -3, &palette, 0), 0);
    EXPECT_EQ(draw3DOnCDC(&dc, &param, nullptr, 5, &palette, 0), 0);
    VStitch* nulls[2] = {nullptr, nullptr};
    EXPECT_EQ(draw3DOnCDC(&dc, &param, nulls, 2, &palette, 0), 0);
    EXPECT_TRUE(changedPixels(dc).empty());
}

TEST_F(Draw3DOnCDC, DrawsInsideTheStitchesRectangleAndKeepsTheCallersRecord)
{
    DrawBuffer callersBuffer(4, 4);
    param.buffer = &callersBuffer;  // replaced by the buffer over the stitches
    param.xMin = -1000.0;
    param.xMax = 1000.0;
    param.threadWidth = 2.0;
    _DRAW3DPARAM before;
    // Copies the padding as well, which an assignment need not do, so the later memcmp can demand
    // equal bytes throughout.
    std::memcpy(static_cast<void*>(&before), &param, sizeof param);

    Design design({VStitch(10, 8), VStitch(50, 40), VStitch(20, 36)});
    EXPECT_EQ(draw(design), 0);
    EXPECT_EQ(std::memcmp(&before, &param, sizeof param), 0);

    const auto changed = changedPixels(dc);
    ASSERT_FALSE(changed.empty());
    for (const auto& [x, y] : changed) {
        // The stitches span x 10 to 50 and y 8 to 40 with the far edges excluded, so the last
        // column is 49 and the last row 39. The record's x range of -1000 to 1000 must not widen
        // this.
        EXPECT_TRUE(x >= 10 && x < 50 && y >= 8 && y < 40) << x << "," << y;
    }
    for (std::size_t i = 0; i < callersBuffer.pixelCount(); ++i) {
        EXPECT_EQ(callersBuffer.getPixels()[i].alpha, 0);
    }
}

TEST_F(Draw3DOnCDC, NegativeCoordinatesMapThroughTheOrigin)
{
    // The device position is the coordinate minus the origin: x -25 becomes 5 and 5 becomes 35, y
    // -15 becomes 5 and 10 becomes 30.
    dc.setOrigin(-30.0, -20.0);
    Design design({VStitch(-25, -15), VStitch(5, 10)});
    EXPECT_EQ(draw(design), 0);
    const auto changed = changedPixels(dc);
    ASSERT_FALSE(changed.empty());
    for (const auto& [x, y] : changed) {
        EXPECT_TRUE(x >= 5 && x < 35 && y >= 5 && y < 30) << x << "," << y;
    }
}

TEST_F(Draw3DOnCDC, ExtentWithoutWidthOrHeightDrawsNothing)
{
    Design single({VStitch(10, 10)});
    EXPECT_EQ(draw(single), 0);
    Design vertical({VStitch(10, 5), VStitch(10, 40), VStitch(10, 20)});
    EXPECT_EQ(draw(vertical), 0);
    EXPECT_TRUE(changedPixels(dc).empty());
}

// Both sewn stitches have y 2, so without the jump the extent would have no height and nothing
// would be drawn.
TEST_F(Draw3DOnCDC, EveryStitchKindCountsForTheExtent)
{
    // The jump to (60, 45) widens the buffer, so the scales stay 1 and the
    // sewn stitch lands where its coordinates say.
    Design design({VStitch(2, 2), VStitch(30, 2), VStitch(60, 45, VStitch::Jump)});
    EXPECT_EQ(draw(design), 0);
    const auto changed = changedPixels(dc);
    ASSERT_FALSE(changed.empty());
    for (const auto& [x, y] : changed) {
        EXPECT_TRUE(x >= 2 && x <= 31 && y >= 2 && y <= 4) << x << "," << y;
    }
}
