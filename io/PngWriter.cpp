/*
 * Encodes a DrawBuffer as a PNG in memory through libpng. encodePng checks the size and owns both
 * the output and the one-row buffer; encodeRows drives libpng, which hands finished bytes to
 * appendToVector. Failures inside libpng come back to encodeRows by longjmp, turn into false
 * there, and only then become a C++ exception, once libpng's structs are freed.
 */
#include "io/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the `out` vector that encodeRows registers with png_set_write_fn.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        // No C++ exception may cross libpng's frames; its own error path unwinds them.
        png_error(png, "out of memory");
    }
}

// Given a null flush function, libpng would fall back on its own, which treats the io pointer as a
// FILE*.
void flushNothing(png_structp) {}

// libpng reports errors by longjmp; every object this function owns is made
// before setjmp, so the jump skips no destructor.
bool encodeRows(const DrawBuffer& picture, std::optional<PixelsPerMetre> density, std::vector<unsigned char>& out,
                std::vector<png_byte>& row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // info is null if either creation failed; png_destroy_write_struct copes with a null png.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Zero on the direct call, nonzero when a libpng error jumps back here. png and info are not
    // changed after this point, so their values still hold after the jump.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Must precede png_write_info, which writes out the chunks set so far.
    if (density) {
        png_set_pHYs(png, info, density->x, density->y, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    const _DRAWRGBAQUAD* pixels = picture.getPixels();
    for (int y = 0; y < height; ++y) {
        // Widened before multiplying, so a large picture cannot overflow int.
        const _DRAWRGBAQUAD* source = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            png_byte* target = &row[static_cast<std::size_t>(x) * 4];
            target[0] = source[x].red;
            target[1] = source[x].green;
            target[2] = source[x].blue;
            target[3] = source[x].alpha;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<unsigned char> encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density)
{
    if (picture.getWidth() < 1 || picture.getHeight() < 1) {
        throw std::runtime_error("cannot write an empty picture");
    }
    std::vector<unsigned char> out;
    // Four bytes a pixel, reused for every row.
    std::vector<png_byte> row(static_cast<std::size_t>(picture.getWidth()) * 4);
    if (!encodeRows(picture, density, out, row)) {
        throw std::runtime_error("the PNG encoder failed");
    }
    return out;
}
