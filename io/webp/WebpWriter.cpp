/*
 * Encodes one picture as a WebP file in memory, lossy when a quality is given and lossless
 * otherwise. Size and quality are checked first, then the pixels are imported and the encoder
 * hands its output to a callback that appends it to a vector. A build without libwebp gets the
 * same two functions, so callers need no conditional code: one reports false and the other throws.
 */
#include "io/webp/WebpWriter.h"

#include <stdexcept>
#include <string>

#if defined(DRAW3D_WITH_WEBP)
#include <webp/encode.h>

#include <cstdint>
#include <cstring>
#endif

namespace draw3d {

#if defined(DRAW3D_WITH_WEBP)

namespace {

// The largest side the WebP format allows; each side is tested on its own.
constexpr int kLargestSide = 16383;

// The encoder's output, gathered in one vector.
int gather(const std::uint8_t* data, std::size_t size, const WebPPicture* picture)
{
    // `custom_ptr` carries the address of the vector in encodeWebp, since the C callback has no
    // other way to reach it.
    auto* bytes = static_cast<std::vector<unsigned char>*>(picture->custom_ptr);
    try {
        bytes->insert(bytes->end(), data, data + size);
        return 1;
    } catch (const std::bad_alloc&) {
        // An exception must not pass through the C library, so a failed allocation becomes 0,
        // which makes the encoder stop with a write error.
        return 0;
    }
}

// Frees the encoder's picture on every way out.
struct PictureHolder {
    WebPPicture picture;
    ~PictureHolder() { WebPPictureFree(&picture); }
};

}  // namespace

bool webpAvailable()
{
    return true;
}

std::vector<unsigned char> encodeWebp(const DrawBuffer& picture, std::optional<int> quality)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    if (width < 1 || height < 1) {
        throw std::runtime_error("an empty picture cannot be written as WebP");
    }
    if (width > kLargestSide || height > kLargestSide) {
        throw std::runtime_error("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels is too large for WebP (at most 16383 pixels a side)");
    }
    // Both ends are allowed; 0 and 101 throw. No quality at all is valid and means lossless.
    if (quality && (*quality < 1 || *quality > 100)) {
        throw std::runtime_error("a WebP quality is 1 to 100, not " + std::to_string(*quality));
    }
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        throw std::runtime_error("the WebP encoder is not the version this was built for");
    }
    if (quality) {
        config.quality = static_cast<float>(*quality);
    } else {
        config.lossless = 1;
        // Keep the colour under transparent pixels, so that the file decodes to the very pixels.
        config.exact = 1;
    }
    PictureHolder holder;
    if (!WebPPictureInit(&holder.picture)) {
        throw std::runtime_error("the WebP encoder is not the version this was built for");
    }
    WebPPicture& encoded = holder.picture;
    // Must be set before the import, which reads it: lossless keeps the ARGB pixels, while lossy
    // converts them to YUV.
    encoded.use_argb = config.lossless;
    encoded.width = width;
    encoded.height = height;
    // The buffer's pixels lie blue, green, red, alpha in memory.
    static_assert(sizeof(_DRAWRGBAQUAD) == 4, "four bytes a pixel");
    // The last argument is the bytes from one row to the next, so rows must follow each other
    // without padding: 100 pixels make 400 bytes.
    if (!WebPPictureImportBGRA(&encoded, reinterpret_cast<const std::uint8_t*>(picture.getPixels()), width * 4)) {
        throw std::runtime_error("out of memory while encoding the WebP picture");
    }
    std::vector<unsigned char> bytes;
    encoded.writer = gather;
    encoded.custom_ptr = &bytes;
    if (!WebPEncode(&config, &encoded)) {
        // A write error counts as lack of memory because `gather` fails for no other reason.
        throw std::runtime_error(encoded.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
                                         encoded.error_code == VP8_ENC_ERROR_BAD_WRITE
                                     ? "out of memory while encoding the WebP picture"
                                     : "the WebP encoder failed (error " + std::to_string(encoded.error_code) + ")");
    }
    return bytes;
}

#else

bool webpAvailable()
{
    return false;
}

std::vector<unsigned char> encodeWebp(const DrawBuffer&, std::optional<int>)
{
    throw std::runtime_error("this build of draw3d does not write WebP (it was built without libwebp)");
}

#endif

}  // namespace draw3d
