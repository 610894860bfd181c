// The PNG writer: any picture within the command's limits, any pixels, with or
// without a density, encodes to a PNG that libpng decodes back to the same
// size, the same density and the same bytes in every pixel.

#include "fuzz/FuzzInput.h"
#include "io/png/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

using namespace draw3d;

namespace {

// The fuzzer's pictures stay small enough to be quick; their sides still
// reach the longest a picture may have.
constexpr int kLongestSide = 65535;
// 2^18 is 262144 pixels, or 1 MiB of RGBA. The height is chosen to stay within it, and decode
// unpacks no picture that exceeds it.
constexpr std::size_t kMostPixels = std::size_t(1) << 18;

// What decode found in the file. The pixels stay empty unless the header describes a layout that
// decode unpacks, so the header fields are checked before the pixels are indexed.
struct Decoded {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool hasDensity = false;
    png_uint_32 densityX = 0;
    png_uint_32 densityY = 0;
    int densityUnit = 0;
    std::vector<png_byte> pixels;  // RGBA rows
};

// Borrows the bytes, which must outlive the decoding. The position never passes their size, so the
// subtraction in readFromMemory cannot wrap.
struct MemoryReader {
    const std::vector<unsigned char>* bytes;
    std::size_t position;
};

void readFromMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with what is left avoids a sum that could overflow: at position 90 of 100 bytes, a
    // request for 11 is more than the 10 left and fails. png_error does not return; it jumps back
    // to the setjmp in decode.
    if (length > source->bytes->size() - source->position) {
        png_error(png, "read past the end");
    }
    std::memcpy(data, source->bytes->data() + source->position, length);
    source->position += length;
}

// libpng reports errors by longjmp; the objects it could skip are all made
// by the caller.
bool decode(const std::vector<unsigned char>& bytes, Decoded& out, std::vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{&bytes, 0};
    // A libpng error below lands here with a nonzero value. png and info do not change after this
    // point, so they still hold what has to be freed.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, &interlace, nullptr, nullptr);
    out.hasDensity = png_get_pHYs(png, info, &out.densityX, &out.densityY, &out.densityUnit) != 0;
    // The filler turns RGB into four bytes a pixel with alpha 255, so both colour types fill rows
    // of width * 4 bytes.
    if (out.colourType == PNG_COLOR_TYPE_RGB) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // The buffer is laid out for 8-bit pixels of four channels. Another layout skips the pixels
    // yet still returns true, which leaves the header for the caller to judge.
    if (out.bitDepth == 8 && (out.colourType == PNG_COLOR_TYPE_RGBA || out.colourType == PNG_COLOR_TYPE_RGB) &&
        interlace == PNG_INTERLACE_NONE &&
        static_cast<std::size_t>(out.width) * out.height <= kMostPixels) {
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        rows.resize(out.height);
        for (png_uint_32 y = 0; y < out.height; ++y) {
            rows[y] = out.pixels.data() + static_cast<std::size_t>(y) * out.width * 4;
        }
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const int width = input.intIn(1, kLongestSide);
    // The width limits the height: 65535 wide leaves 262144 / 65535, so at most 4 rows, while a
    // width of 4 or less allows the full 65535.
    const int height = input.intIn(1, static_cast<int>(std::min<std::size_t>(kLongestSide, kMostPixels / width)));
    std::optional<PixelsPerMetre> density;
    if (input.flag()) {
        // Setting the lowest bit keeps both densities from being zero.
        density = PixelsPerMetre{input.raw<std::uint32_t>() | 1u, input.raw<std::uint32_t>() | 1u};
    }
    PngOptions options;
    options.compression = static_cast<PngCompression>(input.intIn(0, 2));
    options.threads = input.intIn(1, 4);
    // The pixels repeat the rest of the input, so that short inputs still
    // give pictures of every kind: flat, noisy, transparent.
    std::vector<std::uint8_t> pattern;
    while (!input.empty()) {
        pattern.push_back(input.byte());
    }
    DrawBuffer picture(width, height);
    _DRAWRGBAQUAD* pixels = picture.getPixels();
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        // Each pixel starts four bytes further on and wraps round: with 6 bytes, pixel 0 takes
        // bytes 0 to 3 and pixel 1 takes 4, 5, 0, 1. A pattern of 1, 2 or 4 bytes gives a flat
        // picture, and an empty one gives all zeros.
        const std::size_t at = pattern.empty() ? 0 : (i * 4) % pattern.size();
        auto next = [&](std::size_t k) -> std::uint8_t {
            return pattern.empty() ? 0 : pattern[(at + k) % pattern.size()];
        };
        pixels[i] = _DRAWRGBAQUAD{next(0), next(1), next(2), next(3)};
    }

    const std::vector<unsigned char> png = encodePng(picture, density, options);
    Decoded decoded;
    std::vector<png_bytep> rows;
    fuzzCheck(decode(png, decoded, rows), "libpng reads the PNG written");
    fuzzCheck(decoded.width == static_cast<png_uint_32>(width) && decoded.height == static_cast<png_uint_32>(height),
              "the PNG keeps the picture's size");
    bool opaque = true;
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        opaque = opaque && pixels[i].alpha == 255;
    }
    fuzzCheck(decoded.bitDepth == 8 && decoded.colourType == (opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA),
              "the PNG is 8-bit RGB when every pixel is opaque, RGBA otherwise");
    fuzzCheck(decoded.hasDensity == density.has_value(), "the PNG has a density when the picture has one");
    if (density) {
        fuzzCheck(decoded.densityX == density->x && decoded.densityY == density->y &&
                      decoded.densityUnit == PNG_RESOLUTION_METER,
                  "the PNG keeps the density, per metre");
    }
    // An opaque picture comes back as RGB, and the filler's 0xFF then matches its alpha of 255.
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        const png_byte* back = &decoded.pixels[i * 4];
        fuzzCheck(back[0] == pixels[i].red && back[1] == pixels[i].green && back[2] == pixels[i].blue &&
                      back[3] == pixels[i].alpha,
                  "every pixel decodes to its own bytes");
    }
    return 0;
}
