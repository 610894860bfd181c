/*
 * Moves test pictures between DrawBuffer and PNG files by calling JavaScript functions that use
 * pngjs. Reading takes two calls: decodePngFile parks the decoded picture in Module and gives its
 * size, then takeDecodedPng copies the pixels into memory the caller has allocated to fit. Writing
 * needs one call. JavaScript errors are caught and stored as text, which the C++ side fetches with
 * lastError and throws.
 */
#include "support/GoldenImage.h"

#include <emscripten.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

// Compiled to WebAssembly the tests run under Node, with no libpng for the
// target: pictures are decoded and encoded by the pngjs package the web tests
// install, reached from JavaScript with the host's files (NODERAWFS).
namespace {

// Decodes the file into Module.draw3dTestPng (always RGBA, 8 bits) and gives
// its size; 0 with the reason in Module.draw3dTestPngError on failure.
EM_JS(int, decodePngFile, (const char* modules, const char* path, int* width, int* height), {
    try {
        const PNG = require(UTF8ToString(modules) + '/pngjs').PNG;
        const png = PNG.sync.read(require('fs').readFileSync(UTF8ToString(path)));
        Module.draw3dTestPng = png;
        // The pointers arrive as byte addresses while HEAP32 is indexed in 4-byte units, so
        // address 1024 is element 256.
        HEAP32[width >> 2] = png.width;
        HEAP32[height >> 2] = png.height;
        return 1;
    } catch (error) {
        Module.draw3dTestPngError = String(error);
        return 0;
    }
});

// Call it once after a successful decodePngFile, with room for width * height * 4 bytes. It drops
// the parked picture, so a second call has nothing to copy.
EM_JS(void, takeDecodedPng, (unsigned char* rgba), {
    HEAPU8.set(Module.draw3dTestPng.data, rgba);
    Module.draw3dTestPng = null;
});

EM_JS(int, encodePngFile, (const char* modules, const char* path, const unsigned char* rgba, int width, int height), {
    try {
        const PNG = require(UTF8ToString(modules) + '/pngjs').PNG;
        const png = new PNG({ width: width, height: height });
        // subarray is only a view of the WebAssembly memory; set copies it into the picture. A 2
        // by 3 picture takes 2 * 3 * 4 = 24 bytes.
        png.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
        require('fs').writeFileSync(UTF8ToString(path), PNG.sync.write(png));
        return 1;
    } catch (error) {
        Module.draw3dTestPngError = String(error);
        return 0;
    }
});

EM_JS(void, copyPngError, (char* text, int capacity), {
    stringToUTF8(Module.draw3dTestPngError || "", text, capacity);
});

// Meaningful only right after a call that returned 0, since a later success does not clear the
// stored text. The text is cut to fit 512 bytes with its terminator.
std::string lastError()
{
    std::vector<char> text(512);
    copyPngError(text.data(), static_cast<int>(text.size()));
    return std::string(text.data());
}

}  // namespace

void writePngForTest(const DrawBuffer& picture, const std::string& path)
{
    if (picture.pixelCount() == 0) {
        throw std::runtime_error("cannot write an empty picture to " + path);
    }
    std::vector<unsigned char> rgba(picture.pixelCount() * 4);
    const _DRAWRGBAQUAD* pixels = picture.getPixels();
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        // pngjs expects red first, so the channels are placed by name instead of copying the
        // structs as they lie. Pixel 3 fills bytes 12 to 15.
        rgba[i * 4] = pixels[i].red;
        rgba[i * 4 + 1] = pixels[i].green;
        rgba[i * 4 + 2] = pixels[i].blue;
        rgba[i * 4 + 3] = pixels[i].alpha;
    }
    if (encodePngFile(DRAW3D_TEST_NODE_MODULES, path.c_str(), rgba.data(), picture.getWidth(), picture.getHeight()) == 0) {
        throw std::runtime_error("cannot write " + path + ": " + lastError());
    }
}

DrawBuffer readPngForTest(const std::string& path)
{
    int width = 0;
    int height = 0;
    if (decodePngFile(DRAW3D_TEST_NODE_MODULES, path.c_str(), &width, &height) == 0) {
        throw std::runtime_error("cannot read " + path + ": " + lastError());
    }
    DrawBuffer picture(width, height);
    std::vector<unsigned char> rgba(picture.pixelCount() * 4);
    takeDecodedPng(rgba.data());
    _DRAWRGBAQUAD* pixels = picture.getPixels();
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        // The struct is filled in the order blue, green, red, alpha, which undoes the order used
        // when writing.
        pixels[i] = _DRAWRGBAQUAD{rgba[i * 4 + 2], rgba[i * 4 + 1], rgba[i * 4], rgba[i * 4 + 3]};
    }
    return picture;
}
