/*
 * Encodes a small picture, saves it in a scratch folder and reads it back in two ways:
 * readPngForTest decodes the pixels, while physicalChunk walks the raw file for the size chunk,
 * independently of the decoder. The tests cover the pixels, the chunk's presence with and without
 * a known resolution, and the refusal of an empty picture.
 */
#include "io/PngWriter.h"
#include "io/CommandRunner.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Physical {
    bool present;
    unsigned long x;
    unsigned long y;
    int unit;
};

unsigned long bigEndian(const unsigned char* bytes)
{
    return static_cast<unsigned long>(bytes[0]) << 24 | static_cast<unsigned long>(bytes[1]) << 16 |
           static_cast<unsigned long>(bytes[2]) << 8 | bytes[3];
}

// The pHYs chunk, found by walking the file's chunks.
Physical physicalChunk(const std::string& path)
{
    const std::vector<unsigned char> bytes = readBytes(path);
    Physical physical{false, 0, 0, 0};
    // Chunks start after the 8-byte signature.
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const unsigned long length = bigEndian(&bytes[at]);
        // The data is two 4-byte numbers and a unit byte. The last byte read is at + 16, so at +
        // 17 must lie within the file.
        if (std::memcmp(&bytes[at + 4], "pHYs", 4) == 0 && length == 9 && at + 17 <= bytes.size()) {
            physical = Physical{true, bigEndian(&bytes[at + 8]), bigEndian(&bytes[at + 12]), bytes[at + 16]};
        }
        // Length, type and checksum take 4 bytes each around the data. The header chunk of 13
        // bytes at 8 puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + static_cast<std::size_t>(length);
    }
    return physical;
}

// The two rows differ, so a picture written upside down would show. The half-transparent pixel
// must keep 10, 20, 30, which would fail if colours were stored multiplied by alpha.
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
    // The two values differ so that swapped axes would be noticed.
    const std::string path = scratch.write("p.png", encodePng(smallPicture(), PixelsPerMetre{11811, 5906}));
    const Physical physical = physicalChunk(path);
    ASSERT_TRUE(physical.present);
    EXPECT_EQ(physical.x, 11811u);
    EXPECT_EQ(physical.y, 5906u);
    EXPECT_EQ(physical.unit, 1);  // the metre
}

TEST(PngWriter, AnEmptyPictureIsRefused)
{
    EXPECT_THROW(encodePng(DrawBuffer(0, 0), std::nullopt), std::runtime_error);
}

}  // namespace
