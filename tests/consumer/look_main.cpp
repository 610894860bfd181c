// The finish of a drawn picture, called from outside the shared library:
// each operation must be exported.
#include <draw3d/draw3d.h>
#include <draw3d/look/LinearLight.h>
#include <draw3d/look/Look.h>

#include <cstdio>
#include <utility>

// Draws one thread into a transparent buffer and finishes it with a shadow and felt behind. The
// buffer is 80x60 for a 40x30 area, two pixels a unit, and the supersample of 2 brings the picture
// back to 40x30.
int main()
{
    int failures = 0;
    const auto check = [&failures](bool condition, const char* what) {
        if (!condition) {
            std::fprintf(stderr, "consumer_look: %s\n", what);
            ++failures;
        }
    };
    DrawBuffer drawing(80, 60);
    drawing.fill({0, 0, 0, 0});
    _DRAW3DPARAM param;
    param.buffer = &drawing;
    param.xMin = 0;
    param.yMin = 0;
    param.xMax = 40;
    param.yMax = 30;
    Draw3D* renderer = Draw3D::Build(&param);
    renderer->setColor(0x3060C0UL);
    renderer->moveTo(5, 15);
    renderer->lineTo(35, 15);
    // The renderer draws through a pointer to the buffer, so it goes before the buffer is moved
    // from.
    Draw3D::Destroy(renderer);

    draw3d::Finish finish;
    finish.supersample = 2;
    finish.shadow = draw3d::Shadow{};
    finish.fabric = draw3d::Fabric{draw3d::Weave::Felt, draw3d::defaultFabricColour(draw3d::Weave::Felt)};
    const DrawBuffer picture = draw3d::finishPicture(std::move(drawing), finish);
    check(picture.getWidth() == 40 && picture.getHeight() == 30, "finishPicture");
    // Row 15, column 20 is index 620, halfway along the thread from (5, 15) to (35, 15). The
    // colour's low byte, 0xC0, is its red, so red must exceed blue.
    const _DRAWRGBAQUAD middle = picture.getPixels()[15 * 40 + 20];
    check(middle.alpha == 255 && middle.red > middle.blue, "the thread stays");
    check(draw3d::averageBlocks(picture, 2).getWidth() == 20, "averageBlocks");
    check(draw3d::shadowOpacity(picture, draw3d::Shadow{}).size() == 1200, "shadowOpacity");
    check(draw3d::fabricTile(draw3d::Fabric{}).getWidth() > 0, "fabricTile");
    check(draw3d::LinearLight::toByte(draw3d::LinearLight::fromByte(77)) == 77, "LinearLight");
    return failures == 0 ? 0 : 1;
}
