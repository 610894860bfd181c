/*
 * Encodes generated pictures with encodeWebp and decodes them again with libwebp itself, so the
 * writer is checked against an independent reader. Without a quality the coding is lossless and
 * every byte must return; with one it is lossy, and only the alpha must be exact while colours may
 * drift within a bound. testPicture() supplies the pixels, and decode() and bytesOf() bring both
 * sides into the same byte order for comparison.
 */
#include "io/webp/WebpWriter.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// A picture with every kind of pixel a drawing has: opaque colours, a
// gradient, partly transparent edges, and colour under full transparency.
DrawBuffer testPicture(int width, int height)
{
    DrawBuffer picture(width, height);
    _DRAWRGBAQUAD* p = picture.getPixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto b = static_cast<unsigned char>(x * 255 / width);
            const auto g = static_cast<unsigned char>(y * 255 / height);
            // At width 64, columns 0 to 15 are transparent, 16 to 31 half transparent and the rest
            // opaque. A width of 1 has just an opaque pixel, as both bounds round down to 0.
            const auto alpha = static_cast<unsigned char>(x < width / 4 ? 0 : x < width / 2 ? 128 : 255);
            *p++ = _DRAWRGBAQUAD{b, g, static_cast<unsigned char>(200 - x % 7), alpha};
        }
    }
    return picture;
}

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgra;
};

Decoded decode(const std::vector<unsigned char>& bytes)
{
    Decoded decoded;
    std::uint8_t* pixels = WebPDecodeBGRA(bytes.data(), bytes.size(), &decoded.width, &decoded.height);
    // libwebp returns null for data it cannot decode; the exception then fails the running test.
    if (pixels == nullptr) {
        throw std::runtime_error("not a WebP file");
    }
    decoded.bgra.assign(pixels, pixels + static_cast<std::size_t>(decoded.width) * decoded.height * 4);
    // The decoder allocated the pixels, so they are copied first and then released with its own
    // function.
    WebPFree(pixels);
    return decoded;
}

bool hasChunk(const std::vector<unsigned char>& bytes, const std::string& name)
{
    // Looks for the four characters anywhere in the file. The blank in "VP8 " matters: without it
    // the name would also match VP8L.
    return std::search(bytes.begin(), bytes.end(), name.begin(), name.end()) != bytes.end();
}

std::vector<unsigned char> bytesOf(const DrawBuffer& picture)
{
    // The pixels lie in memory as blue, green, red, alpha, the order WebPDecodeBGRA writes.
    const auto* first = reinterpret_cast<const unsigned char*>(picture.getPixels());
    return std::vector<unsigned char>(first, first + picture.pixelCount() * 4);
}

TEST(WebpWriter, LosslessGivesBackEveryPixelRowZeroAtTheTop)
{
    ASSERT_TRUE(webpAvailable());
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{64, 48}, std::pair{257, 3}}) {
        const DrawBuffer picture = testPicture(width, height);
        const Decoded back = decode(encodeWebp(picture, std::nullopt));
        ASSERT_EQ(back.width, width);
        ASSERT_EQ(back.height, height);
        // Compares the colour under full transparency too, which libwebp may change unless told to
        // keep it. Green grows with y, so a picture turned upside down would differ.
        EXPECT_EQ(back.bgra, bytesOf(picture)) << width << " x " << height;
    }
}

TEST(WebpWriter, LossyKeepsTheAlphaAndComesNearTheColours)
{
    const DrawBuffer picture = testPicture(64, 48);
    const std::vector<unsigned char> lossless = encodeWebp(picture, std::nullopt);
    for (const int quality : {1, 50, 100}) {
        const std::vector<unsigned char> bytes = encodeWebp(picture, quality);
        const Decoded back = decode(bytes);
        ASSERT_EQ(back.width, 64);
        ASSERT_EQ(back.height, 48);
        const std::vector<unsigned char> original = bytesOf(picture);
        long long error = 0;
        for (std::size_t i = 0; i < original.size(); i += 4) {
            EXPECT_EQ(back.bgra[i + 3], original[i + 3]) << i / 4;
            // Only opaque pixels count towards the colour error. They fill the right half, 32 x 48
            // = 64 x 24 pixels of three channels, which is the divisor below.
            if (original[i + 3] == 255) {
                for (std::size_t c = 0; c < 3; ++c) {
                    error += std::abs(back.bgra[i + c] - original[i + c]);
                }
            }
        }
        // A mean error a channel of opaque pixels that any lossy coding of a gradient stays within.
        EXPECT_LT(static_cast<double>(error) / (64 * 24 * 3), 24.0) << quality;
    }
    // The lossy coding's chunk, and the lossless one's.
    EXPECT_TRUE(hasChunk(encodeWebp(picture, 50), "VP8 "));
    EXPECT_TRUE(hasChunk(lossless, "VP8L"));
}

TEST(WebpWriter, RefusesWhatWebpCannotHold)
{
    // WebP stores width and height in 14 bits, so 16383 is the largest side and 16384 is refused,
    // lossless or lossy.
    EXPECT_THROW(encodeWebp(DrawBuffer(0, 0), std::nullopt), std::runtime_error);
    EXPECT_THROW(encodeWebp(DrawBuffer(16384, 1), std::nullopt), std::runtime_error);
    EXPECT_THROW(encodeWebp(DrawBuffer(1, 16384), 80), std::runtime_error);
    EXPECT_NO_THROW(encodeWebp(DrawBuffer(16383, 1), std::nullopt));
    // Just outside the accepted range of 1 to 100; lossless is asked for by giving no quality, not
    // by 0 or 101.
    for (const int quality : {0, 101, -1}) {
        EXPECT_THROW(encodeWebp(DrawBuffer(2, 2), quality), std::runtime_error) << quality;
    }
}

}  // namespace
