#include "support/RasterCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

struct Segment {
    double x0, y0, x1, y1;
};

std::string text(const Segment& s, double threadPixels)
{
    return "(" + std::to_string(s.x0) + ", " + std::to_string(s.y0) + ") to (" + std::to_string(s.x1) + ", " +
           std::to_string(s.y1) + ") width " + std::to_string(threadPixels);
}

// Distance along the major axis from an end point to the band's corner.
double cornerReach(const Segment& s, double threadPixels)
{
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    return threadPixels * 0.5 * std::min(std::fabs(dx), std::fabs(dy)) / std::sqrt(dx * dx + dy * dy);
}

double majorExtent(const Segment& s)
{
    return std::max(std::fabs(s.x1 - s.x0), std::fabs(s.y1 - s.y0));
}

RasterCanvas::Pixels drawGeneral(const Segment& s, double threadPixels, bool flat, int size = 100)
{
    RasterCanvas canvas(size, size, threadPixels);
    canvas.renderer().state.shading.flat = flat;
    canvas.renderer().drawThickGeneral(s.x0, s.y0, s.x1, s.y1);
    return canvas.coveredPixels();
}

// Every direction of a slope given as whole steps, mirrored and swapped.
std::vector<Segment> allDirections(double x0, double y0, double a, double b)
{
    std::vector<Segment> segments;
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            segments.push_back({x0, y0, x0 + sx * a, y0 + sy * b});
            segments.push_back({x0, y0, x0 + sx * b, y0 + sy * a});
        }
    }
    return segments;
}

// Seeded random segments with end points in [low, high] on both axes and
// thread widths in [1, maxWidth].
class RandomSegments {
public:
    RandomSegments(unsigned seed, double low, double high, double maxWidth)
        : random_(seed), coordinate_(low, high), width_(1.0, maxWidth)
    {
    }

    Segment next() { return {coordinate_(random_), coordinate_(random_), coordinate_(random_), coordinate_(random_)}; }
    double width() { return width_(random_); }

private:
    std::mt19937 random_;
    std::uniform_real_distribution<double> coordinate_;
    std::uniform_real_distribution<double> width_;
};

bool slanted(const Segment& s)
{
    return std::fabs(s.x1 - s.x0) >= 1e-6 && std::fabs(s.y1 - s.y0) >= 1e-6;
}

}  // namespace

// Worked cases whose band edges start on whole coordinates: the edge the
// walk climbs away from must not step a line early.
TEST(ThickGeneral, BandEdgesOnWholeCoordinates)
{
    struct Case {
        const char* name;
        Segment segment;
        double threadPixels;
        RasterCanvas::Pixel outside;  // 4.2 pixels from the line
    };
    const Case cases[] = {
        {"climbing edge, sN > 0", {10, 10, 18, 16}, 8.0, {11, 16}},
        {"descending edge, sN < 0", {10, 16, 18, 10}, 8.0, {11, 10}},
        {"walked backwards, sN > 0", {18, 10, 10, 16}, 8.0, {17, 16}},
        {"y major", {10, 10, 16, 18}, 8.0, {16, 11}},
    };
    for (const Case& c : cases) {
        RasterCanvas canvas(40, 40, c.threadPixels);
        canvas.renderer().drawThickGeneral(c.segment.x0, c.segment.y0, c.segment.x1, c.segment.y1);
        EXPECT_FALSE(canvas.covered(c.outside.first, c.outside.second)) << c.name;
        const auto mismatches = coverageMismatches(canvas, c.segment.x0, c.segment.y0, c.segment.x1,
                                                   c.segment.y1, c.threadPixels * 0.5);
        EXPECT_TRUE(mismatches.empty()) << c.name << ": " << describe(mismatches);
    }
}

TEST(ThickGeneral, FortyFiveDegreesAndWholeSlopesInEveryDirection)
{
    struct Slope {
        double a, b, threadPixels;
    };
    // Thread widths that put the band edges on whole coordinates (w = r L / aM).
    const Slope slopes[] = {{8, 6, 8.0}, {4, 3, 8.0}, {12, 5, 24.0}, {16, 12, 16.0}, {20, 20, 6.0},
                            {9, 9, 1.0}, {15, 8, 5.0}, {6, 1, 3.0},  {7, 7, 7.0}};
    for (const Slope& slope : slopes) {
        for (const Segment& s : allDirections(50, 50, slope.a, slope.b)) {
            RasterCanvas canvas(100, 100, slope.threadPixels);
            canvas.renderer().drawThickGeneral(s.x0, s.y0, s.x1, s.y1);
            const auto mismatches = coverageMismatches(canvas, s.x0, s.y0, s.x1, s.y1, slope.threadPixels * 0.5);
            EXPECT_TRUE(mismatches.empty()) << text(s, slope.threadPixels) << ": " << describe(mismatches);
        }
    }
}

// With round ends and a major extent of at least 2u the covered pixels are
// exactly those within r of the segment, ties on the boundary aside.
TEST(ThickGeneral, RoundEndsCoverExactlyThePixelsWithinTheRadius)
{
    RandomSegments segments(4242, 18.0, 82.0, 24.0);
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        Segment s = segments.next();
        if (i % 4 == 1) {
            // Whole and half coordinates meet the lines exactly.
            s = {std::round(s.x0), std::round(s.y0), std::round(s.x1 * 2) / 2, std::round(s.y1)};
        }
        const double threadPixels = i % 6 == 0 ? std::round(segments.width()) : segments.width();
        if (!slanted(s) || majorExtent(s) < 2 * cornerReach(s, threadPixels)) {
            continue;
        }
        ++checked;
        RasterCanvas canvas(100, 100, threadPixels);
        canvas.renderer().drawThickGeneral(s.x0, s.y0, s.x1, s.y1);
        const auto mismatches = coverageMismatches(canvas, s.x0, s.y0, s.x1, s.y1, threadPixels * 0.5);
        ASSERT_TRUE(mismatches.empty()) << text(s, threadPixels) << ": " << describe(mismatches);
    }
    EXPECT_GT(checked, 2000);
}

namespace {

// Position of a pixel centre against a segment: along it from the start, and across it.
struct Place {
    long double along;
    long double across;
};

Place placeOf(double px, double py, const Segment& s)
{
    const long double dx = static_cast<long double>(s.x1) - s.x0;
    const long double dy = static_cast<long double>(s.y1) - s.y0;
    const long double length = std::sqrt(dx * dx + dy * dy);
    const long double qx = static_cast<long double>(px) - s.x0;
    const long double qy = static_cast<long double>(py) - s.y0;
    return {(qx * dx + qy * dy) / length, std::fabs(qx * dy - qy * dx) / length};
}

}  // namespace

// Segments shorter than 2u along the major axis lose nothing. What they add
// comes from band edges continued past the other end: it stays inside the
// strip of half-width r around the segment's line, on lines within r of the
// end points.
TEST(ThickGeneral, ShortSegmentsLoseNoPixel)
{
    std::mt19937 random(777);
    std::uniform_real_distribution<double> coordinate(40.0, 60.0);
    std::uniform_real_distribution<double> offset(-3.0, 3.0);
    std::uniform_real_distribution<double> width(2.0, 20.0);
    for (int i = 0; i < 1500; ++i) {
        const double x0 = coordinate(random);
        const double y0 = coordinate(random);
        const Segment s{x0, y0, x0 + offset(random), y0 + offset(random)};
        const double threadPixels = width(random);
        if (!slanted(s)) {
            continue;
        }
        RasterCanvas canvas(100, 100, threadPixels);
        canvas.renderer().drawThickGeneral(s.x0, s.y0, s.x1, s.y1);
        const long double r = threadPixels * 0.5;
        const bool alongX = std::fabs(s.x1 - s.x0) >= std::fabs(s.y1 - s.y0);
        const double lowEnd = alongX ? std::min(s.x0, s.x1) : std::min(s.y0, s.y1);
        const double highEnd = alongX ? std::max(s.x0, s.x1) : std::max(s.y0, s.y1);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const long double d = distanceToSegment(x, y, s.x0, s.y0, s.x1, s.y1);
                if (d < r - 1e-7L) {
                    ASSERT_TRUE(canvas.covered(x, y)) << text(s, threadPixels) << " lost " << x << ", " << y;
                }
                if (canvas.covered(x, y) && d > r) {
                    const Place p = placeOf(x, y, s);
                    const int line = alongX ? x : y;
                    ASSERT_LE(p.across, r + 1e-7L) << text(s, threadPixels) << " off the strip " << x << ", " << y;
                    ASSERT_TRUE(line >= lowEnd - r && line <= highEnd + r)
                        << text(s, threadPixels) << " beyond the ends " << x << ", " << y;
                }
            }
        }
    }
}

// With flat ends the covered pixels are those in the rectangle between the
// two cuts, plus on each line at most one pixel just behind the start cut.
TEST(ThickGeneral, FlatEndsCoverTheRectangle)
{
    RandomSegments segments(99, 18.0, 82.0, 16.0);
    int checked = 0;
    for (int i = 0; i < 2000; ++i) {
        const Segment s = segments.next();
        const double threadPixels = segments.width();
        const bool alongX = std::fabs(s.x1 - s.x0) >= std::fabs(s.y1 - s.y0);
        const double m0 = alongX ? s.x0 : s.y0;
        const double m1 = alongX ? s.x1 : s.y1;
        const bool wholeLineBetween = std::floor(std::max(m0, m1)) >= std::ceil(std::min(m0, m1));
        if (!slanted(s) || !wholeLineBetween || majorExtent(s) < 2 * cornerReach(s, threadPixels)) {
            continue;
        }
        ++checked;
        RasterCanvas canvas(100, 100, threadPixels);
        canvas.renderer().state.shading.flat = true;
        canvas.renderer().drawThickGeneral(s.x0, s.y0, s.x1, s.y1);
        const long double r = threadPixels * 0.5;
        const long double length = std::sqrt(static_cast<long double>(s.x1 - s.x0) * (s.x1 - s.x0) +
                                             static_cast<long double>(s.y1 - s.y0) * (s.y1 - s.y0));
        const long double tie = 1e-7L;
        std::map<int, int> behindStart;  // line -> pixels covered behind the start cut
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const Place p = placeOf(x, y, s);
                const bool onBoundary = std::fabs(p.along) < tie || std::fabs(p.along - length) < tie ||
                                        std::fabs(p.across - r) < tie;
                if (onBoundary) {
                    continue;
                }
                const bool inRectangle = p.along > 0 && p.along < length && p.across < r;
                if (inRectangle) {
                    ASSERT_TRUE(canvas.covered(x, y)) << text(s, threadPixels) << " lost " << x << ", " << y;
                } else if (canvas.covered(x, y)) {
                    ASSERT_LT(p.along, 0) << text(s, threadPixels) << " beyond the end " << x << ", " << y;
                    ASSERT_LE(++behindStart[alongX ? x : y], 1)
                        << text(s, threadPixels) << " behind the start " << x << ", " << y;
                }
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

// The span slots a flat start and end leave: the lines behind a start that
// lies between two lines, and the lines at the end.
TEST(ThickGeneral, FlatEndRounding)
{
    struct SlotCase {
        const char* name;
        Segment segment;
        double threadPixels;
        int slot;
        int low;   // spanB
        int high;  // spanA
    };
    // (10.25, 10) to (30.5, 20), width 6: u = 1.328, m = 0.494, w = 3.346; k = 4,
    // the first band line is 11 (slot 4).
    const Segment slanted{10.25, 10, 30.5, 20};
    // (10.9, 10) to (30.9, 12), width 6: u = 0.299.
    const Segment shallow{10.9, 10, 30.9, 12};
    const SlotCase cases[] = {
        {"line behind the start: cut rounded down, edge rounded down", slanted, 6.0, 3, 10, 13},
        {"second line behind the start", slanted, 6.0, 2, 12, 12},
        {"third line behind the start, beyond u", slanted, 6.0, 1, 0, -1},
        {"last band line: end cut rounded down", slanted, 6.0, 23, 17, 21},
        {"line ahead of the end: end cut and band edge", slanted, 6.0, 24, 17, 18},
        {"line behind the start beyond u stays empty", shallow, 6.0, 3, 0, -1},
    };
    for (const SlotCase& c : cases) {
        RasterCanvas canvas(100, 100, c.threadPixels);
        canvas.renderer().state.shading.flat = true;
        canvas.renderer().drawThickGeneral(c.segment.x0, c.segment.y0, c.segment.x1, c.segment.y1);
        EXPECT_EQ(canvas.renderer().direct.thick.spanB()[c.slot], c.low) << c.name;
        EXPECT_EQ(canvas.renderer().direct.thick.spanA()[c.slot], c.high) << c.name;
    }
    RasterCanvas canvas(100, 100, 6.0);
    canvas.renderer().state.shading.flat = true;
    canvas.renderer().drawThickGeneral(shallow.x0, shallow.y0, shallow.x1, shallow.y1);
    for (int y = 0; y < 100; ++y) {
        EXPECT_FALSE(canvas.covered(10, y)) << "column 10, row " << y;
    }
}

// Slots that no step writes stay empty; the fill visits k lines on either side.
TEST(ThickGeneral, SpareSlotsAroundTheBand)
{
    RasterCanvas canvas(100, 100, 1.0);  // r = 0.5, k = 2
    canvas.renderer().drawThickGeneral(10.3, 10.2, 20.6, 14.9);
    // Band lines 11 .. 20 in slots 2 .. 11 (count 9); the end disc reaches line 21.
    const int* spanA = canvas.renderer().direct.thick.spanA();
    const int* spanB = canvas.renderer().direct.thick.spanB();
    EXPECT_EQ(spanA[0], -1);
    EXPECT_EQ(spanB[0], 0);
    EXPECT_EQ(spanA[1], 10);
    EXPECT_EQ(spanB[1], 10);
    EXPECT_EQ(spanA[11], 15);
    EXPECT_EQ(spanB[11], 15);
    EXPECT_EQ(spanA[12], 15);
    EXPECT_EQ(spanB[12], 15);
    // The last slot the fill reads, count + 2k = 13, is empty too; the slots
    // beyond it are never read for this segment.
    EXPECT_EQ(spanA[13], -1);
    EXPECT_EQ(spanB[13], 0);
    EXPECT_TRUE(canvas.covered(21, 15));
    EXPECT_FALSE(canvas.covered(9, 10));
}

// A segment whose major extent lies between two lines still gets one band
// line and is completed by its ends.
TEST(ThickGeneral, SegmentBetweenTwoLines)
{
    const Segment s{3.2, 5.1, 3.8, 5.5};
    RasterCanvas canvas(12, 12, 4.0);
    canvas.renderer().drawThickGeneral(s.x0, s.y0, s.x1, s.y1);
    const int k = 3;
    // Line 4 covers rows 4 .. 7.
    EXPECT_EQ(canvas.renderer().direct.thick.spanB()[k], 4);
    EXPECT_EQ(canvas.renderer().direct.thick.spanA()[k], 7);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            if (distanceToSegment(x, y, s.x0, s.y0, s.x1, s.y1) <= 2.0L) {
                EXPECT_TRUE(canvas.covered(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST(ThickGeneral, SpanBuffersGrowAndAreReused)
{
    RasterCanvas canvas(20, 20, 3.0);
    BufferDraw3D& renderer = canvas.renderer();
    EXPECT_EQ(renderer.direct.thick.spanCapacity(), 40);
    renderer.drawThickGeneral(-50.0, 3.3, 60.25, 10.7);
    // ceil(max(110.25 + 4, 7.4 + 4) + 3 + 4)
    EXPECT_EQ(renderer.direct.thick.spanCapacity(), 122);
    const int* grown = renderer.direct.thick.spanA();
    EXPECT_TRUE(canvas.covered(10, 6));

    canvas.clear();
    renderer.drawThickGeneral(2.5, 2.5, 15.5, 9.0);
    EXPECT_EQ(renderer.direct.thick.spanCapacity(), 122);
    EXPECT_EQ(renderer.direct.thick.spanA(), grown);
    const auto mismatches = coverageMismatches(canvas, 2.5, 2.5, 15.5, 9.0, 1.5);
    EXPECT_TRUE(mismatches.empty()) << describe(mismatches);
}

// Horizontal and vertical segments keep round ends, whatever the flag.
TEST(ThickGeneral, FlagLeavesAxisSegmentsRound)
{
    for (const Segment& s : {Segment{20, 30, 60, 30}, Segment{40, 10, 40, 70}}) {
        RasterCanvas round(100, 100, 9.0);
        round.renderer().drawThickSegment(s.x0, s.y0, s.x1, s.y1);
        RasterCanvas flat(100, 100, 9.0);
        flat.renderer().state.shading.flat = true;
        flat.renderer().drawThickSegment(s.x0, s.y0, s.x1, s.y1);
        EXPECT_EQ(flat.coveredPixels(), round.coveredPixels());
    }
    EXPECT_NE(drawGeneral({20, 30, 60, 45}, 9.0, true), drawGeneral({20, 30, 60, 45}, 9.0, false));
}

// A tie of the extents goes to x: the spans then hold rows for columns.
TEST(ThickGeneral, FortyFiveDegreesWalksAlongX)
{
    RasterCanvas canvas(60, 60, 4.0);  // r = 2, k = 3
    canvas.renderer().drawThickGeneral(10, 30, 20, 40);
    // Slot k is column 10, the first band line: rows 28 .. 32.
    EXPECT_EQ(canvas.renderer().direct.thick.spanB()[3], 28);
    EXPECT_EQ(canvas.renderer().direct.thick.spanA()[3], 32);
}
