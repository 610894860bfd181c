#pragma once

#include "api/Render.h"
#include "io/png/PngWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace draw3d {

// The picture files draw3d writes: PNG everywhere; WebP and JPEG, for the
// web, where the build found their libraries.
enum class PictureFormat { Png, Webp, Jpeg };

// The format a word names, in any case: png, webp, jpeg or jpg (an extension
// or the value of --format); nothing for any other word.
std::optional<PictureFormat> pictureFormatNamed(const std::string& word);

// The extension a picture of the format gets: "png", "webp" or "jpg".
const char* pictureExtension(PictureFormat format);

// The format's name in messages: "PNG", "WebP", "JPEG".
const char* pictureFormatName(PictureFormat format);

// Whether this build writes the format.
bool pictureFormatAvailable(PictureFormat format);

// How a picture is written. quality: for WebP, lossy at 1 to 100 (lossless
// without); for JPEG, 1 to 100 (90 without); not for PNG.
struct PictureEncoding {
    PictureFormat format = PictureFormat::Png;
    std::optional<int> quality;
    PngOptions png;
};

// The bytes of the picture's file. Throws std::runtime_error as the
// format's writer does (a JPEG of a picture that is not opaque, a format
// this build does not write).
std::vector<unsigned char> encodePicture(const Picture& picture, const PictureEncoding& encoding);
// The same handed to `put` a piece at a time, in order: a PNG as its strips
// are compressed (io/png/PngWriter.h), the other formats whole.
void encodePicture(const Picture& picture, const PictureEncoding& encoding, const PngBytes& put);

}  // namespace draw3d
