// The command's picture through the C++ entry: draw3d::renderDesign with its
// default settings must give, pixel for pixel, what `draw3d render DESIGN`
// wrote with no options.
//
//     consumer_render DESIGN COMMAND.png
#include <draw3d/api/Render.h>
#include <draw3d/io/Design.h>

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

// Reads the design, picks its reader from the bytes and the name, and renders it in memory; then
// decodes the command's PNG into the same byte order and compares the two. Sizes are compared
// before pixels, and differing pixels are counted rather than stopping at the first. The exit
// status is 2 for wrong usage, 1 for a failure or a difference, and 0 for a match.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: consumer_render DESIGN COMMAND.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const draw3d::DesignFormat* format = draw3d::findDesignFormat(bytes, argv[1]);
    if (format == nullptr) {
        std::fprintf(stderr, "consumer_render: %s: no reader\n", argv[1]);
        return 1;
    }
    draw3d::Design design = format->read(bytes);
    const draw3d::Picture picture = draw3d::renderDesign(design);

    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[2])) {
        std::fprintf(stderr, "consumer_render: %s: %s\n", argv[2], image.message);
        return 1;
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which works out the bytes from it: four a pixel here.
    image.format = PNG_FORMAT_BGRA;  // the order of a _DRAWRGBAQUAD
    std::vector<unsigned char> expected(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, as the index below expects. No background
    // is needed because alpha is kept.
    if (!png_image_finish_read(&image, nullptr, expected.data(), 0, nullptr)) {
        std::fprintf(stderr, "consumer_render: %s: %s\n", argv[2], image.message);
        return 1;
    }
    const int width = picture.pixels.getWidth();
    const int height = picture.pixels.getHeight();
    // The loop below indexes the command's pixels by this picture's size, so unequal sizes must
    // end here.
    if (static_cast<png_uint_32>(width) != image.width || static_cast<png_uint_32>(height) != image.height) {
        std::fprintf(stderr, "consumer_render: %dx%d, the command's %ux%u\n", width, height,
                     static_cast<unsigned>(image.width), static_cast<unsigned>(image.height));
        return 1;
    }
    const _DRAWRGBAQUAD* pixels = picture.pixels.getPixels();
    int differing = 0;
    for (int i = 0; i < width * height; ++i) {
        // Pixel 5, for example, is bytes 20 to 23: blue, green, red, alpha.
        const unsigned char* want = &expected[static_cast<std::size_t>(i) * 4];
        const _DRAWRGBAQUAD& got = pixels[i];
        if (got.blue != want[0] || got.green != want[1] || got.red != want[2] || got.alpha != want[3]) {
            ++differing;
        }
    }
    if (differing != 0) {
        std::fprintf(stderr, "consumer_render: %d of %d pixels differ from the command's\n", differing,
                     width * height);
        return 1;
    }
    std::printf("%s: %dx%d, as the command draws it\n", argv[1], width, height);
    return 0;
}
