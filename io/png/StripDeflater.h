#pragma once

#include "io/png/PngWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace draw3d {

// The deflate encoders the PNG writer can use: zlib everywhere, libdeflate
// (about twice as fast, files about as large) where the build found it.
enum class DeflateEngine { Zlib, Libdeflate };

// libdeflate when the build has it, else zlib.
DeflateEngine defaultDeflateEngine();
// The engine asked for, or zlib when it is libdeflate and the build has none.
DeflateEngine availableEngine(DeflateEngine wanted);

// One thread's encoder of strips into raw deflate data that the next strip
// can follow: each strip is ended on a byte boundary, and the last one ends
// the stream. zlib starts each strip from the window of data before it;
// libdeflate has no such dictionary and starts afresh.
class StripDeflater {
public:
    class Engine;

    StripDeflater(DeflateEngine engine, int level);
    ~StripDeflater();
    StripDeflater(const StripDeflater&) = delete;
    StripDeflater& operator=(const StripDeflater&) = delete;

    bool usesWindow() const;
    // `out` is replaced by the strip's deflate data. Throws std::bad_alloc
    // or std::runtime_error.
    void deflate(const unsigned char* window, std::size_t windowLength, const unsigned char* input,
                 std::size_t length, bool last, std::vector<unsigned char>& out);

private:
    std::unique_ptr<Engine> engine_;
};

// The Adler-32 and the CRC-32 of the bytes, through the faster of the two libraries.
std::uint32_t adler32Of(const unsigned char* data, std::size_t length);
std::uint32_t crc32Of(const unsigned char* data, std::size_t length);

// The writer with a given encoder, for comparing the two.
std::vector<unsigned char> encodePngWith(const DrawBuffer& picture, std::optional<PixelsPerMetre> density,
                                         const PngOptions& options, DeflateEngine engine);
void encodePngWith(const DrawBuffer& picture, std::optional<PixelsPerMetre> density, const PngOptions& options,
                   DeflateEngine engine, const PngBytes& put);

}  // namespace draw3d
