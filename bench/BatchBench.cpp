// A batch of thumbnails through the draw3d command's own code (cli/ over
// api/): 100 designs of 100,000 stitches each (the recipe of case (c), a seed
// each), as stitch text, rendered to 256 x 256 PNG files with -j 1, 2, 4 and
// 8, as `draw3d render FILES... -o FOLDER/ --size 256x256 -j N` runs them.
// Wall time; the summary gives each N's throughput against N times one job's.
//
//   draw3d_batch_bench [benchmark options]
#include "bench/SyntheticDesign.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "io/Design.h"
#include "io/formats/TextFormat.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

namespace fs = std::filesystem;

constexpr int kDesigns = 100;

// The batch's design files, written once.
std::vector<std::string> writeDesigns(const fs::path& folder)
{
    std::vector<std::string> paths;
    for (int i = 0; i < kDesigns; ++i) {
        DesignRecipe recipe;
        recipe.stitchCount = 100000;
        // Seeds run from 1000 to 1099, so the designs differ from one another yet are the same in
        // every run.
        recipe.seed = 1000 + static_cast<std::uint64_t>(i);
        const SyntheticDesign generated = generateDesign(recipe);
        Design design;
        design.stitches = generated.stitches;
        design.threads = generated.palette.threads();
        const fs::path path = folder / ("design" + std::to_string(i) + ".txt");
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before its path is handed on.
        std::ofstream(path) << writeTextDesign(design);
        paths.push_back(path.string());
    }
    return paths;
}

}  // namespace

// Writes the designs, registers one benchmark per job count, runs them, deletes the folder and
// prints the summary. The registered lambdas run only inside RunSpecifiedBenchmarks, so the folder
// and the map of times must last until that returns.
int main(int argc, char** argv)
{
    // The process id keeps benchmarks running at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("draw3d_batch_" + std::to_string(::getpid()));
    fs::create_directories(folder / "out");
    const std::vector<std::string> designs = writeDesigns(folder);
    std::vector<std::string> arguments{"render"};
    arguments.insert(arguments.end(), designs.begin(), designs.end());
    arguments.insert(arguments.end(), {"-o", (folder / "out").string() + "/", "--size", "256x256"});

    // The fastest batch of each job count, seconds.
    std::map<int, double> fastest;
    const std::vector<int> jobCounts{1, 2, 4, 8};
    for (const int jobs : jobCounts) {
        std::vector<std::string> line = arguments;
        line.insert(line.end(), {"-j", std::to_string(jobs)});
        // Parsed at registration, so the timing covers only runCommand. The lambda copies options
        // and jobs, which end with this loop pass, but refers to fastest, which the summary reads
        // later.
        const Options options = parseOptions(line);
        benchmark::RegisterBenchmark(("batch/jobs:" + std::to_string(jobs)).c_str(),
                                     [options, jobs, &fastest](benchmark::State& state) {
                                         for (auto _ : state) {
                                             const auto start = std::chrono::steady_clock::now();
                                             // A failed batch leaves before its time is recorded,
                                             // so it cannot appear as the fastest.
                                             if (runCommand(options) != 0) {
                                                 state.SkipWithError("the command failed");
                                                 return;
                                             }
                                             const double seconds = std::chrono::duration<double>(
                                                                        std::chrono::steady_clock::now() - start)
                                                                        .count();
                                             // The library may call this lambda several times with
                                             // different iteration counts. The map outlives those
                                             // calls, so the minimum is taken over every batch of
                                             // this job count.
                                             const auto known = fastest.find(jobs);
                                             fastest[jobs] = known == fastest.end() ? seconds
                                                                                    : std::min(known->second, seconds);
                                         }
                                         // kIsRate divides the total by the elapsed time, which
                                         // UseRealTime makes wall time: three batches in 6 s give
                                         // 300 / 6 = 50 designs/s.
                                         state.counters["designs/s"] = benchmark::Counter(
                                             static_cast<double>(kDesigns) * static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);

    // Every figure is relative to one job, so without that time, for instance when a filter left
    // it out, there is no summary. The check also means fastest[1] below finds an existing entry
    // and does not insert one during the loop.
    if (fastest.count(1) != 0) {
        std::printf("\n%d designs at 256 x 256 through the command (fastest batch of each, wall time):\n", kDesigns);
        for (const auto& [jobs, seconds] : fastest) {
            // If one job takes 8 s and four take 2.5 s, times is 3.20 and the share per job 3.20 /
            // 4 = 0.80, just on target.
            const double times = fastest[1] / seconds;
            std::printf("  -j %d: %7.0f ms, %6.1f designs/s, %5.2f x one job (%.2f x per job; target 0.80)\n", jobs,
                        seconds * 1e3, kDesigns / seconds, times, times / jobs);
        }
    }
    return 0;
}
