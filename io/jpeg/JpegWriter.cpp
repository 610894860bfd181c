#include "io/jpeg/JpegWriter.h"

#include <stdexcept>
#include <string>

#if defined(DRAW3D_WITH_JPEG)
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#endif

namespace draw3d {

#if defined(DRAW3D_WITH_JPEG)

namespace {

constexpr int kLargestSide = 65500;

// libjpeg reports a failure by calling error_exit, which must not return:
// it jumps back to the encoder's call with the library's message.
struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void leave(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// A destination that writes into a vector, grown twice as large whenever it fills.
struct VectorDestination {
    jpeg_destination_mgr manager;
    std::vector<unsigned char>* bytes;
};

void startDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<VectorDestination*>(info->dest);
    destination->manager.next_output_byte = destination->bytes->data();
    destination->manager.free_in_buffer = destination->bytes->size();
}

boolean growDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<VectorDestination*>(info->dest);
    const std::size_t used = destination->bytes->size();
    bool grown = true;
    try {
        destination->bytes->resize(used * 2);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) {
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    }
    destination->manager.next_output_byte = destination->bytes->data() + used;
    destination->manager.free_in_buffer = destination->bytes->size() - used;
    return TRUE;
}

void endDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<VectorDestination*>(info->dest);
    destination->bytes->resize(destination->bytes->size() - destination->manager.free_in_buffer);
}

bool everyPixelOpaque(const DrawBuffer& picture)
{
    const _DRAWRGBAQUAD* pixels = picture.getPixels();
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        if (pixels[i].alpha != 255) {
            return false;
        }
    }
    return true;
}

// The encoder proper, with no C++ object that needs a destructor between the
// set-up of the jump and the end, so that a long jump out of libjpeg skips none.
bool compress(const DrawBuffer& picture, std::optional<PixelsPerMetre> density, int quality,
              std::vector<unsigned char>& bytes, char* message)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    VectorDestination destination;
    destination.bytes = &bytes;
    destination.manager.init_destination = startDestination;
    destination.manager.empty_output_buffer = growDestination;
    destination.manager.term_destination = endDestination;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_compress(&info);
    info.dest = &destination.manager;
    info.image_width = static_cast<JDIMENSION>(picture.getWidth());
    info.image_height = static_cast<JDIMENSION>(picture.getHeight());
    // The buffer's pixels lie blue, green, red, alpha in memory; the alpha is read as padding.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (quality >= 90) {
        // Thread edges are sharp: from 90 up, colour is kept at full resolution.
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    if (density) {
        // Dots per centimetre, rounded; a density too small or too large for the field is left out.
        const unsigned long x = (density->x + 50) / 100;
        const unsigned long y = (density->y + 50) / 100;
        if (x >= 1 && y >= 1 && x <= 65535 && y <= 65535) {
            info.density_unit = 2;
            info.X_density = static_cast<UINT16>(x);
            info.Y_density = static_cast<UINT16>(y);
        }
    }
    jpeg_start_compress(&info, TRUE);
    const auto* first = reinterpret_cast<const unsigned char*>(picture.getPixels());
    const std::size_t stride = static_cast<std::size_t>(picture.getWidth()) * 4;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(first + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool jpegAvailable()
{
    return true;
}

std::vector<unsigned char> encodeJpeg(const DrawBuffer& picture, std::optional<PixelsPerMetre> density, int quality)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    if (width < 1 || height < 1) {
        throw std::runtime_error("an empty picture cannot be written as JPEG");
    }
    if (width > kLargestSide || height > kLargestSide) {
        throw std::runtime_error("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels is too large for JPEG (at most 65500 pixels a side)");
    }
    if (quality < 1 || quality > 100) {
        throw std::runtime_error("a JPEG quality is 1 to 100, not " + std::to_string(quality));
    }
    if (!everyPixelOpaque(picture)) {
        throw std::runtime_error("JPEG has no transparency: the picture has pixels that are not opaque "
                                 "(give an opaque background, or write PNG or WebP)");
    }
    // About a tenth of the pixels' bytes to start with; grown as the encoder needs.
    std::vector<unsigned char> bytes(std::max<std::size_t>(picture.pixelCount() * 4 / 10, 4096));
    char message[JMSG_LENGTH_MAX] = {};
    if (!compress(picture, density, quality, bytes, message)) {
        throw std::runtime_error(std::string("the JPEG encoder failed: ") + message);
    }
    return bytes;
}

#else

bool jpegAvailable()
{
    return false;
}

std::vector<unsigned char> encodeJpeg(const DrawBuffer&, std::optional<PixelsPerMetre>, int)
{
    throw std::runtime_error("this build of draw3d does not write JPEG (it was built without libjpeg)");
}

#endif

}  // namespace draw3d
