#include "support/ShadingReference.h"
#include "platform/GSequinShapeTable.h"
#include "platform/VGUIDWrapper.h"
#include "render3d/BufferDraw3D.h"
#include "support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

const VGUIDWrapper kHexagon(std::string_view("e85b6953-f065-44ed-9dc9-9d0724a8ebd3"));
const VGUIDWrapper kTeardrop(std::string_view("a4a65c5c-9995-4ab2-91a9-3590eb836c84"));
const VGUIDWrapper kUnknown(std::string_view("00000000-0000-4000-8000-00000000dead"));

// 80 x 60 pixels over the design area from (10, 20), two pixels per unit.
struct SequinCanvas : Canvas {
    SequinCanvas() : Canvas(80, 60, 10.0, 20.0, 2.0)
    {
        param.threadWidth = 1.0;
        build();
    }
};

bool samePicture(const DrawBuffer& a, const DrawBuffer& b)
{
    return std::memcmp(a.getPixels(), b.getPixels(), a.pixelCount() * sizeof(_DRAWRGBAQUAD)) == 0;
}

}  // namespace

// A handle that is empty, missing or names the round shape gives the round
// sequin of the x radius, pixel for pixel.
TEST(ShapedSequin, UnusableAndRoundHandlesFallBackToTheCircle)
{
    SequinCanvas circle;
    circle.renderer->drawCircle(30.0, 35.0, 8.0);
    ASSERT_FALSE(writtenPixels(circle.buffer).empty());

    VGUIDWrapper empty;
    VGUIDWrapper round = VGUIDWrapper::roundShape();
    for (VGUIDWrapper* handle : {&empty, &round, static_cast<VGUIDWrapper*>(nullptr)}) {
        SequinCanvas shaped;
        shaped.renderer->drawSequinShape(30.0, 35.0, 8.0, 3.0, 0, 2.0, handle, 45.0);
        EXPECT_TRUE(samePicture(shaped.buffer, circle.buffer)) << (handle ? handle->toString() : "null");
    }
}

TEST(ShapedSequin, UnknownHandleDrawsNothing)
{
    SequinCanvas canvas;
    VGUIDWrapper unknown = kUnknown;
    canvas.renderer->drawSequinShape(30.0, 35.0, 8.0, 8.0, 1, 2.0, &unknown, 0.0);
    EXPECT_TRUE(writtenPixels(canvas.buffer).empty());
}

// The outline and the hole are drawn as thread, within the fitted shape
// grown by half a thread, and neither is filled.
TEST(ShapedSequin, ShapeIsDrawnAsOutlinesAroundItsHole)
{
    SequinCanvas canvas;
    VGUIDWrapper hexagon = kHexagon;
    canvas.renderer->drawSequinShape(30.0, 35.0, 10.0, 10.0, 1, 2.0, &hexagon, 0.0);
    const PixelSet written = writtenPixels(canvas.buffer);
    ASSERT_FALSE(written.empty());
    // Centre (30, 35) is pixel (40, 30); the hexagon reaches 10 units, 20 pixels, out.
    const double reach = 20.0 + canvas.renderer->state.shading.threadPixels;
    bool holeRing = false;
    for (const auto& [x, y] : written) {
        const double d = std::hypot(x - 40.0, y - 30.0);
        EXPECT_LE(d, reach) << x << "," << y;
        holeRing = holeRing || std::fabs(d - 4.0) < 1.0;
    }
    EXPECT_TRUE(holeRing);
    EXPECT_FALSE(written.count({40, 30}));  // the middle of the hole
    EXPECT_FALSE(written.count({40, 20}));  // between the hole and the outline
}

TEST(ShapedSequin, OnlyEccentricShapesTurnWithTheAngle)
{
    const struct {
        VGUIDWrapper shape;
        bool turns;
    } cases[] = {{kHexagon, false}, {kTeardrop, true}};
    for (const auto& c : cases) {
        VGUIDWrapper shape = c.shape;
        SequinCanvas level;
        level.renderer->drawSequinShape(30.0, 35.0, 10.0, 6.0, 0, 2.0, &shape, 0.0);
        SequinCanvas turned;
        turned.renderer->drawSequinShape(30.0, 35.0, 10.0, 6.0, 0, 2.0, &shape, 90.0);
        EXPECT_EQ(!samePicture(level.buffer, turned.buffer), c.turns)
            << shape.toString();
    }
}

// A polygon of one point has no open edge: its closing edge is that point,
// brought to pixels as the pipeline does, (x − xMin) × xScale, (y − yMin) × yScale.
TEST(ShapedSequin, OnePointPolygonWritesItsPixel)
{
    SequinCanvas canvas;
    const double point[] = {15.0, 27.0};
    canvas.renderer->drawPolygon(point, 1);
    EXPECT_EQ(writtenPixels(canvas.buffer), (PixelSet{{10, 14}}));
}

TEST(ShapedSequin, PolylinesWithoutPointsAreSkipped)
{
    SequinCanvas alone;
    const double point[] = {15.0, 27.0};
    alone.renderer->drawPolygon(point, 1);
    const struct {
        std::vector<int> counts;
    } cases[] = {{{0, 1}}, {{1, 0}}, {{0, 1, 0}}, {{-3, 1}}, {{0}}};
    for (const auto& c : cases) {
        SequinCanvas canvas;
        canvas.renderer->drawPolygons(point, c.counts.data(), static_cast<int>(c.counts.size()));
        const bool drawsThePoint = c.counts.size() > 1;
        EXPECT_EQ(samePicture(canvas.buffer, alone.buffer), drawsThePoint) << c.counts.size();
        EXPECT_EQ(writtenPixels(canvas.buffer).empty(), !drawsThePoint) << c.counts.size();
    }
}

// With the open edge refused for its length, only the closing edge shows: a
// thin line between the same end points in pixels, shaded with the set-up
// the refused edge left behind.
TEST(ShapedSequin, ClosingEdgeIsAThinLineShadedWithTheLastOpenEdgesSetUp)
{
    SequinCanvas canvas;
    canvas.param.maxStitchLength = 3;  // 6 pixels at two pixels per unit
    BufferDraw3D& r = canvas.build();
    r.setColor(0x3080C0UL);
    const double points[] = {15.0, 27.0, 25.0, 27.0};  // pixels (10, 14) and (30, 14)
    r.drawPolygon(points, 2);
    EXPECT_EQ(r.state.shading.segmentLength, 20.0);
    EXPECT_EQ(r.state.shading.alongA, 20.0);
    PixelSet expected;
    for (int x = 10; x <= 30; ++x) {
        expected.insert({x, 14});
        EXPECT_TRUE(samePixel(canvas.at(x, 14), shadeAt(r.state.shading, x, 14))) << x;
    }
    EXPECT_EQ(writtenPixels(canvas.buffer), expected);
}
