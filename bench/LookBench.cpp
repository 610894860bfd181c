// Times the finishing steps of look/ against drawing the same picture
// directly: supersampling 2 times (drawn at twice the width and height, then
// averaged), the shadow and the fabric, each including the drawing it
// finishes, and prints each as a ratio to the direct drawing.
//
//   draw3d_look_bench [benchmark options]

#include "bench/BenchCases.h"
#include "look/Look.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace draw3d;

namespace {

constexpr _DRAWRGBAQUAD kWhite = {255, 255, 255, 255};
// Drawing over zeros leaves alpha 0 where no thread fell, so finishPicture can tell thread from
// bare ground.
constexpr _DRAWRGBAQUAD kTransparent = {0, 0, 0, 0};

// kSteps must stay last: it sizes the name table and bounds the loops in main. The names below
// follow the same order.
enum Step { Direct, Supersample2, Shadowed, Fabricked, kSteps };
const char* const kStepNames[kSteps] = {"direct", "supersample2", "shadow", "fabric"};

// The design is generated once, in the constructor, so its cost stays out of the timed draws.
struct LookCase {
    explicit LookCase(const BenchCase& c) : bench(c), design(generateDesign(c.recipe)) {}

    // One finished picture, as the command makes it.
    void draw(Step step)
    {
        // A copy, since doubling the stored setup would make the picture grow with every
        // iteration.
        PictureSetup setup = bench.setup;
        Finish finish;
        switch (step) {
        // The baseline returns here without going through finishPicture.
        case Direct: {
            DrawBuffer picture(setup.width, setup.height);
            picture.fill(kWhite);
            renderWithDraw3d(design, setup, picture);
            benchmark::DoNotOptimize(picture.getPixels());
            return;
        }
        // Case (b) is drawn at 2048 x 2048, four times the pixels, then averaged down to 1024 x
        // 1024.
        case Supersample2:
            setup.width *= 2;
            setup.height *= 2;
            finish.supersample = 2;
            break;
        case Shadowed:
            finish.shadow = Shadow{};
            break;
        case Fabricked:
            finish.fabric = Fabric{};
            break;
        case kSteps:
            return;
        }
        DrawBuffer drawing(setup.width, setup.height);
        drawing.fill(kTransparent);
        renderWithDraw3d(design, setup, drawing);
        // The drawing is moved in, so it must not be used after this call.
        const DrawBuffer picture = finishPicture(std::move(drawing), finish);
        benchmark::DoNotOptimize(picture.getPixels());
    }

    BenchCase bench;
    BenchDesign design;
};

// Keeps the time of every repetition for the closing table, while still printing the usual console
// report.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Repetitions also produce aggregate runs such as the mean; counting those would
            // distort the median taken here.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                // The accumulated time covers all iterations of a run: 0.5 s over 100 iterations
                // is stored as 0.005 s. The function name is the same for every repetition, so
                // they gather under one key.
                seconds[run.run_name.function_name].push_back(run.cpu_accumulated_time /
                                                              static_cast<double>(run.iterations));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Returns 0.0 for a name without runs, for instance one left out by a filter. Sorting works on
    // a copy, and an even number of times gives the upper of the middle two.
    double median(const std::string& name)
    {
        std::vector<double> times = seconds[name];
        if (times.empty()) {
            return 0.0;
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    std::map<std::string, std::vector<double>> seconds;
};

// Used both to register a benchmark and to look up its times, so the two names cannot drift apart.
std::string benchName(const LookCase& c, Step step)
{
    return std::string(kStepNames[step]) + "/" + c.bench.name;
}

}  // namespace

int main(int argc, char** argv)
{
    // By default three interleaved repetitions, reported by their median.
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=3";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // The defaults go right after the program name, ahead of the user's own options, so that a
    // later option of the same name overrides them. The strings are named variables because the
    // argument array points into them.
    arguments.insert(arguments.begin() + 1, {repetitions.data(), interleave.data()});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    // (b) 20,000 stitches on 1024 x 1024 and (c) the 256 x 256 thumbnail of 100,000.
    std::vector<std::unique_ptr<LookCase>> cases;
    for (const BenchCase& c : syntheticCases()) {
        if (c.name == "b" || c.name == "c") {
            cases.push_back(std::make_unique<LookCase>(c));
        }
    }
    for (const auto& c : cases) {
        for (int s = 0; s < kSteps; ++s) {
            const Step step = static_cast<Step>(s);
            // The benchmark keeps this plain pointer, so cases must live until the benchmarks have
            // run.
            LookCase* lookCase = c.get();
            benchmark::RegisterBenchmark(benchName(*c, step).c_str(),
                                         [lookCase, step](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 lookCase->draw(step);
                                             }
                                         })
                ->Unit(benchmark::kMillisecond);
        }
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nmedian processor time, and as a ratio to the direct drawing of the same picture size:\n");
    for (const auto& c : cases) {
        // Stays 0.0 when the direct drawing was filtered out; the ratio is then printed as 0.00.
        const double direct = reporter.median(benchName(*c, Direct));
        std::printf("(%s) %s\n", c->bench.name.c_str(), c->bench.description.c_str());
        for (int s = 0; s < kSteps; ++s) {
            const double t = reporter.median(benchName(*c, static_cast<Step>(s)));
            if (t > 0.0) {
                // Times are kept in seconds, hence the factor 1e3. A step of 12 ms against a
                // direct 8 ms prints 1.50.
                std::printf("  %-13s %8.2f ms  %5.2f\n", kStepNames[s], t * 1e3, direct > 0.0 ? t / direct : 0.0);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
