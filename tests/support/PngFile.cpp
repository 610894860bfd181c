/*
 * Writes and reads the test pictures as PNG files, writing through the project's own encoder and
 * reading through libpng. Reading goes in two steps under one PngReader: the header gives the
 * size, from which the caller makes the picture and the row buffer, and then the rows are filled
 * in. Both steps turn a libpng error into false, which readPngForTest turns into an exception.
 */
#include "support/GoldenImage.h"

#include "io/png/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <optional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace draw3d;

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const std::string& path, const char* mode)
{
    File file(std::fopen(path.c_str(), mode));
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    return file;
}

}  // namespace

void writePngForTest(const DrawBuffer& picture, const std::string& path)
{
    // Encoded as the command writes its pictures; throws for an empty one.
    const std::vector<unsigned char> bytes = encodePng(picture, std::nullopt);
    File file = openFile(path, "wb");
    // The flush belongs to the check, since closing the file drops its result and a full disk may
    // show only when the buffer is written out.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0) {
        throw std::runtime_error("cannot write " + path);
    }
}

namespace {

// libpng reports errors by longjmp: each step below owns no object of its
// own after its setjmp, so the jump skips no destructor. The caller owns the
// structs and destroys them.
bool readHeader(png_structp png, png_infop info, std::FILE* file, png_uint_32& width, png_uint_32& height)
{
    // An error in a libpng call below comes back here with a value other than 0.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_RGBA && type != PNG_COLOR_TYPE_RGB)) {
        return false;
    }
    if (type == PNG_COLOR_TYPE_RGB) {
        // RGB rows get a fourth byte of 255 after each pixel, so readRows finds four bytes per
        // pixel and opaque alpha for both colour types.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    return true;
}

// The row must hold four bytes for each pixel of the picture's width, as libpng writes it without
// knowing its size.
bool readRows(png_structp png, DrawBuffer& picture, std::vector<png_byte>& row)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    const int width = picture.getWidth();
    _DRAWRGBAQUAD* pixels = picture.getPixels();
    for (int y = 0; y < picture.getHeight(); ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < width; ++x) {
            const png_byte* in = &row[static_cast<std::size_t>(x) * 4];
            // The file has red, green, blue, alpha and the buffer starts with blue: bytes 10, 20,
            // 30, 255 become blue 30, green 20, red 10, alpha 255.
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                _DRAWRGBAQUAD{in[2], in[1], in[0], in[3]};
        }
    }
    // Reads on to the end of the file, so damage after the last row fails as well.
    png_read_end(png, nullptr);
    return true;
}

// The read structs, destroyed on every way out.
struct PngReader {
    // If the first struct cannot be made, info is null too, so callers need to check only info.
    PngReader()
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)),
          info(png != nullptr ? png_create_info_struct(png) : nullptr)
    {
    }
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    png_structp png;
    png_infop info;
};

}  // namespace

DrawBuffer readPngForTest(const std::string& path)
{
    File file = openFile(path, "rb");
    PngReader reader;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (reader.info == nullptr || !readHeader(reader.png, reader.info, file.get(), width, height)) {
        throw std::runtime_error("cannot read " + path + " as an 8-bit RGB or RGBA picture");
    }
    DrawBuffer picture(static_cast<int>(width), static_cast<int>(height));
    // Owned here and not in readRows, where a jump would pass over its destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
    if (!readRows(reader.png, picture, row)) {
        throw std::runtime_error("cannot read " + path);
    }
    return picture;
}
