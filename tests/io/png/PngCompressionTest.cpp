// The encoder's own choices, which the system encoder on Windows does not
// share: the colour type, the compressions and the strips deflated on
// several threads.
#include "io/png/PngWriter.h"
#include "support/CommandRunner.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRgb = 2;
constexpr int kRgba = 6;

// The colour type of the header chunk, which comes first.
int colourTypeOf(const std::vector<unsigned char>& png)
{
    return png.size() > 25 ? png[25] : -1;
}

// Thread-like strokes over a flat ground, with noise, so that every strip
// has both long matches and literals; tall enough for many strips.
DrawBuffer strokedPicture(int width, int height, bool opaque, unsigned seed)
{
    std::mt19937 random(seed);
    DrawBuffer picture(width, height);
    _DRAWRGBAQUAD* p = picture.getPixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto shade = static_cast<unsigned char>((x * 7 + y * 3) / 5 % 200 + random() % 8);
            const bool ground = (x + y) / 9 % 3 == 0;
            p[static_cast<std::size_t>(y) * width + x] =
                ground ? _DRAWRGBAQUAD{240, 240, 240, static_cast<unsigned char>(opaque ? 255 : 0)}
                       : _DRAWRGBAQUAD{shade, static_cast<unsigned char>(255 - shade), 90,
                                       static_cast<unsigned char>(opaque ? 255 : 128 + random() % 128)};
        }
    }
    return picture;
}

void expectSamePixels(const DrawBuffer& back, const DrawBuffer& picture, const char* what)
{
    ASSERT_EQ(back.getWidth(), picture.getWidth()) << what;
    ASSERT_EQ(back.getHeight(), picture.getHeight()) << what;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        const _DRAWRGBAQUAD a = back.getPixels()[i];
        const _DRAWRGBAQUAD e = picture.getPixels()[i];
        wrong += a.blue != e.blue || a.green != e.green || a.red != e.red || a.alpha != e.alpha;
    }
    EXPECT_EQ(wrong, 0u) << what;
}

TEST(PngCompression, EveryCompressionAndThreadCountDecodesToThePixelsAndThreadsChangeNoByte)
{
    ScratchFolder scratch;
    struct Case {
        int width;
        int height;
        bool opaque;
    };
    // One strip, many strips, rows longer than a strip, and a picture of one row.
    const Case cases[] = {{5, 3, true}, {300, 700, true}, {301, 500, false}, {70000 / 4, 9, false}, {1000, 1, true}};
    for (const PngCompression compression : {PngCompression::Fast, PngCompression::Default, PngCompression::Small}) {
        for (const Case& c : cases) {
            const DrawBuffer picture = strokedPicture(c.width, c.height, c.opaque, static_cast<unsigned>(c.width));
            std::vector<unsigned char> oneThread;
            for (const int threads : {1, 2, 8}) {
                const std::vector<unsigned char> bytes =
                    encodePng(picture, PixelsPerMetre{3937, 3937}, PngOptions{compression, threads});
                const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + ", level " +
                                         std::to_string(static_cast<int>(compression)) + ", " +
                                         std::to_string(threads) + " threads";
                if (threads == 1) {
                    oneThread = bytes;
                    const std::string path = scratch.write("p.png", bytes);
                    expectSamePixels(readPngForTest(path), picture, what.c_str());
                    EXPECT_EQ(colourTypeOf(bytes), c.opaque ? kRgb : kRgba) << what;
                } else {
                    EXPECT_TRUE(bytes == oneThread) << what;
                }
            }
        }
    }
}

TEST(PngCompression, SmallerCompressionsGiveSmallerFiles)
{
    const DrawBuffer picture = strokedPicture(400, 400, true, 7);
    const std::size_t fast = encodePng(picture, std::nullopt, PngOptions{PngCompression::Fast, 1}).size();
    const std::size_t usual = encodePng(picture, std::nullopt, PngOptions{PngCompression::Default, 1}).size();
    const std::size_t small = encodePng(picture, std::nullopt, PngOptions{PngCompression::Small, 1}).size();
    EXPECT_LT(usual, fast);
    EXPECT_LE(small, usual);
}

}  // namespace
