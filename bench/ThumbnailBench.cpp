// Thumbnails as file managers ask for them: whole `draw3d thumbnail -s 256`
// processes, started one after another as a thumbnailer runs them.
//   - large: the design given (default: the 176,710-stitch VP3 sample of
//     DRAW3D_SAMPLES), wall time of one process (target 60 ms);
//   - folder: 100 generated designs of 10,000 stitches (stitch text), every
//     process on one core (target 100 thumbnails a second), by wall time and
//     by the processes' own processor time.
//
//   draw3d_thumbnail_bench [--design FILE] [benchmark options]
#include "bench/SyntheticDesign.h"
#include "io/Design.h"
#include "io/formats/TextFormat.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace draw3d;

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFolderDesigns = 100;
constexpr int kFolderStitches = 10000;

// Runs the command to its end; true when it succeeded.
bool runThumbnail(const std::string& design, const std::string& output)
{
    std::vector<std::string> arguments{DRAW3D_BENCH_COMMAND, "thumbnail", "-s", "256", design, output};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The processor time of the processes waited for so far, user and system.
double childrenProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::vector<std::string> writeFolder(const fs::path& folder)
{
    std::vector<std::string> paths;
    for (int i = 0; i < kFolderDesigns; ++i) {
        DesignRecipe recipe;
        recipe.stitchCount = kFolderStitches;
        recipe.extent = 800;
        recipe.seed = 2000 + static_cast<std::uint64_t>(i);
        const SyntheticDesign generated = generateDesign(recipe);
        Design design;
        design.stitches = generated.stitches;
        design.threads = generated.palette.threads();
        const fs::path path = folder / ("design" + std::to_string(i) + ".txt");
        std::ofstream(path) << writeTextDesign(design);
        paths.push_back(path.string());
    }
    return paths;
}

// The design given with --design, taken out of the arguments; else the sample.
std::string largeDesign(int& argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--design") == 0) {
            const std::string design = argv[i + 1];
            for (int k = i; k + 2 <= argc; ++k) {
                argv[k] = argv[k + 2];
            }
            argc -= 2;
            return design;
        }
    }
    const char* samples = std::getenv("DRAW3D_SAMPLES");
    return samples != nullptr ? std::string(samples) + "/vp3_pembroider_tsp-cmyk-v1.vp3" : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string large = largeDesign(argc, argv);
    const fs::path folder = fs::temp_directory_path() / ("draw3d_thumbnail_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<std::string> designs = writeFolder(folder);
    const std::string output = (folder / "thumbnail.png").string();

    if (!large.empty() && fs::exists(large)) {
        benchmark::RegisterBenchmark("thumbnail/large", [&](benchmark::State& state) {
            for (auto _ : state) {
                if (!runThumbnail(large, output)) {
                    state.SkipWithError("the command failed");
                    return;
                }
            }
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    } else {
        std::fprintf(stderr, "no large design (give --design FILE or set DRAW3D_SAMPLES): thumbnail/large skipped\n");
    }
    benchmark::RegisterBenchmark("thumbnail/folder_one_core", [&](benchmark::State& state) {
        // The processes inherit the one core.
        cpu_set_t all;
        sched_getaffinity(0, sizeof all, &all);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
        const double processorBefore = childrenProcessorSeconds();
        for (auto _ : state) {
            for (const std::string& design : designs) {
                if (!runThumbnail(design, output)) {
                    state.SkipWithError("the command failed");
                    break;
                }
            }
        }
        const double processor = childrenProcessorSeconds() - processorBefore;
        sched_setaffinity(0, sizeof all, &all);
        const double thumbnails = static_cast<double>(kFolderDesigns) * static_cast<double>(state.iterations());
        state.counters["thumbnails/s"] = benchmark::Counter(thumbnails, benchmark::Counter::kIsRate);
        // What the core gave the processes: on a busy machine it runs others' work too.
        state.counters["thumbnails/processor_s"] = processor > 0.0 ? thumbnails / processor : 0.0;
    })->Unit(benchmark::kMillisecond)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
