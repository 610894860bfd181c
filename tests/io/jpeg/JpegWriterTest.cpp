/*
 * Encodes generated pictures as JPEG, decodes them again with libjpeg and compares size, colours
 * and density, then checks which input the encoder refuses. JPEG loses detail, so colours are held
 * to an average error rather than to equality.
 */
#include "io/jpeg/JpegWriter.h"

#include <cstdio>

#include <jpeglib.h>

#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// Blue rises with x and green with y while red stays at 120: a smooth picture that loses little,
// yet shows swapped channels or axes.
DrawBuffer opaquePicture(int width, int height)
{
    DrawBuffer picture(width, height);
    _DRAWRGBAQUAD* p = picture.getPixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            *p++ = _DRAWRGBAQUAD{static_cast<unsigned char>(x * 255 / width), static_cast<unsigned char>(y * 255 / height),
                                 120, 255};
        }
    }
    return picture;
}

struct Decoded {
    int width = 0;
    int height = 0;
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
    std::vector<unsigned char> bgr;
};

// Decoded with libjpeg's default error handler, which ends the test program
// on a bad file: the files come from the encoder under test.
Decoded decode(const std::vector<unsigned char>& bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be in place before the decompressor is created, since creating it
    // can already report an error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Reading the header sets a default output format, so this choice must come after it and
    // before decompression starts. It gives the byte order that the comparison with blue, green
    // and red expects.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    Decoded decoded{static_cast<int>(info.output_width), static_cast<int>(info.output_height), info.density_unit,
                    info.X_density, info.Y_density, {}};
    decoded.bgr.resize(static_cast<std::size_t>(decoded.width) * decoded.height * 3);
    while (info.output_scanline < info.output_height) {
        // libjpeg advances output_scanline by the rows it delivers, so the target row is worked
        // out afresh each time.
        JSAMPROW row = decoded.bgr.data() + static_cast<std::size_t>(info.output_scanline) * decoded.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

TEST(JpegWriter, AnOpaquePictureComesBackNearItsColours)
{
    ASSERT_TRUE(jpegAvailable());
    // 64 x 48 fills whole blocks of 8 and 16 pixels; 65 x 33 runs one pixel over in both
    // directions and needs padded edge blocks.
    for (const auto& [width, height, quality] :
         {std::tuple{1, 1, 90}, std::tuple{64, 48, 90}, std::tuple{65, 33, 50}, std::tuple{300, 200, 100}}) {
        const DrawBuffer picture = opaquePicture(width, height);
        const Decoded back = decode(encodeJpeg(picture, std::nullopt, quality));
        ASSERT_EQ(back.width, width);
        ASSERT_EQ(back.height, height);
        long long error = 0;
        for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
            const _DRAWRGBAQUAD& p = picture.getPixels()[i];
            error += std::abs(back.bgr[i * 3] - p.blue) + std::abs(back.bgr[i * 3 + 1] - p.green) +
                     std::abs(back.bgr[i * 3 + 2] - p.red);
        }
        // The sum covers three channels a pixel, so this is the mean difference of one channel
        // value.
        EXPECT_LT(static_cast<double>(error) / (static_cast<double>(picture.pixelCount()) * 3), 6.0)
            << width << " x " << height << " at " << quality;
        EXPECT_EQ(back.densityUnit, 0);
    }
}

TEST(JpegWriter, KnownUnitsGiveTheDensityInDotsPerCentimetre)
{
    // Pixels per metre are divided by 100 and rounded to the nearest: 42.49 gives 42 and 123.51
    // gives 124. Ten per metre would be 0.1, which rounds to 0.
    const Decoded back = decode(encodeJpeg(opaquePicture(8, 8), PixelsPerMetre{4249, 12351}));
    EXPECT_EQ(back.densityUnit, 2);
    EXPECT_EQ(back.xDensity, 42);
    EXPECT_EQ(back.yDensity, 124);
    // Densities the field cannot hold are left out.
    EXPECT_EQ(decode(encodeJpeg(opaquePicture(8, 8), PixelsPerMetre{10, 10})).densityUnit, 0);
}

TEST(JpegWriter, RefusesWhatJpegCannotHold)
{
    DrawBuffer seeThrough = opaquePicture(4, 4);
    // One pixel a single step short of opaque is enough for a refusal.
    seeThrough.getPixels()[5].alpha = 254;
    EXPECT_THROW(encodeJpeg(seeThrough, std::nullopt), std::runtime_error);
    EXPECT_THROW(encodeJpeg(DrawBuffer(0, 0), std::nullopt), std::runtime_error);
    // One pixel more than the 65500 libjpeg allows on a side.
    EXPECT_THROW(encodeJpeg(opaquePicture(65501, 1), std::nullopt), std::runtime_error);
    for (const int quality : {0, 101}) {
        EXPECT_THROW(encodeJpeg(opaquePicture(2, 2), std::nullopt, quality), std::runtime_error) << quality;
    }
}

}  // namespace
