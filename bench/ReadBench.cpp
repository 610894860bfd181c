// Reading a design file against drawing it: for each file given (or every
// design file of the folders DRAW3D_SAMPLES and DRAW3D_MORE_SAMPLES name), the
// time to read its bytes into a design and the time to draw that design to a
// 1024 x 1024 picture, and the one as a share of the other.
//
//     build/default/bench/draw3d_read_bench [FILE...] [benchmark options]

#include "api/DesignLoading.h"
#include "api/Render.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

// Weighs two costs for each design file against each other: turning its bytes in memory into a
// design, and drawing that design at a fixed size. main takes paths from the arguments or, failing
// those, from two folders, and registerFile turns each readable one into a read/ and a draw/
// benchmark. ShareReporter picks the times out of the results as they are printed and keeps them
// by file name, so the shares can be printed only once the run is over.
constexpr int kSide = 1024;

std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> designsIn(const char* variable)
{
    std::vector<std::string> paths;
    const char* folder = std::getenv(variable);
    if (folder == nullptr || *folder == '\0') {
        return paths;
    }
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string path = std::string(folder) + "/" + entry->d_name;
            // The test for a leading dot comes first, so that . and .. are never opened as files.
            if (entry->d_name[0] != '.' && findDesignFormat(fileBytes(path), path) != nullptr) {
                paths.push_back(path);
            }
        }
        ::closedir(dir);
    }
    // readdir gives entries in no set order; sorting registers the benchmarks in the same order
    // each time.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The console report, and then each file's reading time as a share of its drawing time.
class ShareReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Repetitions are reported before their aggregates, so with several of them the
            // median, stored last under the same key, replaces the single runs.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                const std::string name = run.benchmark_name();
                const std::size_t slash = name.find('/');
                // For read/a.dst/repeats:3 the slashes are at 4 and 10, which leaves a.dst.
                // Without a second slash the length comes out huge and substr stops at the end of
                // the name.
                const std::string file = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
                (name.compare(0, 5, "read/") == 0 ? reads_ : draws_)[file] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printShares() const
    {
        std::printf("\nreading as a share of drawing at %d x %d (CPU time)\n", kSide, kSide);
        for (const auto& [file, read] : reads_) {
            const auto draw = draws_.find(file);
            // A file whose drawing was filtered out of the run gets no line.
            if (draw != draws_.end() && draw->second > 0.0) {
                std::printf("  %-40s %10.3f ms read, %10.3f ms drawn: %5.2f%%\n", file.c_str(), read, draw->second,
                            100.0 * read / draw->second);
            }
        }
    }

private:
    std::map<std::string, double> reads_;
    std::map<std::string, double> draws_;
};

void registerFile(const std::string& path)
{
    const std::vector<unsigned char> bytes = fileBytes(path);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    try {
        // A trial read: a file that raises LoadError is reported and left out here, before any
        // benchmark of it exists.
        readDesignBytes(bytes, path);
    } catch (const LoadError& error) {
        std::fprintf(stderr, "draw3d_read_bench: %s\n", error.what());
        return;
    }
    // The closure runs after this function has returned, so it holds its own copies of the bytes
    // and the path.
    benchmark::RegisterBenchmark(("read/" + name).c_str(), [bytes, path](benchmark::State& state) {
        for (auto _ : state) {
            LoadedDesign loaded = readDesignBytes(bytes, path);
            benchmark::DoNotOptimize(loaded.design.stitches.data());
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("draw/" + name).c_str(), [bytes, path](benchmark::State& state) {
        // Read once, ahead of the loop, so that only drawing is timed.
        LoadedDesign loaded = readDesignBytes(bytes, path);
        RenderSettings settings;
        settings.width = kSide;
        settings.height = kSide;
        for (auto _ : state) {
            Picture picture = renderDesign(loaded.design, settings);
            benchmark::DoNotOptimize(picture.pixels.getPixels());
        }
    })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the options it knows; what is left is read as file paths.
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty()) {
        for (const char* variable : {"DRAW3D_SAMPLES", "DRAW3D_MORE_SAMPLES"}) {
            const std::vector<std::string> found = designsIn(variable);
            paths.insert(paths.end(), found.begin(), found.end());
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: draw3d_read_bench FILE... (or DRAW3D_SAMPLES naming a folder of designs)\n");
        return 2;
    }
    for (const std::string& path : paths) {
        registerFile(path);
    }
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printShares();
    benchmark::Shutdown();
    return 0;
}
