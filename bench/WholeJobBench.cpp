// The whole job against cairo's drawing alone: case (a), 100,000 stitches
// on 2048 x 2048, case (c), its 256 x 256 thumbnail, and a small design of
// 1,000 stitches on 2048 x 2048, drawn by the library on 1 to 8 threads (a
// band of rows each), and through the draw3d command as stitch text to a
// PNG file, timed from start to finish (the fastest of five runs), with the
// largest resident set any run of the command reached. Wall time
// throughout: threads are what is measured.
//
//     draw3d_whole_job_bench [--command PATH]... [benchmark options]
//
// times the commands given (by default this build's) side by side, a run
// of each in turn, so that builds compare under the same load.
#include "bench/Baselines.h"
#include "bench/BenchCases.h"
#include "io/Design.h"
#include "io/formats/TextFormat.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

// The fastest of five runs of each command line, a run of each in turn;
// -1 for a line whose run failed.
std::vector<double> fastestRuns(const std::vector<std::string>& commandLines)
{
    std::vector<double> best(commandLines.size(), -1.0);
    std::vector<bool> failed(commandLines.size(), false);
    for (int attempt = 0; attempt < 5; ++attempt) {
        for (std::size_t i = 0; i < commandLines.size(); ++i) {
            if (failed[i]) {
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            const int status = std::system((commandLines[i] + " >/dev/null 2>&1").c_str());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (status != 0) {
                failed[i] = true;
                best[i] = -1.0;
                continue;
            }
            best[i] = best[i] < 0.0 || seconds < best[i] ? seconds : best[i];
        }
    }
    return best;
}

// The --command options, taken out of the arguments.
std::vector<std::string> takeCommands(int& argc, char** argv)
{
    std::vector<std::string> commands;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--command" && i + 1 < argc) {
            commands.push_back(argv[++i]);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return commands;
}

// The command's own largest resident set, as GNU time reports it (-1 when
// it is not installed). The children's figure from getrusage would not do:
// it counts the pages a child shares with this process before it execs.
double peakResidentMB(const std::string& commandLine, const std::filesystem::path& report)
{
    const char* const time = "/usr/bin/time";
    if (!std::filesystem::exists(time)) {
        return -1.0;
    }
    const std::string line =
        std::string(time) + " -f %M -o \"" + report.string() + "\" " + commandLine + " >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) {
        return -1.0;
    }
    double kilobytes = -1.0;
    std::ifstream(report) >> kilobytes;
    return kilobytes > 0.0 ? kilobytes / 1024.0 : -1.0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> commands = takeCommands(argc, argv);
    std::vector<BenchCase> cases = syntheticCases();
    // A small design on a large picture: most of the picture is the ground.
    cases.push_back({"small", "1,000 stitches, 2048 x 2048", {1000, cases[0].recipe.extent, 0.0, 5, {}},
                     cases[0].setup});
    struct Run {
        explicit Run(const BenchCase& benchCase) : bench(&benchCase), design(generateDesign(benchCase.recipe))
        {
            list = recordDrawList(design.stitches, design.palette, benchCase.setup);
        }
        const BenchCase* bench;
        BenchDesign design;
        DrawList list;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const std::size_t index : {std::size_t{0}, std::size_t{2}, cases.size() - 1}) {
        const BenchCase& bench = cases[index];
        runs.push_back(std::make_unique<Run>(bench));
    }
    for (const auto& run : runs) {
        const BenchCase& bench = *run->bench;
        for (const int threads : {1, 2, 4, 8}) {
            benchmark::RegisterBenchmark((bench.name + "/draw3d/threads:" + std::to_string(threads)).c_str(),
                                         [&run, threads](benchmark::State& state) {
                                             DrawBuffer picture(run->bench->setup.width, run->bench->setup.height);
                                             for (auto _ : state) {
                                                 renderInBands(run->design, run->bench->setup, picture, threads);
                                             }
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
#ifdef DRAW3D_BENCH_HAS_CAIRO
        benchmark::RegisterBenchmark((bench.name + "/cairo").c_str(),
                                     [&run](benchmark::State& state) {
                                         DrawBuffer picture(run->bench->setup.width, run->bench->setup.height);
                                         for (auto _ : state) {
                                             strokeBandsWithCairo(run->list, picture);
                                         }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#endif
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

#ifdef DRAW3D_BENCH_COMMAND
    if (commands.empty()) {
        commands.push_back(DRAW3D_BENCH_COMMAND);
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("draw3d_whole_job_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::printf("\nthe draw3d command, stitch text to PNG (wall time, fastest of five, the commands in turn):\n");
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::printf("  [%zu] %s\n", c, commands[c].c_str());
    }
    for (const auto& run : runs) {
        Design design;
        design.stitches = run->design.stitches;
        design.threads = run->design.palette.threads();
        const fs::path text = folder / (run->bench->name + ".txt");
        std::ofstream(text) << writeTextDesign(design);
        const std::string size = std::to_string(run->bench->setup.width) + "x" +
                                 std::to_string(run->bench->setup.height);
        for (const char* jobs : {"1", "8", ""}) {
            std::vector<std::string> lines;
            for (std::size_t c = 0; c < commands.size(); ++c) {
                lines.push_back("\"" + commands[c] + "\" render \"" + text.string() + "\" -o \"" +
                                (folder / ("out" + std::to_string(c) + ".png")).string() + "\" --size " + size +
                                " --thread-width 4" + (*jobs != '\0' ? std::string(" -j ") + jobs : ""));
            }
            const std::vector<double> best = fastestRuns(lines);
            for (std::size_t c = 0; c < commands.size(); ++c) {
                std::printf("  (%s) %s, -j %s, [%zu]: %.1f ms", run->bench->name.c_str(), size.c_str(),
                            *jobs != '\0' ? jobs : "(cores)", c, best[c] * 1e3);
                const double peak = peakResidentMB(lines[c], folder / "peak.txt");
                if (peak > 0.0) {
                    std::printf(", largest resident set %.1f MB", peak);
                }
                std::printf("\n");
            }
        }
        const double pictureMB = run->bench->setup.width * 4.0 * run->bench->setup.height / (1024.0 * 1024.0);
        std::printf("  (%s) the picture: %.1f MB\n", run->bench->name.c_str(), pictureMB);
    }
    fs::remove_all(folder);
#endif
    return 0;
}
