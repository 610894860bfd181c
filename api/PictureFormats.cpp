/*
 * Translates between words and picture formats, and hands a picture to its format's encoder. The
 * switches leave PNG to the code after them. One encodePicture returns the whole file; the other
 * streams a PNG and gets anything else from the first.
 */
#include "api/PictureFormats.h"

#include "io/jpeg/JpegWriter.h"
#include "io/webp/WebpWriter.h"

#include <stdexcept>

namespace draw3d {

std::optional<PictureFormat> pictureFormatNamed(const std::string& word)
{
    std::string lower = word;
    for (char& c : lower) {
        // Lowers ASCII letters alone, whatever the locale: 'P' is 80 - 65 + 97 = 112, 'p'.
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (lower == "png") {
        return PictureFormat::Png;
    }
    if (lower == "webp") {
        return PictureFormat::Webp;
    }
    if (lower == "jpeg" || lower == "jpg") {
        return PictureFormat::Jpeg;
    }
    return std::nullopt;
}

// Gives no dot, unlike extensionPart. pictureFormatNamed reads each of these words back as the
// same format.
const char* pictureExtension(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Webp:
        return "webp";
    case PictureFormat::Jpeg:
        return "jpg";
    case PictureFormat::Png:
        break;
    }
    return "png";
}

const char* pictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Webp:
        return "WebP";
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Png:
        break;
    }
    return "PNG";
}

bool pictureFormatAvailable(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Webp:
        return webpAvailable();
    case PictureFormat::Jpeg:
        return jpegAvailable();
    case PictureFormat::Png:
        break;
    }
    return true;
}

std::vector<unsigned char> encodePicture(const Picture& picture, const PictureEncoding& encoding)
{
    switch (encoding.format) {
    case PictureFormat::Webp:
        // The quality stays optional here because its absence means lossless; JPEG always needs a
        // number.
        return encodeWebp(picture.pixels, encoding.quality);
    case PictureFormat::Jpeg:
        return encodeJpeg(picture.pixels, picture.density, encoding.quality.value_or(kDefaultJpegQuality));
    case PictureFormat::Png:
        break;
    }
    if (encoding.quality) {
        throw std::runtime_error("a quality applies to WebP and JPEG, not to PNG");
    }
    return encodePng(picture.pixels, picture.density, encoding.png);
}

void encodePicture(const Picture& picture, const PictureEncoding& encoding, const PngBytes& put)
{
    // A PNG given a quality goes on to the other overload, which throws before `put` has received
    // a byte.
    if (encoding.format == PictureFormat::Png && !encoding.quality) {
        encodePng(picture.pixels, picture.density, encoding.png, put);
        return;
    }
    const std::vector<unsigned char> bytes = encodePicture(picture, encoding);
    // The bytes are a local vector's, so `put` must use or copy them before it returns.
    put(bytes.data(), bytes.size());
}

}  // namespace draw3d
