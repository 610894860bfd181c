/*
 * Writes tiny pictures as PNG files into a scratch folder and reads them back, once as pixels and
 * once as chunks. PNG is lossless, so each channel has to return exactly, and the physical size
 * may appear only when the units are known.
 */
#include "io/png/PngWriter.h"
#include "support/CommandRunner.h"
#include "support/GoldenImage.h"

#include "support/PngChunks.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

PngChunks physicalChunk(const std::string& path)
{
    return readPngChunks(readBytes(path));
}

// The two rows differ, so a picture turned upside down would show. The half transparent pixel has
// three unequal channels, which would not survive being multiplied by alpha: 10 would become about
// 5.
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
    // The loop below reads six pixels, so a wrong size has to end the test first.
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
    EXPECT_FALSE(physicalChunk(path).physical);
}

TEST(PngWriter, KnownUnitsGiveThePhysicalSize)
{
    ScratchFolder scratch;
    // Unequal values reveal exchanged axes.
    const std::string path = scratch.write("p.png", encodePng(smallPicture(), PixelsPerMetre{11811, 5906}));
    const PngChunks physical = physicalChunk(path);
    ASSERT_TRUE(physical.physical);
    EXPECT_EQ(physical.xPerMetre, 11811u);
    EXPECT_EQ(physical.yPerMetre, 5906u);
    EXPECT_EQ(physical.unit, 1);  // the metre
}

TEST(PngWriter, AnEmptyPictureIsRefused)
{
    EXPECT_THROW(encodePng(DrawBuffer(0, 0), std::nullopt), std::runtime_error);
}

}  // namespace
