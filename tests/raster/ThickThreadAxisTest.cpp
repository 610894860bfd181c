/*
 * Checks which pixels dots and axis-aligned thick segments cover: first against sets written out
 * by hand, then by comparing caps with whole dots, and last by distance for 600 seeded random
 * shapes. Each drawing goes to a fresh RasterCanvas through its renderer, and only the set of
 * covered pixels is compared, so painting order plays no part. The radius r is half the thread
 * width throughout.
 */
#include "support/RasterCanvas.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Both ranges are inclusive and come as x0, x1, y0, y1, unlike the x0, y0, x1, y1 order of
// AxisCase. Pixels already in the set stay, so a shape can be built up in pieces.
void addRect(RasterCanvas::Pixels& pixels, int x0, int x1, int y0, int y1)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            pixels.insert({x, y});
        }
    }
}

RasterCanvas::Pixels rect(int x0, int x1, int y0, int y1)
{
    RasterCanvas::Pixels pixels;
    addRect(pixels, x0, x1, y0, y1);
    return pixels;
}

// The band of (2, 5) to (8, 5) with r = 2 and its two caps.
RasterCanvas::Pixels horizontalExample()
{
    RasterCanvas::Pixels pixels = rect(2, 8, 3, 7);
    // (0, 5) is exactly r = 2 from the end point (2, 5) and belongs to the cap, as does (1, 4) at
    // about 1.41; (1, 3) at about 2.24 does not.
    addRect(pixels, 0, 1, 5, 5);
    addRect(pixels, 1, 1, 4, 4);
    addRect(pixels, 1, 1, 6, 6);
    addRect(pixels, 9, 10, 5, 5);
    addRect(pixels, 9, 9, 4, 4);
    addRect(pixels, 9, 9, 6, 6);
    return pixels;
}

// The same example along a column.
RasterCanvas::Pixels verticalExample()
{
    RasterCanvas::Pixels pixels;
    for (const RasterCanvas::Pixel& p : horizontalExample()) {
        pixels.insert({p.second, p.first});
    }
    return pixels;
}

struct AxisCase {
    const char* name;
    double threadPixels;
    double x0, y0, x1, y1;
    RasterCanvas::Pixels expected;
};

}  // namespace

TEST(ThickAxis, CoversDotsBandsAndCaps)
{
    // The dot at (10.5, 10.5) has r = 1: the four nearest pixel centres are about 0.71 away and
    // the next about 1.58, which leaves a 2 by 2 block.
    const AxisCase cases[] = {
        {"dot of one pixel", 1.0, 7, 7, 7, 7, rect(7, 7, 7, 7)},
        {"dot between four pixels", 2.0, 10.5, 10.5, 10.5, 10.5, rect(10, 11, 10, 11)},
        {"dot within 1e-6", 2.0, 10.5, 10.5, 10.5000004, 10.4999996, rect(10, 11, 10, 11)},
        {"horizontal left to right", 4.0, 2, 5, 8, 5, horizontalExample()},
        {"horizontal right to left", 4.0, 8, 5, 2, 5, horizontalExample()},
        // Drawn on the start's row like a horizontal one; a cap at y1 would lose (10, 5) and (0, 5).
        {"nearly horizontal", 4.0, 2, 5, 8, 5.0000005, horizontalExample()},
        {"nearly horizontal backwards", 4.0, 8, 5, 2, 4.9999995, horizontalExample()},
        {"vertical downward", 4.0, 5, 2, 5, 8, verticalExample()},
        {"vertical upward", 4.0, 5, 8, 5, 2, verticalExample()},
        {"nearly vertical", 4.0, 5, 2, 5.0000005, 8, verticalExample()},
        {"band cut at the buffer edge", 4.0, -3, 1, 3, 1, [] {
             // Rows -1 to 3 and columns -3 to 3 are both cut to 0 to 3. The left cap lies wholly
             // outside, so only the right one, around (3, 1), is added.
             RasterCanvas::Pixels p = rect(0, 3, 0, 3);
             addRect(p, 4, 5, 1, 1);
             addRect(p, 4, 4, 0, 0);
             addRect(p, 4, 4, 2, 2);
             return p;
         }()},
    };
    for (const AxisCase& c : cases) {
        RasterCanvas canvas(16, 16, c.threadPixels);
        canvas.renderer().drawThickSegment(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(canvas.coveredPixels(), c.expected) << c.name;
    }
}

// Each cap is half of the dot: together with the dot's centre lines they make it up.
TEST(ThickAxis, CapsAreHalvesOfTheDot)
{
    const double centres[][2] = {{12.0, 11.0}, {12.3, 10.6}, {11.5, 12.5}, {12.75, 11.2}};
    for (const auto& centre : centres) {
        RasterCanvas dot(24, 24, 7.0);
        dot.renderer().drawThickDot(centre[0], centre[1]);
        RasterCanvas rowCaps(24, 24, 7.0);
        rowCaps.renderer().drawCapLeft(centre[0], centre[1]);
        rowCaps.renderer().drawCapRight(centre[0], centre[1]);
        RasterCanvas columnCaps(24, 24, 7.0);
        columnCaps.renderer().drawCapLow(centre[0], centre[1]);
        columnCaps.renderer().drawCapHigh(centre[0], centre[1]);
        EXPECT_EQ(rowCaps.coveredPixels(), dot.coveredPixels()) << centre[0] << ", " << centre[1];
        EXPECT_EQ(columnCaps.coveredPixels(), dot.coveredPixels()) << centre[0] << ", " << centre[1];

        RasterCanvas left(24, 24, 7.0);
        left.renderer().drawCapLeft(centre[0], centre[1]);
        // The union above would also match if one cap painted the whole dot, so the left cap is
        // checked alone. A pixel on the centre column itself is allowed.
        for (const RasterCanvas::Pixel& p : left.coveredPixels()) {
            EXPECT_LE(p.first, centre[0]) << "left cap past its centre";
        }
    }
}

// For dots and axis-aligned segments the covered pixels are exactly those
// whose centres lie within r of the segment.
TEST(ThickAxis, CoversExactlyThePixelsWithinTheRadius)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> coordinate(10.0, 70.0);
    std::uniform_real_distribution<double> width(1.0, 14.0);
    std::uniform_int_distribution<int> kind(0, 2);
    for (int i = 0; i < 600; ++i) {
        const double threadPixels = i % 7 == 0 ? static_cast<double>(1 + i % 9) : width(random);
        double x0 = coordinate(random);
        double y0 = coordinate(random);
        double x1 = coordinate(random);
        double y1 = coordinate(random);
        // Whole x and half y, together with the whole widths above, put pixel centres exactly r
        // away: a horizontal segment at y = 20.5 with width 3 has its edges on rows 19 and 22.
        if (i % 5 == 0) {
            x0 = std::floor(x0);
            y0 = std::floor(y0) + 0.5;
        }
        // The end point is copied only after the start has been snapped; the other way round the
        // segment would be slanted.
        switch (kind(random)) {
        case 0:
            x1 = x0;
            y1 = y0;
            break;
        case 1:
            y1 = y0;
            break;
        default:
            x1 = x0;
            break;
        }
        RasterCanvas canvas(80, 80, threadPixels);
        canvas.renderer().drawThickSegment(x0, y0, x1, y1);
        const auto mismatches = coverageMismatches(canvas, x0, y0, x1, y1, threadPixels * 0.5);
        EXPECT_TRUE(mismatches.empty()) << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1
                                        << ") width " << threadPixels << ": " << describe(mismatches);
    }
}
