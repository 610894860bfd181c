#include "look/LinearLight.h"
#include "look/Look.h"
#include "platform/DrawBuffer.h"
#include "render3d/Draw3D.h"
#include "render3d/Draw3DParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

using namespace draw3d;

namespace {

std::array<int, 4> channels(_DRAWRGBAQUAD p)
{
    return {p.blue, p.green, p.red, p.alpha};
}

struct RendererDeleter {
    void operator()(Draw3D* renderer) const { Draw3D::Destroy(renderer); }
};

// Thick thread in two colours, a crossing and a round sequin, drawn at
// `scale` pixels a design unit into a 40 x 30 unit view, on `ground`.
DrawBuffer drawing(int scale, _DRAWRGBAQUAD ground, bool masked = false)
{
    DrawBuffer buffer(40 * scale, 30 * scale);
    buffer.fill(ground);
    _DRAW3DPARAM param;
    param.buffer = &buffer;
    param.xMin = 0.0;
    param.yMin = 0.0;
    param.xMax = 40.0;
    param.yMax = 30.0;
    param.threadWidth = 3.0;
    param.maxThreadPixels = 1000;
    std::unique_ptr<Draw3D, RendererDeleter> renderer(Draw3D::Build(&param));
    if (masked) {
        renderer->setMaskColor(0x3070D0UL);
        renderer->setMaskMode(true);
    }
    renderer->setColor(0x2020C0UL);
    renderer->moveTo(5.0, 5.0);
    renderer->lineTo(35.0, 12.0);
    renderer->lineTo(8.0, 25.0);
    renderer->setColor(0xC0E0F0UL);
    renderer->moveTo(20.0, 3.0);
    renderer->lineTo(21.0, 27.0);
    renderer->drawCircle(30.0, 22.0, 5.0);
    return buffer;
}

constexpr _DRAWRGBAQUAD kTransparent = {0, 0, 0, 0};

DrawBuffer copyOf(const DrawBuffer& picture)
{
    DrawBuffer copy(picture.getWidth(), picture.getHeight());
    std::copy(picture.getPixels(), picture.getPixels() + picture.pixelCount(), copy.getPixels());
    return copy;
}

DrawBuffer block(std::vector<_DRAWRGBAQUAD> pixels, int side)
{
    DrawBuffer b(side, side);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        b.getPixels()[i] = pixels[i];
    }
    return b;
}

}  // namespace

TEST(LinearLight, EveryByteComesBackFromLinearLight)
{
    int previous = -1;
    for (int c = 0; c < 256; ++c) {
        const int linear = LinearLight::fromByte(static_cast<unsigned char>(c));
        EXPECT_GT(linear, previous) << c;
        EXPECT_EQ(LinearLight::toByte(static_cast<std::uint16_t>(linear)), c);
        previous = linear;
    }
    EXPECT_EQ(LinearLight::fromByte(0), 0);
    EXPECT_EQ(LinearLight::fromByte(255), 65535);
}

// Worked by hand from the sRGB curve: a quarter of white is linear 0.25,
// sRGB 0.537 (byte 137, not the 64 of averaging the bytes); half of white
// is 0.735 (188), a ninth 0.367 (94), three quarters 0.881 (225). Colour
// is weighted by alpha, alpha itself is averaged.
TEST(BlockAverage, AveragesInLinearLightWeightedByAlpha)
{
    const _DRAWRGBAQUAD white = {255, 255, 255, 255};
    const _DRAWRGBAQUAD black = {0, 0, 0, 255};
    const _DRAWRGBAQUAD red = {0, 0, 255, 255};
    const _DRAWRGBAQUAD transparentWhite = {255, 255, 255, 0};
    const struct {
        std::vector<_DRAWRGBAQUAD> pixels;
        int side;
        std::array<int, 4> expected;
    } cases[] = {
        {{white, black, black, black}, 2, {137, 137, 137, 255}},
        {{white, black, white, black}, 2, {188, 188, 188, 255}},
        {{red, white, white, white}, 2, {225, 225, 255, 255}},
        {{red, kTransparent, kTransparent, kTransparent}, 2, {0, 0, 255, 64}},
        {{red, transparentWhite, red, transparentWhite}, 2, {0, 0, 255, 128}},
        {{kTransparent, kTransparent, kTransparent, kTransparent}, 2, {0, 0, 0, 0}},
        {{white, black, black, black, black, black, black, black, black}, 3, {94, 94, 94, 255}},
    };
    for (const auto& c : cases) {
        const DrawBuffer average = averageBlocks(block(c.pixels, c.side), c.side);
        ASSERT_EQ(average.getWidth(), 1);
        EXPECT_EQ(channels(average.getPixels()[0]), c.expected);
    }
}

TEST(BlockAverage, BlocksOfOneColourKeepItExactly)
{
    const DrawBuffer picture = drawing(1, {255, 255, 255, 255});
    DrawBuffer large(picture.getWidth() * 3, picture.getHeight() * 3);
    for (int y = 0; y < large.getHeight(); ++y) {
        for (int x = 0; x < large.getWidth(); ++x) {
            large.getPixels()[y * large.getWidth() + x] = picture.getPixels()[(y / 3) * picture.getWidth() + x / 3];
        }
    }
    const DrawBuffer average = averageBlocks(large, 3);
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        ASSERT_EQ(channels(average.getPixels()[i]), channels(picture.getPixels()[i])) << i;
    }
}

// Without supersampling, shadow or fabric, the finished picture is the
// drawing made directly on the background.
TEST(Finish, ExactLookIsTheDrawingOnItsBackground)
{
    const DrawBuffer direct = drawing(4, {40, 200, 120, 255});
    Finish finish;
    finish.background = GColor(120, 200, 40);
    const DrawBuffer finished = finishPicture(drawing(4, kTransparent), finish);
    ASSERT_EQ(finished.pixelCount(), direct.pixelCount());
    for (std::size_t i = 0; i < direct.pixelCount(); ++i) {
        ASSERT_EQ(channels(finished.getPixels()[i]), channels(direct.getPixels()[i])) << i;
    }
}

// The shadow and the fabric go under the thread: every pixel the thread
// covers is its own bit for bit, with or without supersampling, on every
// ground; the shadow does darken the ground beside it.
TEST(Finish, ShadowAndFabricNeverTouchAThreadPixel)
{
    for (const int n : {1, 2, 3}) {
        const DrawBuffer layer = drawing(4 * n, kTransparent);
        const DrawBuffer thread = n > 1 ? averageBlocks(layer, n) : drawing(4, kTransparent);
        for (const Weave weave : {Weave::Linen, Weave::Twill, Weave::Felt}) {
            SCOPED_TRACE(std::to_string(n) + "x, weave " + std::to_string(static_cast<int>(weave)));
            Finish plain;
            plain.supersample = n;
            plain.fabric = Fabric{weave, defaultFabricColour(weave)};
            Finish shaded = plain;
            shaded.shadow = Shadow{};
            const DrawBuffer without = finishPicture(copyOf(layer), plain);
            const DrawBuffer with = finishPicture(copyOf(layer), shaded);
            int covered = 0;
            int darkened = 0;
            for (std::size_t i = 0; i < thread.pixelCount(); ++i) {
                const _DRAWRGBAQUAD t = thread.getPixels()[i];
                if (t.alpha == 255) {
                    ++covered;
                    ASSERT_EQ(channels(with.getPixels()[i]), channels(t)) << i;
                } else if (t.alpha == 0) {
                    darkened += with.getPixels()[i].green < without.getPixels()[i].green;
                    ASSERT_LE(with.getPixels()[i].green, without.getPixels()[i].green) << i;
                }
            }
            EXPECT_GT(covered, 500);
            EXPECT_GT(darkened, 200);
        }
    }
}

// On a transparent ground an edge pixel is the thread's colour, partly
// transparent: no darker rim from the transparent black around it. A
// single-coloured drawing (mask mode) shows it exactly.
TEST(Finish, TransparentPictureHasNoFringe)
{
    Finish finish;
    finish.background.reset();
    for (const int n : {2, 4}) {
        finish.supersample = n;
        const DrawBuffer finished = finishPicture(drawing(4 * n, kTransparent, true), finish);
        int partial = 0;
        for (std::size_t i = 0; i < finished.pixelCount(); ++i) {
            const _DRAWRGBAQUAD p = finished.getPixels()[i];
            if (p.alpha != 0) {
                ASSERT_EQ(channels(p), (std::array<int, 4>{0x30, 0x70, 0xD0, p.alpha})) << i;
                partial += p.alpha < 255;
            }
        }
        EXPECT_GT(partial, 100) << n;
    }
}

// A shadow on a transparent ground is black and partly transparent; the
// thread stays opaque.
TEST(Finish, ShadowOnTransparentGroundIsPartlyTransparent)
{
    Finish finish;
    finish.background.reset();
    finish.shadow = Shadow{};
    const DrawBuffer layer = drawing(4, kTransparent);
    const DrawBuffer finished = finishPicture(copyOf(layer), finish);
    int shadowed = 0;
    for (std::size_t i = 0; i < finished.pixelCount(); ++i) {
        const _DRAWRGBAQUAD p = finished.getPixels()[i];
        if (layer.getPixels()[i].alpha == 255) {
            ASSERT_EQ(channels(p), channels(layer.getPixels()[i]));
        } else if (p.alpha != 0) {
            ++shadowed;
            ASSERT_EQ(channels(p), (std::array<int, 4>{0, 0, 0, p.alpha})) << i;
            ASSERT_LE(p.alpha, 90) << i;  // opacity 0.35 at most
        }
    }
    EXPECT_GT(shadowed, 200);
}

// Each weave keeps to its colour on average, varies across the tile, and
// comes out the same every time.
TEST(Fabric, WeavesAreDeterministicAndKeepTheirColour)
{
    for (const Weave weave : {Weave::Linen, Weave::Twill, Weave::Felt}) {
        const Fabric fabric{weave, GColor(60, 120, 200)};
        const DrawBuffer tile = fabricTile(fabric);
        const DrawBuffer again = fabricTile(fabric);
        ASSERT_GT(tile.getWidth(), 8);
        ASSERT_EQ(tile.getWidth(), tile.getHeight());
        double blue = 0.0;
        int lowest = 255;
        int highest = 0;
        for (std::size_t i = 0; i < tile.pixelCount(); ++i) {
            const _DRAWRGBAQUAD p = tile.getPixels()[i];
            ASSERT_EQ(channels(p), channels(again.getPixels()[i]));
            ASSERT_EQ(p.alpha, 255);
            blue += p.blue;
            lowest = std::min<int>(lowest, p.blue);
            highest = std::max<int>(highest, p.blue);
        }
        blue /= static_cast<double>(tile.pixelCount());
        EXPECT_NEAR(blue, 200.0, 12.0) << static_cast<int>(weave);
        EXPECT_GT(highest - lowest, 8) << static_cast<int>(weave);
    }
}
