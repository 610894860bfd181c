/*
 * Tests that a drawing can be recoloured from recorded shade samples without drawing it again.
 * Each Drawing renders the same stitches, optionally storing one ShadeSample per pixel, and the
 * test turns the samples of one recording into many colours through Reshading. Each recoloured
 * pixel is compared with a drawing made directly in that colour.
 */
#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/Draw3D.h"
#include "shading/Reshading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace draw3d;

namespace {

// A small fill of rows with their ends turning, and a few stitches across
// it: long and short segments, joined and free ends, dots.
std::vector<VStitch> fill()
{
    // The column step changes with the row: 14 gives six stitches, 15 and 16 give five. Odd rows
    // run back from x = 72, so the thread goes to and fro.
    std::vector<VStitch> stitches;
    for (int row = 0; row < 12; ++row) {
        const short y = static_cast<short>(4 + row * 5);
        const bool forward = row % 2 == 0;
        for (int x = 0; x <= 70; x += 14 + row % 3) {
            stitches.emplace_back(static_cast<short>(forward ? 2 + x : 72 - x), y);
        }
    }
    // The repeated (60, 10) makes a segment of no length, which is the dot.
    for (const auto& p : {std::pair<short, short>{10, 60}, {60, 10}, {60, 10}, {30, 40}, {31, 68}}) {
        stitches.emplace_back(p.first, p.second);
    }
    return stitches;
}

// Draws in its constructor, so a finished object already holds the picture. Without record, shades
// is empty and the renderer gets a null sample pointer.
struct Drawing {
    Drawing(unsigned long colour, bool flatWhenThin, double threadWidth, bool record)
        : buffer(80, 80), shades(record ? buffer.pixelCount() : 0, ShadeSample{})
    {
        std::vector<VStitch> stitches = fill();
        std::vector<VStitch*> pointers;
        for (VStitch& s : stitches) {
            pointers.push_back(&s);
        }
        _DRAW3DPARAM param;
        param.buffer = &buffer;
        param.xMin = 0.0;
        param.yMin = 0.0;
        param.xMax = 80.0;
        param.yMax = 80.0;
        param.threadWidth = threadWidth;
        param.flatWhenThin = flatWhenThin;
        Draw3DModes modes;
        modes.shadeSamples = record ? shades.data() : nullptr;
        const ThreadPalette palette(std::vector<GColor>{GColor(colour)});
        // An expectation, because the assertion macros return from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(drawStitchesInBands(&param, modes, pointers.data(), static_cast<int>(pointers.size()), palette, 1),
                  0);
    }
    // Must stay declared before shades, whose initializer asks the buffer for its pixel count.
    DrawBuffer buffer;
    std::vector<ShadeSample> shades;
};

// Packs a pixel into one number so that a single comparison covers all four channels. The casts
// come before the shifts because an alpha of 255 shifted by 24 would not fit a signed int.
unsigned long channelsOf(_DRAWRGBAQUAD p)
{
    return static_cast<unsigned long>(p.red) | static_cast<unsigned long>(p.green) << 8 |
           static_cast<unsigned long>(p.blue) << 16 | static_cast<unsigned long>(p.alpha) << 24;
}

}  // namespace

// A drawing recorded in one colour and shaded again in others has, pixel for
// pixel, the colours of the drawing made in each; recording changes no pixel.
// Colours across the shading's rules (dark, middle, light, near white, light
// yellow), round and flat thread.
TEST(Reshading, GivesThePixelsOfTheDrawingInTheNewColour)
{
    const unsigned long colours[] = {0x000000, 0x050505, 0x001a00, 0x2a1301, 0x003200, 0x6030c0, 0x808080,
                                     0x1020e0, 0xc03060, 0x96c8fa, 0xf0f0f0, 0x20ffff, 0xffffff};
    struct Thread {
        double width;
        bool flatWhenThin;
    };
    for (const Thread thread : {Thread{5.0, false}, Thread{2.0, true}, Thread{3.0, false}}) {
        // Two recording colours, since the samples must give the same result whichever colour they
        // were recorded in.
        for (const unsigned long recorded : {0x808080ul, 0x001a00ul}) {
            const Drawing record(recorded, thread.flatWhenThin, thread.width, true);
            const Drawing plain(recorded, thread.flatWhenThin, thread.width, false);
            ASSERT_EQ(0, std::memcmp(record.buffer.getPixels(), plain.buffer.getPixels(),
                                     record.buffer.pixelCount() * sizeof(_DRAWRGBAQUAD)));
            for (const unsigned long colour : colours) {
                SCOPED_TRACE(testing::Message() << "width " << thread.width << ", recorded in " << std::hex
                                                << recorded << ", shaded in " << colour);
                const Drawing drawn(colour, thread.flatWhenThin, thread.width, false);
                const GColor c(colour);
                const Reshading reshading(_DRAWRGBAQUAD{c.blue(), c.green(), c.red(), 255}, thread.flatWhenThin);
                // From here on this count hides the loop's Thread of the same name, so the width
                // and flatWhenThin are used above it.
                int thread = 0;
                for (std::size_t i = 0; i < drawn.buffer.pixelCount(); ++i) {
                    const _DRAWRGBAQUAD expected = drawn.buffer.getPixels()[i];
                    // A pixel the thread does not cover has no shade to compare; the recording
                    // must have left it uncovered too.
                    if (expected.alpha == 0) {
                        ASSERT_EQ(record.buffer.getPixels()[i].alpha, 0) << "pixel " << i;
                        continue;
                    }
                    ++thread;
                    ASSERT_EQ(channelsOf(reshading.colorOf(record.shades[i])), channelsOf(expected))
                        << "pixel " << i;
                }
                // Keeps the test from passing on an almost empty picture: more than 1500 of the
                // 6400 pixels must have been compared.
                EXPECT_GT(thread, 1500);
            }
        }
    }
}
