/*
 * Checks the calls that write rows, columns, single pixels and design points into the buffer.
 * Which pixels are written and what colour they get are tested apart: a table of calls runs in
 * mask mode and compares sets of positions, then a shaded row is compared with the reference
 * shade. The last test makes the same kinds of call on a renderer that was given no buffer.
 */
#include "support/ShadingReference.h"
#include "support/ShadingTestRenderer.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;  // column, row

// Pixels of the buffer that were written: every written pixel is opaque, the
// buffer starts fully transparent.
std::set<Pixel> writtenPixels(ShadingTestRenderer& renderer)
{
    std::set<Pixel> written;
    DrawBuffer& buffer = renderer.buffer();
    for (int y = 0; y < buffer.getHeight(); ++y) {
        for (int x = 0; x < buffer.getWidth(); ++x) {
            if (renderer.pixel(x, y).alpha != 0) {
                written.insert({x, y});
            }
        }
    }
    return written;
}

// Both ends are included, so rowRun(8, 9, 0) holds two pixels; x0 greater than x1 gives the empty
// set.
std::set<Pixel> rowRun(int x0, int x1, int y)
{
    std::set<Pixel> run;
    for (int x = x0; x <= x1; ++x) {
        run.insert({x, y});
    }
    return run;
}

// The same for a column, with y0 and y1 both included.
std::set<Pixel> columnRun(int x, int y0, int y1)
{
    std::set<Pixel> run;
    for (int y = y0; y <= y1; ++y) {
        run.insert({x, y});
    }
    return run;
}

// One call and the complete set of pixels it may write: a pixel too many fails the case just as a
// missing one does.
struct WriterCase {
    std::string name;
    std::function<void(BufferDraw3D&)> write;
    std::set<Pixel> expected;
};

// Ordered comparisons with this value are all false, so a clamp made of plain less-than tests
// would not catch it; the cases that use it expect no pixel at all.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// On a 10 x 10 buffer whose view starts at (100, 50) with two pixels per
// design unit; mask mode makes every written pixel the opaque mask colour.
TEST(PixelWriter, WritesExactlyThePixelsInsideTheBuffer)
{
    // The argument types choose the overload: whole numbers take the int one, decimals the double
    // one. The expected sets for doubles fit adding 0.5 and dropping the fraction towards zero:
    // −0.7 gives −0.2 and so 0, inside the buffer, while −1.6 gives −1.1 and so −1, outside. A
    // floor would put −0.7 at −1 instead. Design points are scaled first: (102.3, 51.1) is (2.3 ×
    // 2, 1.1 × 2) = (4.6, 2.2), which is pixel (5, 2).
    const std::vector<WriterCase> cases = {
        {"row clamped at the left", [](BufferDraw3D& r) { r.fillRow(-5, 3, 0); }, rowRun(0, 3, 0)},
        {"row clamped at the right", [](BufferDraw3D& r) { r.fillRow(8, 20, 0); }, rowRun(8, 9, 0)},
        {"row over the whole width", [](BufferDraw3D& r) { r.fillRow(INT_MIN, INT_MAX, 4); }, rowRun(0, 9, 4)},
        {"empty row", [](BufferDraw3D& r) { r.fillRow(4, 3, 0); }, {}},
        {"one-pixel row", [](BufferDraw3D& r) { r.fillRow(3, 3, 0); }, {{3, 0}}},
        {"row left of the buffer", [](BufferDraw3D& r) { r.fillRow(-9, -1, 2); }, {}},
        {"row right of the buffer", [](BufferDraw3D& r) { r.fillRow(10, 14, 2); }, {}},
        {"row above the buffer", [](BufferDraw3D& r) { r.fillRow(0, 9, -1); }, {}},
        {"row below the buffer", [](BufferDraw3D& r) { r.fillRow(0, 9, 10); }, {}},
        {"column outside at the right", [](BufferDraw3D& r) { r.fillColumn(10, 0, 5); }, {}},
        {"column outside at the left", [](BufferDraw3D& r) { r.fillColumn(-1, 0, 5); }, {}},
        {"column clamped at the top", [](BufferDraw3D& r) { r.fillColumn(2, -3, 1); }, columnRun(2, 0, 1)},
        {"column clamped at the bottom", [](BufferDraw3D& r) { r.fillColumn(2, 8, 40); }, columnRun(2, 8, 9)},
        {"empty column", [](BufferDraw3D& r) { r.fillColumn(2, 6, 5); }, {}},
        {"column above the buffer", [](BufferDraw3D& r) { r.fillColumn(2, -6, -1); }, {}},
        {"column below the buffer", [](BufferDraw3D& r) { r.fillColumn(2, 10, 12); }, {}},
        {"point rounds up from -0.7", [](BufferDraw3D& r) { r.plotPixel(-0.7, 0.2); }, {{0, 0}}},
        {"point at -1.6 is outside", [](BufferDraw3D& r) { r.plotPixel(-1.6, 0.2); }, {}},
        {"point rounds at one half", [](BufferDraw3D& r) { r.plotPixel(2.49, 2.5); }, {{2, 3}}},
        {"point at 9.5 is outside", [](BufferDraw3D& r) { r.plotPixel(9.5, 1.0); }, {}},
        {"row in doubles", [](BufferDraw3D& r) { r.fillRow(1.4, 3.5, 2.5); }, rowRun(1, 4, 3)},
        {"column in doubles", [](BufferDraw3D& r) { r.fillColumn(2.5, 0.49, 1.5); }, columnRun(3, 0, 2)},
        {"empty row in doubles", [](BufferDraw3D& r) { r.fillRow(3.6, 3.4, 1.0); }, {}},
        {"row in doubles ending at -0.6", [](BufferDraw3D& r) { r.fillRow(-8.0, -0.6, 1.0); }, {{0, 1}}},
        {"row in doubles beyond the int range", [](BufferDraw3D& r) { r.fillRow(-1e300, 1e300, 4.0); },
         rowRun(0, 9, 4)},
        {"column in doubles beyond the int range", [](BufferDraw3D& r) { r.fillColumn(7.0, -1e300, 1e300); },
         columnRun(7, 0, 9)},
        {"point beyond the int range", [](BufferDraw3D& r) { r.plotPixel(1e300, -1e300); }, {}},
        {"row at a position that is not a number", [](BufferDraw3D& r) { r.fillRow(kNaN, 5.0, 1.0); }, {}},
        {"column at a position that is not a number", [](BufferDraw3D& r) { r.fillColumn(1.0, 0.0, kNaN); }, {}},
        {"point at a position that is not a number", [](BufferDraw3D& r) { r.plotPixel(kNaN, 1.0); }, {}},
        {"design point at the view's corner", [](BufferDraw3D& r) { r.plotDesignPoint(100.0, 50.0); }, {{0, 0}}},
        {"design point scaled into the view", [](BufferDraw3D& r) { r.plotDesignPoint(102.3, 51.1); }, {{5, 2}}},
        {"design point left of the view", [](BufferDraw3D& r) { r.plotDesignPoint(99.0, 51.0); }, {}},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new renderer for each case, so that pixels written by one case cannot show up in the
        // next.
        ShadingTestRenderer renderer(viewOf(10, 10, 100.0, 50.0, 105.0, 55.0));
        renderer->setMaskMode(true);
        c.write(*renderer.operator->());
        EXPECT_EQ(writtenPixels(renderer), c.expected);
    }
}

// A row given in doubles is rounded before it is shaded: fillRow(1.4, 3.5, 2.5) covers columns 1
// to 4 of row 3, and each pixel must have the shade at its whole position, not at the position
// passed in.
TEST(PixelWriter, StoresTheShadeOfTheWholePixelPosition)
{
    RendererSetup setup;
    setup.threadWidth = 8.0;
    ShadingTestRenderer renderer(setup);
    // The segment starts at column 0 and runs along row 3, so the pixels written below lie on its
    // line and close to its start.
    renderer->setUpSegment(0.0, 3.0, 100.0, 3.0);
    // A grey shade of a bright segment: the pixel is (s, s, s).
    renderer->state.shading.colorHLS.lightness = 5;
    // Both lightness values are assigned after setUpSegment, so they replace whatever the set-up
    // stored there.
    renderer->state.shading.segmentHLS.lightness = 200;

    renderer->fillRow(1.4, 3.5, 2.5);
    for (int x = 1; x <= 4; ++x) {
        EXPECT_EQ(channels(renderer.pixel(x, 3)), channels(shadeAt(renderer->state.shading, x, 3.0))) << "column " << x;
    }
    // Near the start the shade changes from one position to the next, so the
    // stored pixel shows which position was shaded.
    EXPECT_NE(channels(renderer.pixel(1, 3)), channels(shadeAt(renderer->state.shading, 1.4, 2.5)));
}

// The buffer field of the parameters is left unset, and every call must still return normally, in
// its int and its double form.
TEST(PixelWriter, WritesNothingWithoutABuffer)
{
    _DRAW3DPARAM param;
    param.xMax = 10.0;
    param.yMax = 10.0;
    // The cast is unchecked and relies on Build returning a BufferDraw3D.
    auto* renderer = static_cast<BufferDraw3D*>(Draw3D::Build(&param));
    ASSERT_NE(renderer, nullptr);
    renderer->fillRow(0, 5, 0);
    renderer->fillColumn(0, 0, 5);
    renderer->fillRow(0.0, 5.0, 0.0);
    renderer->fillColumn(0.0, 0.0, 5.0);
    renderer->plotPixel(0.0, 0.0);
    renderer->plotDesignPoint(0.0, 0.0);
    // The size is that of the buffer, not of the view: it is 0 by 0 although the view is 10 by 10
    // units.
    EXPECT_EQ(renderer->width, 0);
    EXPECT_EQ(renderer->height, 0);
    Draw3D::Destroy(renderer);
}
