/*
 * Builds one small design of running stitches, sequins and a thread change, and renders it once
 * for each shading path that shadingPaths() lists. Each result is compared with the same golden
 * picture, so the paths must agree with one another as well as with the stored image. The stitches
 * and the palette are built once, before the loop, while each path gets its own buffer and
 * renderer.
 */
#include "platform/DrawBuffer.h"
#include "platform/GColor.h"
#include "platform/ThreadPalette.h"
#include "platform/VGUIDWrapper.h"
#include "platform/VStitch.h"
#include "render3d/Draw3D.h"
#include "render3d/Draw3DParam.h"
#include "support/GoldenImage.h"
#include "support/ShadingPaths.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

VGUIDWrapper shape(const char* identifier)
{
    return VGUIDWrapper(std::string_view(identifier));
}

// A drop-sequin stitch; a radius, angle or shape left at 0 or empty is not given.
VStitch sequinAt(short x, short y, const VGUIDWrapper& sequinShape, unsigned short xRadius,
                 unsigned short yRadius, unsigned short angle)
{
    VStitch s(x, y, VStitch::DropSequin);
    s.setSequinShape(sequinShape);
    s.setSequinXRadius(xRadius);
    s.setSequinYRadius(yRadius);
    // An angle of 0 becomes NoAngle, so a caller that wants an angle to be given without a visible
    // turn passes 360, as the first teardrop does.
    s.setSequinAngle(angle == 0 ? VStitch::NoAngle : angle);
    return s;
}

}  // namespace

// A running stitch, then a sequin run of two rows, round sequins first (one
// with no shape, one naming the round shape), then every built-in shape and
// the eccentric teardrop at three angles, then a second thread after a colour
// change. Drawn through the interpreter and the renderer.
TEST(SequinRunPicture, RoundAndShapedSequinsMatchTheReviewedPicture)
{
    const VGUIDWrapper none;
    const VGUIDWrapper round = VGUIDWrapper::roundShape();
    const VGUIDWrapper hexagon = shape("e85b6953-f065-44ed-9dc9-9d0724a8ebd3");
    const VGUIDWrapper square = shape("02ff67b5-2577-4033-beba-69aba63b3536");
    const VGUIDWrapper star = shape("0d91be3c-d8ff-4cdc-834b-4f7f17402d22");
    const VGUIDWrapper heart = shape("14110998-acc3-47e6-951a-52558ceea68a");
    const VGUIDWrapper flower = shape("8a4949ae-730d-4a25-b898-1768edf48310");
    const VGUIDWrapper teardrop = shape("a4a65c5c-9995-4ab2-91a9-3590eb836c84");

    std::vector<VStitch> design;
    // Steps of 15 from 10 to 190 give 13 stitches, all at y = 15, above the sequin rows.
    for (short x = 10; x <= 190; x += 15) {
        design.emplace_back(x, 15);
    }
    VStitch runStart(15, 45, VStitch::Normal | VStitch::SequinStart);
    design.push_back(runStart);
    VStitch first = sequinAt(25, 45, none, 12, 12, 0);
    first.setSequinHoleRadius(2);
    first.setSequinIsProportionalResize(0);
    design.push_back(first);
    design.push_back(sequinAt(60, 45, round, 0, 0, 0));
    design.push_back(sequinAt(95, 45, hexagon, 0, 0, 0));
    design.push_back(sequinAt(130, 45, square, 10, 10, 0));
    design.push_back(sequinAt(170, 45, star, 13, 13, 0));
    design.push_back(sequinAt(25, 85, heart, 12, 12, 0));
    design.push_back(sequinAt(60, 85, flower, 0, 0, 0));
    design.push_back(sequinAt(95, 85, teardrop, 14, 8, 360));
    design.push_back(sequinAt(130, 85, teardrop, 0, 0, 90));
    design.push_back(sequinAt(170, 85, teardrop, 0, 0, 225));
    design.emplace_back(185, 100, VStitch::Normal | VStitch::SequinEnd);
    design.emplace_back(185, 115, VStitch::ColorChange, 1);
    // These stitches carry 1 as the colour change does, the index of the second palette entry.
    for (short x = 175; x >= 10; x -= 15) {
        design.emplace_back(x, 115, VStitch::Normal, 1);
    }
    // The pointers are taken only once the design is complete: a later emplace_back could move the
    // vector's storage and leave them dangling.
    std::vector<VStitch*> stitches;
    for (VStitch& s : design) {
        stitches.push_back(&s);
    }
    ThreadPalette palette = {GColor(40, 90, 170), GColor(200, 60, 50)};

    for (const ShadingPath& path : shadingPaths()) {
        SCOPED_TRACE(path.name);
        // Lives for one pass of the loop: it is constructed before the renderer is built and
        // destroyed after the comparison.
        const ShadingPathInUse use(path);
        DrawBuffer buffer(400, 260);
        buffer.fill({235, 235, 235, 255});
        _DRAW3DPARAM param;
        param.buffer = &buffer;
        // With the view starting at 0, 200 by 130 units on 400 by 260 pixels is two pixels per
        // unit on both axes, so the sequin at (60, 45) is centred on pixel (120, 90).
        param.xMax = 200.0;
        param.yMax = 130.0;
        param.threadWidth = 1.5;
        Draw3D* renderer = Draw3D::Build(&param);
        ASSERT_NE(renderer, nullptr);
        renderer->drawStitches(stitches.data(), static_cast<int>(stitches.size()), &palette, 0);
        Draw3D::Destroy(renderer);

        // An expectation rather than an assertion, so a mismatch on one path still lets the
        // remaining paths run.
        EXPECT_TRUE(matchesGolden(buffer, "sequin_run"));
    }
}
