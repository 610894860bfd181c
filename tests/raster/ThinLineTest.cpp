/*
 * Checks the one-pixel line drawing of drawThinSegment against pixels written out by hand, with
 * one table for points and slanted lines and another for rows and columns. Each case draws on a
 * fresh canvas and compares sets, so the order in which pixels are plotted is not tested.
 */
#include "support/RasterCanvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ThinCase {
    const char* name;
    double x0, y0, x1, y1;
    std::vector<RasterCanvas::Pixel> expected;
};

RasterCanvas::Pixels rowPixels(int x0, int x1, int y)
{
    RasterCanvas::Pixels pixels;
    for (int x = x0; x <= x1; ++x) {
        pixels.insert({x, y});
    }
    return pixels;
}

// The minor coordinate moves in whole steps from the start. In the fractional case the slope is
// 0.3, so two points along, 0.6 counts as one step: y is 0.5 + 1 = 1.5 and the pixel row 2, where
// rounding 1.1 directly would give row 1.
const ThinCase kThinCases[] = {
    {"point plots the start", 4.2, 6.4, 4.2000005, 6.4000005, {{4, 6}}},
    {"45 degrees steps at every point", 2, 3, 6, 7, {{2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}},
    {"45 degrees backwards", 6, 7, 2, 3, {{6, 7}, {5, 6}, {4, 5}, {3, 4}, {2, 3}}},
    // Every point keeps the start's fraction .5, which rounds up.
    {"fractional start keeps its fraction",
     0.5,
     0.5,
     10.5,
     3.5,
     {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 4}, {11, 4}}},
    // floor(3.7) + 1 points; the last lies 0.7 short of the end.
    {"extent 3.7 by 1.2", 2, 2, 5.7, 3.2, {{2, 2}, {3, 2}, {4, 3}, {5, 3}}},
    {"y major", 10, 10, 8, 15, {{10, 10}, {10, 11}, {9, 12}, {9, 13}, {8, 14}, {8, 15}}},
    // -1 rounds to column 0 (add 0.5, truncate toward zero); -2 lies outside.
    {"partly outside the buffer", -2, 1, 2, 5, {{0, 2}, {0, 3}, {1, 4}, {2, 5}}},
};

}  // namespace

TEST(ThinLine, PlotsTheWalkedPoints)
{
    for (const ThinCase& c : kThinCases) {
        RasterCanvas canvas(20, 20, 1.0);
        canvas.renderer().drawThinSegment(c.x0, c.y0, c.x1, c.y1);
        const RasterCanvas::Pixels expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(canvas.coveredPixels(), expected) << c.name;
    }
}

TEST(ThinLine, RowsAndColumnsRunFromTheStartPoint)
{
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        RasterCanvas::Pixels expected;
    };
    // Shared by the three vertical cases: 2.6 rounds to row 3 and 9.2 to row 9, so both directions
    // cover the same rows.
    RasterCanvas::Pixels column;
    for (int y = 3; y <= 9; ++y) {
        column.insert({6, y});
    }
    const Case cases[] = {
        {"left to right", 2.2, 5.0, 8.4, 5.0, rowPixels(2, 8, 5)},
        {"right to left", 8.4, 5.0, 2.2, 5.0, rowPixels(2, 8, 5)},
        // y differs by less than 1e-6: the row is the start's, 5 and not 6.
        {"nearly horizontal takes the start row", 2.2, 5.4999998, 8.4, 5.5000003, rowPixels(2, 8, 5)},
        {"top to bottom", 6.0, 2.6, 6.0, 9.2, column},
        {"bottom to top", 6.0, 9.2, 6.0, 2.6, column},
        {"nearly vertical takes the start column", 6.4999998, 9.2, 6.5000003, 2.6, column},
    };
    for (const Case& c : cases) {
        RasterCanvas canvas(20, 20, 1.0);
        canvas.renderer().drawThinSegment(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(canvas.coveredPixels(), c.expected) << c.name;
    }
}
