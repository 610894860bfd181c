// Writing the picture of case (a), 100,000 stitches on 2048 x 2048 over a
// white ground, as PNG: draw3d's encoder at each compression and thread
// count against libpng at its default settings (RGBA, adaptive filters,
// level 6), as the command wrote its pictures before. The file's size is
// reported against the default-compressed one.
#include "bench/BenchCases.h"
#include "io/png/PngWriter.h"

#include <png.h>

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

// libpng passes the encoded file on in pieces; the io pointer is the vector given to
// png_set_write_fn.
void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would use its own, which takes the io pointer for a FILE*.
void flushNothing(png_structp) {}

// libpng with nothing chosen but the RGBA layout. Every object is made
// before setjmp, so the jump skips no destructor.
bool encodeWithLibpngDefaults(const DrawBuffer& picture, std::vector<unsigned char>& out, std::vector<png_byte>& row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 on the first pass. A libpng error in the calls below jumps back here with
    // another value, and out may then hold part of a file.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int width = picture.getWidth();
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(picture.getHeight()), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // row must already hold four bytes per pixel of the width; it is not resized here.
    for (int y = 0; y < picture.getHeight(); ++y) {
        const _DRAWRGBAQUAD* source = picture.getPixels() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // Channels are copied by name because _DRAWRGBAQUAD stores blue first, while the PNG
            // row needs red first.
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

const char* compressionName(PngCompression compression)
{
    switch (compression) {
    case PngCompression::Default:
        return "default";
    case PngCompression::Small:
        return "small";
    case PngCompression::Fast:
        // Leaves the switch for the return below, which also gives the function a value on every
        // path.
        break;
    }
    return "fast";
}

}  // namespace

int main(int argc, char** argv)
{
    // Relies on syntheticCases listing case (a) first.
    const BenchCase bench = syntheticCases().front();
    BenchDesign design(generateDesign(bench.recipe));
    DrawBuffer picture(bench.setup.width, bench.setup.height);
    picture.fill(_DRAWRGBAQUAD{255, 255, 255, 255});
    renderWithDraw3d(design, bench.setup, picture);

    // One row buffer, 2048 * 4 = 8192 bytes for this case, serves every libpng encoding, so its
    // allocation is not timed.
    std::vector<png_byte> row(static_cast<std::size_t>(picture.getWidth()) * 4);
    std::vector<unsigned char> reference;
    // This untimed encoding supplies the byte count that the other sizes are divided by.
    encodeWithLibpngDefaults(picture, reference, row);
    const double referenceBytes = static_cast<double>(reference.size());
    std::printf("case %s: %s; libpng at its defaults: %.0f bytes\n", bench.name.c_str(), bench.description.c_str(),
                referenceBytes);

    // Capturing by reference works because the benchmarks run before main returns.
    benchmark::RegisterBenchmark("png/libpng_defaults", [&](benchmark::State& state) {
        for (auto _ : state) {
            std::vector<unsigned char> out;
            // Reserving the known size keeps the vector's regrowth out of libpng's time.
            out.reserve(reference.size());
            encodeWithLibpngDefaults(picture, out, row);
            benchmark::DoNotOptimize(out.data());
        }
        state.counters["size"] = 1.0;
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const PngCompression compression : {PngCompression::Fast, PngCompression::Default, PngCompression::Small}) {
        for (const int threads : {1, 2, 4, 8}) {
            const std::string name =
                std::string("png/draw3d_") + compressionName(compression) + "/threads:" + std::to_string(threads);
            // compression and threads are captured by value, since these loop variables are gone
            // when the benchmarks run. Wall time is used because work on the encoder's other
            // threads would not show in the calling thread's processor time.
            benchmark::RegisterBenchmark(name.c_str(), [&, compression, threads](benchmark::State& state) {
                std::size_t bytes = 0;
                for (auto _ : state) {
                    bytes = encodePng(picture, std::nullopt, PngOptions{compression, threads}).size();
                    benchmark::DoNotOptimize(bytes);
                }
                // 3,000,000 bytes against a reference of 4,000,000 is reported as 0.75.
                state.counters["size"] = static_cast<double>(bytes) / referenceBytes;
            })->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    // The benchmarks are already registered, but options such as the filter still apply, since
    // they are consulted when the benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
