// The realistic look's light against the realistic look without it
// (--light none), each the whole picture as the command makes it (drawing,
// samples, light, finish), and the ratio of the two.
//
//   draw3d_light_bench [benchmark options]

#include "api/Render.h"
#include "bench/BenchCases.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

struct LightCase {
    explicit LightCase(const BenchCase& c) : bench(c)
    {
        BenchDesign generated(generateDesign(c.recipe));
        design.stitches = generated.stitches;
        design.threads = generated.palette.threads();
        design.unitsPerMillimetre = 10.0;
    }

    void draw(bool lit)
    {
        RenderSettings settings;
        useRealisticLook(settings, LookChoices{});
        if (!lit) {
            settings.light.reset();
        }
        settings.param.threadWidth = bench.setup.threadWidth;
        settings.view = View{bench.setup.xMin, bench.setup.yMin, bench.setup.xMax, bench.setup.yMax};
        settings.width = bench.setup.width;
        settings.height = bench.setup.height;
        const Picture picture = renderDesign(design, settings);
        benchmark::DoNotOptimize(picture.pixels.getPixels());
    }

    BenchCase bench;
    Design design;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<std::unique_ptr<LightCase>> cases;
    for (const BenchCase& c : syntheticCases()) {
        if (c.name == "b" || c.name == "c") {
            cases.push_back(std::make_unique<LightCase>(c));
        }
    }
    for (const auto& c : cases) {
        // The threads' colours are worked out once, before the timing.
        c->draw(true);
        c->draw(false);
        for (const bool lit : {false, true}) {
            LightCase* held = c.get();
            benchmark::RegisterBenchmark((std::string(lit ? "lit/" : "unlit/") + c->bench.name).c_str(),
                                         [held, lit](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 held->draw(lit);
                                             }
                                         })
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
