// The design as it is sewn, 300 frames at 512 x 512, against one render of
// the whole design (targets: drawing every frame at most 3 times one full
// render; the whole animated WebP within 10 s, split into drawing and
// encoding):
//   - full render: renderDesign of the whole design, on one thread;
//   - frames: every frame drawn, each on from the one before (SewingFrames),
//     without encoding;
//   - fresh renders: a tenth of the frames drawn each from the start, for
//     what continuing saves;
//   - webp, apng: draw3d animate's file, its drawing and encoding seconds
//     as counters.
//
//   draw3d_animation_bench [--design FILE] [benchmark options]
// The design defaults to the 176,710-stitch VP3 sample of DRAW3D_SAMPLES.
#include "api/Animation.h"
#include "api/DesignLoading.h"
#include "api/Render.h"
#include "io/png/AnimatedPng.h"
#include "io/webp/AnimatedWebp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

constexpr int kFrames = 300;
constexpr int kSide = 512;

// Set in main before the benchmarks run. While it stays empty, loadedDesign() returns an empty
// optional and haveDesign() skips each benchmark.
std::string gDesignPath;

// Reads the file on the first call that finds a path and keeps the design for the whole run, so
// the benchmarks share one copy. Each of them reaches this through haveDesign() before its timed
// loop, which keeps reading and parsing out of the measurements.
std::optional<Design>& loadedDesign()
{
    static std::optional<Design> design;
    if (!design && !gDesignPath.empty()) {
        std::ifstream file(gDesignPath, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        design = readDesignBytes(bytes, gDesignPath).design;
    }
    return design;
}

RenderSettings settings()
{
    RenderSettings s;
    s.width = kSide;
    s.height = kSide;
    return s;
}

// Gives, for each frame, how many stitches are sewn by its end. The product is taken in long long
// before the division, so a large design cannot overflow int. With 176,710 stitches the first end
// is 589 and the last, i = 300, is exactly 176,710. A design of fewer than 300 stitches gets
// repeated ends: 100 stitches start 0, 0, 1.
std::vector<int> frameEnds(const Design& design)
{
    std::vector<int> ends;
    for (int i = 1; i <= kFrames; ++i) {
        ends.push_back(static_cast<int>(static_cast<long long>(design.stitches.size()) * i / kFrames));
    }
    return ends;
}

// SkipWithError only marks the run as failed and does not leave the benchmark function, so callers
// must return at once on false, before they dereference loadedDesign().
bool haveDesign(benchmark::State& state)
{
    if (!loadedDesign()) {
        state.SkipWithError("no design: give --design FILE or set DRAW3D_SAMPLES");
        return false;
    }
    return true;
}

void BM_FullRender(benchmark::State& state)
{
    if (!haveDesign(state)) {
        return;
    }
    Design& design = *loadedDesign();
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderDesign(design, settings()).pixels.getPixels());
    }
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllFrames(benchmark::State& state)
{
    if (!haveDesign(state)) {
        return;
    }
    Design& design = *loadedDesign();
    const std::vector<int> ends = frameEnds(design);
    for (auto _ : state) {
        // Built anew in each iteration, because the frames continue from one another and must
        // start from an unsewn design. Its construction is therefore part of the measured time.
        SewingFrames frames(design, settings());
        for (const int end : ends) {
            benchmark::DoNotOptimize(frames.pictureUntil(end).pixels.getPixels());
        }
    }
    state.counters["frames"] = kFrames;
}
BENCHMARK(BM_AllFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreshRendersTenth(benchmark::State& state)
{
    if (!haveDesign(state)) {
        return;
    }
    Design& design = *loadedDesign();
    const std::vector<int> ends = frameEnds(design);
    for (auto _ : state) {
        // Takes indices 9, 19, ... 299, which makes 30 frames spread evenly, the last being the
        // whole design. Ten times this result compares with BM_AllFrames.
        for (std::size_t i = 9; i < ends.size(); i += 10) {
            RenderSettings s = settings();
            s.untilStitch = ends[i];
            benchmark::DoNotOptimize(renderDesign(design, s).pixels.getPixels());
        }
    }
    state.counters["frames"] = kFrames / 10;
}
BENCHMARK(BM_FreshRendersTenth)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parameter is a plain function pointer, so a lambda passed here must capture nothing, and the
// caller names Writer because it cannot be deduced from a lambda. A factory is needed since each
// iteration finishes its writer and starts another.
template <typename Writer>
void animation(benchmark::State& state, Writer makeWriter())
{
    if (!haveDesign(state)) {
        return;
    }
    Design& design = *loadedDesign();
    SewingPace pace;
    pace.frames = kFrames;
    // The frames are planned once, outside the timed loop, so planning counts neither as drawing
    // nor as encoding.
    const std::vector<SewingFrame> frames = sewingFrames(design, pace);
    double drawing = 0.0;
    double encoding = 0.0;
    std::size_t bytes = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        SewingFrames sewing(design, settings());
        Writer writer = makeWriter();
        for (const SewingFrame& frame : frames) {
            const Clock::time_point start = Clock::now();
            const Picture picture = sewing.pictureUntil(frame.end);
            const Clock::time_point drawn = Clock::now();
            writer.addFrame(picture.pixels, frame.seconds);
            drawing += std::chrono::duration<double>(drawn - start).count();
            encoding += std::chrono::duration<double>(Clock::now() - drawn).count();
        }
        // Finishing the file counts as encoding. Setting up the renderer and the writer falls in
        // neither sum, only in the benchmark's own wall time.
        const Clock::time_point start = Clock::now();
        bytes = writer.finish().size();
        encoding += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The sums run over all iterations and kAvgIterations divides them: 6 s of drawing over two
    // iterations reports 3. The byte count is simply that of the last file.
    state.counters["draw_s"] = benchmark::Counter(drawing, benchmark::Counter::kAvgIterations);
    state.counters["encode_s"] = benchmark::Counter(encoding, benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_AnimateWebp(benchmark::State& state)
{
    animation<AnimatedWebpWriter>(state, [] { return AnimatedWebpWriter(kSide, kSide, 90.0f); });
}
BENCHMARK(BM_AnimateWebp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_AnimateApng(benchmark::State& state)
{
    animation<AnimatedPngWriter>(state, [] {
        return AnimatedPngWriter(kSide, kSide, false, std::nullopt, PngOptions{});
    });
}
BENCHMARK(BM_AnimateApng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

// Takes --design and its value out of the arguments before the benchmark library parses the rest;
// argv[0] stays first, as the library expects. The option wins over DRAW3D_SAMPLES, which is
// consulted only when no path was given.
int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--design") == 0 && i + 1 < argc) {
            gDesignPath = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (gDesignPath.empty()) {
        if (const char* samples = std::getenv("DRAW3D_SAMPLES")) {
            gDesignPath = std::string(samples) + "/vp3_pembroider_tsp-cmyk-v1.vp3";
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
