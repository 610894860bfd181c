#include "io/PngWriter.h"
#include "io/CommandRunner.h"
#include "support/GoldenImage.h"

#include <png.h>

#include <random>

#include <gtest/gtest.h>

namespace {

struct Physical {
    bool present;
    png_uint_32 x;
    png_uint_32 y;
    int unit;
};

Physical physicalChunk(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Physical physical{false, 0, 0, 0};
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        physical.present = png_get_pHYs(png, info, &physical.x, &physical.y, &physical.unit) != 0;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return physical;
}

DrawBuffer smallPicture()
{
    DrawBuffer picture(3, 2);
    _DRAWRGBAQUAD* p = picture.getPixels();
    p[0] = _DRAWRGBAQUAD{255, 0, 0, 255};  // blue
    p[1] = _DRAWRGBAQUAD{0, 255, 0, 255};  // green
    p[2] = _DRAWRGBAQUAD{0, 0, 255, 255};  // red
    p[3] = _DRAWRGBAQUAD{0, 0, 0, 0};
    p[4] = _DRAWRGBAQUAD{10, 20, 30, 128};
    p[5] = _DRAWRGBAQUAD{255, 255, 255, 255};
    return picture;
}

TEST(PngWriter, WritesEveryPixelRowZeroAtTheTop)
{
    ScratchFolder scratch;
    const DrawBuffer picture = smallPicture();
    const std::string path = scratch.write("p.png", encodePng(picture, std::nullopt));
    const DrawBuffer back = readPngForTest(path);
    ASSERT_EQ(back.getWidth(), 3);
    ASSERT_EQ(back.getHeight(), 2);
    for (std::size_t i = 0; i < 6; ++i) {
        const _DRAWRGBAQUAD a = back.getPixels()[i];
        const _DRAWRGBAQUAD e = picture.getPixels()[i];
        EXPECT_EQ(a.blue, e.blue) << i;
        EXPECT_EQ(a.green, e.green) << i;
        EXPECT_EQ(a.red, e.red) << i;
        EXPECT_EQ(a.alpha, e.alpha) << i;
    }
    EXPECT_FALSE(physicalChunk(path).present);
}

TEST(PngWriter, KnownUnitsGiveThePhysicalSize)
{
    ScratchFolder scratch;
    const std::string path = scratch.write("p.png", encodePng(smallPicture(), PixelsPerMetre{11811, 5906}));
    const Physical physical = physicalChunk(path);
    ASSERT_TRUE(physical.present);
    EXPECT_EQ(physical.x, 11811u);
    EXPECT_EQ(physical.y, 5906u);
    EXPECT_EQ(physical.unit, PNG_RESOLUTION_METER);
}

int colourTypeOf(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    int type = -1;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        type = png_get_color_type(png, info);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return type;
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

TEST(PngWriter, EveryCompressionAndThreadCountDecodesToThePixelsAndThreadsChangeNoByte)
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
                    EXPECT_EQ(colourTypeOf(path), c.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA) << what;
                } else {
                    EXPECT_TRUE(bytes == oneThread) << what;
                }
            }
        }
    }
}

TEST(PngWriter, SmallerCompressionsGiveSmallerFiles)
{
    const DrawBuffer picture = strokedPicture(400, 400, true, 7);
    const std::size_t fast = encodePng(picture, std::nullopt, PngOptions{PngCompression::Fast, 1}).size();
    const std::size_t usual = encodePng(picture, std::nullopt, PngOptions{PngCompression::Default, 1}).size();
    const std::size_t small = encodePng(picture, std::nullopt, PngOptions{PngCompression::Small, 1}).size();
    EXPECT_LT(usual, fast);
    EXPECT_LE(small, usual);
}

TEST(PngWriter, AnEmptyPictureIsRefused)
{
    EXPECT_THROW(encodePng(DrawBuffer(0, 0), std::nullopt), std::runtime_error);
}

}  // namespace
