#include "io/PngWriter.h"
#include "io/CommandRunner.h"
#include "support/GoldenImage.h"

#include <png.h>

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

TEST(PngWriter, AnEmptyPictureIsRefused)
{
    EXPECT_THROW(encodePng(DrawBuffer(0, 0), std::nullopt), std::runtime_error);
}

}  // namespace
