// The memory a design takes while it is read and drawn, against the size of
// its stitch records (44 bytes each): a DST of plain records and a stitch text
// with a sequin run are made in memory, read the way the command reads them
// and drawn to a small picture, and the peak heap of that, less the file's
// bytes and the picture, is reported per stitch and as a ratio to the records.
//
//     build/default/bench/draw3d_memory_bench [--benchmark_filter=...]

#include "api/DesignLoading.h"
#include "api/Render.h"
#include "bench/HeapPeak.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace draw3d;

namespace {

constexpr std::size_t kRecordBytes = sizeof(VStitch);

// A DST of `records` stitches zigzagging across a 20 mm square, then the end record.
std::vector<unsigned char> dstFile(std::size_t records)
{
    std::vector<unsigned char> bytes(512, ' ');
    bytes[0] = 'L';
    bytes[1] = 'A';
    bytes[2] = ':';
    bytes[511] = 0x1A;
    bytes.reserve(512 + 3 * (records + 1));
    for (std::size_t i = 0; i < records; ++i) {
        // Rows of 20 stitches 0.9 mm long, right and left by turns, each row
        // 0.1 mm above the last, 200 rows high before it goes down again: a fill.
        const bool right = (i / 20) % 2 == 0;
        const bool rowEnd = i % 20 == 19;
        const bool up = (i / 4000) % 2 == 0;
        bytes.push_back(static_cast<unsigned char>((right ? 0x04 : 0x08) | (rowEnd ? (up ? 0x80 : 0x40) : 0)));
        bytes.push_back(0x00);
        bytes.push_back(0x03);
    }
    bytes.push_back(0x00);
    bytes.push_back(0x00);
    bytes.push_back(0xF3);
    return bytes;
}

// Stitch text: a running stitch with a sequin dropped every tenth stitch.
std::vector<unsigned char> textFile(std::size_t lines)
{
    std::string text = "units=10\n0 0 seqstart\n";
    for (std::size_t i = 0; i < lines; ++i) {
        text += std::to_string(i % 200) + " " + std::to_string((i / 200) % 200);
        text += i % 10 == 9 ? " drop sx=8 sy=8\n" : "\n";
    }
    return std::vector<unsigned char>(text.begin(), text.end());
}

void measure(benchmark::State& state, const std::vector<unsigned char>& file, const char* path)
{
    RenderSettings settings;
    settings.width = 256;
    settings.height = 256;
    // The renderer's own picture, though its thread is thickened at this size.
    settings.supersample = 1;
    std::size_t stitches = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = HeapPeak::current();
        HeapPeak::resetPeak();
        {
            LoadedDesign loaded = readDesignBytes(file, path);
            stitches = loaded.design.stitches.size();
            const Picture picture = renderDesign(loaded.design, settings);
            benchmark::DoNotOptimize(picture.pixels.getPixels());
        }
        peak = HeapPeak::peak() - before;
    }
    const double pictureBytes = 256.0 * 256.0 * 4.0;
    const double beyond = static_cast<double>(peak) - static_cast<double>(file.size()) - pictureBytes;
    state.counters["stitches"] = static_cast<double>(stitches);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["bytes_per_stitch"] = beyond / static_cast<double>(stitches);
    state.counters["ratio_to_records"] = beyond / static_cast<double>(stitches * kRecordBytes);
}

void readAndDrawDst(benchmark::State& state)
{
    measure(state, dstFile(static_cast<std::size_t>(state.range(0))), "memory.dst");
}

void readAndDrawText(benchmark::State& state)
{
    measure(state, textFile(static_cast<std::size_t>(state.range(0))), "memory.txt");
}

// The device-context entry on a 2048 x 2048 picture: its peak heap in pictures.
void drawThroughTheDeviceContext(benchmark::State& state)
{
    Design design;
    for (int i = 0; i < 2000; ++i) {
        design.stitches.emplace_back(static_cast<short>(i % 2 == 0 ? 0 : 2000), static_cast<short>(i));
    }
    RenderSettings settings;
    settings.entry = Entry::DeviceContext;
    settings.width = 2048;
    settings.height = 2048;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = HeapPeak::current();
        HeapPeak::resetPeak();
        {
            const Picture picture = renderDesign(design, settings);
            benchmark::DoNotOptimize(picture.pixels.getPixels());
        }
        peak = HeapPeak::peak() - before;
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["pictures"] = static_cast<double>(peak) / (2048.0 * 2048.0 * 4.0);
}

BENCHMARK(drawThroughTheDeviceContext)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(readAndDrawDst)->Arg(1 << 20)->Arg(3 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(readAndDrawText)->Arg(1 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
