// Times draw3d against what a user would draw instead (a flat fill of the
// same bands and, when built with cairo, cairo strokes), over the same
// stitches into the same buffer, and prints draw3d's time as a ratio to each.
//
//   draw3d_bench [--design FILE.dst] [--command-scaling [--command PATH]] [benchmark options]
//
// Case (e) renders the design file given, when one is; everything else is
// generated. --command-scaling also times the draw3d command on a catalogue
// of designs with -j 1 up to one job per core.

#include "bench/Baselines.h"
#include "bench/BenchCases.h"
#include "bench/HeapPeak.h"
#include "render3d/DrawingThreads.h"

#ifdef DRAW3D_BENCH_HAS_READERS
#include "io/Design.h"
#include "io/formats/TextFormat.h"
#include "io/threads/Palette.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace draw3d;

namespace {

// Draws the same designs with several methods into the same kind of buffer, times them with Google
// Benchmark and prints a table of ratios. Each case is a CaseRun, which is measured once for
// coverage, memory and checksum, and then registered as one benchmark per method; further
// benchmarks cover band threads, a catalogue shared over threads and round sequins.
// CollectingReporter files the times under the registered names, and printReport finds them again
// by building the same names. The closures refer to objects owned by main, which must therefore
// live until the run is over.
enum Method { Draw3d, Flat, Cairo, kMethods };
const char* const kMethodNames[kMethods] = {"draw3d", "flat", "cairo"};

// Cairo stays in the enum in either build, so loops over the methods ask this before they draw or
// register it.
bool haveCairo()
{
#ifdef DRAW3D_BENCH_HAS_CAIRO
    return true;
#else
    return false;
#endif
}

// One case with everything measured once, outside the timed loops.
struct CaseRun {
    // Members are initialised in the order they are declared, so bench is ready when picture takes
    // its size from it; benchCase has been moved from by then. The draw list is recorded here
    // once, so that the baselines are timed on filling or stroking bands and not on working them
    // out.
    CaseRun(BenchCase benchCase, std::unique_ptr<BenchDesign> benchDesign)
        : bench(std::move(benchCase)),
          design(std::move(benchDesign)),
          picture(bench.setup.width, bench.setup.height)
    {
        list = recordDrawList(design->stitches, design->palette, bench.setup);
    }

    // Draws over whatever the picture holds; a caller that counts pixels has to clear it first.
    void draw(Method method)
    {
        switch (method) {
        case Draw3d:
            renderWithDraw3d(*design, bench.setup, picture);
            break;
        case Flat:
            fillBandsFlat(list, picture);
            break;
        case Cairo:
#ifdef DRAW3D_BENCH_HAS_CAIRO
            strokeBandsWithCairo(list, picture);
#endif
            break;
        case kMethods:
            break;
        }
    }

    // Covered pixels of each method, and the peak memory and checksum of draw3d's picture.
    void measure()
    {
        for (int m = 0; m < kMethods; ++m) {
            // covered stays 0 for a method that is skipped, and ratio() turns that into 0 in the
            // report.
            if (m == Cairo && !haveCairo()) {
                continue;
            }
            // Cleared for each method, or the pixels of the one before would be counted again.
            picture.fill({0, 0, 0, 0});
            draw(static_cast<Method>(m));
            covered[m] = coveredPixels(picture);
        }
        // The loop ends on a baseline's picture, so draw3d draws once more for the checksum.
        picture.fill({0, 0, 0, 0});
        draw(Draw3d);
        checksum = pictureChecksum(picture);

        // A whole render as a caller makes one: the picture too.
        const std::size_t before = HeapPeak::current();
        // The peak starts again from what is held now. Taking that amount off afterwards leaves
        // only what this render added, without the designs and pictures already in memory.
        HeapPeak::resetPeak();
        {
            DrawBuffer fresh(bench.setup.width, bench.setup.height);
            renderWithDraw3d(*design, bench.setup, fresh);
        }
        peakBytes = HeapPeak::peak() - before;
    }

    // The unit of the report's "x picture" column: the picture made inside the measured block
    // counts as 1.00, and anything above that is the renderer's working memory.
    double pictureBytes() const { return static_cast<double>(picture.pixelCount() * sizeof(_DRAWRGBAQUAD)); }

    BenchCase bench;
    std::unique_ptr<BenchDesign> design;
    DrawList list;
    DrawBuffer picture;
    long covered[kMethods] = {};
    std::size_t peakBytes = 0;
    std::uint64_t checksum = 0;
};

// Collects the CPU time per iteration of every run while printing as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregates are passed over because median() works from the single repetitions; the
            // test of iterations keeps the division below from dividing by zero.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                const double iterations = static_cast<double>(run.iterations);
                // The accumulated time covers all iterations of a run: 0.5 s over 250 of them is
                // stored as 0.002 s. The key is the name as registered, without suffixes such as
                // /repeats:3, so that it matches benchmarkName().
                cpuSeconds[run.run_name.function_name].push_back(run.cpu_accumulated_time / iterations);
                realSeconds[run.run_name.function_name].push_back(run.real_accumulated_time / iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median over repetitions; 0 when the benchmark did not run.
    static double median(const std::map<std::string, std::vector<double>>& table, const std::string& name)
    {
        const auto found = table.find(name);
        if (found == table.end() || found->second.empty()) {
            return 0.0;
        }
        // nth_element reorders its input, so it works on a copy. For an even count the upper of
        // the two middle values is taken: of 1, 2, 3 and 4 it gives 3.
        std::vector<double> values = found->second;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }

    std::map<std::string, std::vector<double>> cpuSeconds;
    // Wall times, for work spread over several threads, where the CPU time of one thread would not
    // show the gain.
    std::map<std::string, std::vector<double>> realSeconds;
};

// Registration and report both build the name here; if they differed, the median would be 0 and
// the row would vanish.
std::string benchmarkName(const CaseRun& run, Method method)
{
    return run.bench.name + "/" + kMethodNames[method];
}

// Call after measure(): the covered count is copied into the closure now. The run itself is held
// by reference and must outlive the benchmarks.
void registerCase(CaseRun& run)
{
    for (int m = 0; m < kMethods; ++m) {
        if (m == Cairo && !haveCairo()) {
            continue;
        }
        const auto method = static_cast<Method>(m);
        const double stitches = static_cast<double>(run.design->stitches.size());
        const double covered = static_cast<double>(run.covered[m]);
        benchmark::RegisterBenchmark(benchmarkName(run, method).c_str(),
                                     [&run, method, stitches, covered](benchmark::State& state) {
                                         for (auto _ : state) {
                                             run.draw(method);
                                             // Makes the compiler treat the picture's memory as
                                             // read, so that the drawing can't be dropped as
                                             // unused.
                                             benchmark::ClobberMemory();
                                         }
                                         // The value is multiplied by the iterations, divided by
                                         // the time and then inverted: 20000 stitches over 100
                                         // iterations in 0.5 s are 4 million a second, or 2.5e-7 s
                                         // a stitch.
                                         const auto perItem = benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert;
                                         state.counters["s/stitch"] = benchmark::Counter(stitches, perItem);
                                         state.counters["s/px"] = benchmark::Counter(covered, perItem);
                                     })
            ->Unit(benchmark::kMillisecond);
    }
}

// Case (a) drawn in bands on threads started for each picture, and on one
// crew kept from picture to picture (with the drawing's pieces, as a job of
// the command keeps it): the time and the allocations a picture makes.
void registerKeptCrew(CaseRun& run)
{
    for (const bool kept : {false, true}) {
        for (const int threads : {1, 16}) {
            const std::string name = run.bench.name + "/bands/" + (kept ? "kept crew" : "crew a picture") +
                                     "/threads:" + std::to_string(threads);
            benchmark::RegisterBenchmark(name.c_str(), [&run, kept, threads](benchmark::State& state) {
                // Made before the loop, so that starting a kept crew is not timed. Without one, a
                // null pointer is passed for each picture.
                std::optional<DrawingThreads> crew;
                if (kept) {
                    crew.emplace(threads);
                }
                DrawBuffer picture(run.bench.setup.width, run.bench.setup.height);
                // The first picture on a kept crew makes its pieces.
                renderInBands(*run.design, run.bench.setup, picture, threads, crew ? &*crew : nullptr);

                // Read after the first picture, so that what it allocated is left out of the
                // count.
                const std::size_t before = HeapPeak::allocations();
                for (auto _ : state) {
                    renderInBands(*run.design, run.bench.setup, picture, threads, crew ? &*crew : nullptr);
                }
                // The average over the iterations: 300 allocations in 100 pictures show as 3.
                state.counters["allocations"] = benchmark::Counter(
                    static_cast<double>(HeapPeak::allocations() - before), benchmark::Counter::kAvgIterations);
            })->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
}

// Thumbnails of a catalogue of designs shared out over `jobs` threads, each
// with its own renderer and picture: how rendering scales with cores.
struct Catalogue {
    static constexpr int kDesigns = 48;
    static constexpr int kStitches = 20000;

    Catalogue()
    {
        for (int i = 0; i < kDesigns; ++i) {
            // The recipes differ only in their fourth number, which runs from 100 to 147.
            designs.push_back(std::make_unique<BenchDesign>(
                generateDesign({kStitches, 1024, 0.0, 100 + static_cast<std::uint64_t>(i), {}})));
        }
        // Borrows the setup of the second synthetic case, so there must be at least two, and
        // changes only its size.
        setup = syntheticCases()[1].setup;
        setup.width = setup.height = 512;
    }

    // Threads draw designs from a shared counter until it runs out, so a thread that gets quick
    // designs simply takes more of them. Every thread is joined before the return, because work
    // refers to the local counter.
    void render(int jobs)
    {
        std::atomic<int> next{0};
        const auto work = [&] {
            // One picture for each thread, used again for every design that thread draws.
            DrawBuffer picture(setup.width, setup.height);
            // next++ returns the old value atomically, so no design is drawn twice and none is
            // left out.
            for (int i = next++; i < kDesigns; i = next++) {
                renderWithDraw3d(*designs[static_cast<std::size_t>(i)], setup, picture);
            }
        };
        std::vector<std::thread> threads;
        // Starts at 1 because the calling thread works too: 4 jobs start 3 threads, and 1 job
        // starts none.
        for (int t = 1; t < jobs; ++t) {
            threads.emplace_back(work);
        }
        work();
        for (std::thread& thread : threads) {
            thread.join();
        }
    }

    std::vector<std::unique_ptr<BenchDesign>> designs;
    PictureSetup setup;
};

// Powers of two below the core count, then the count itself: 12 cores give 1, 2, 4, 8, 12 and 8
// cores give 1, 2, 4, 8. The list always begins with 1, which the speed-ups are measured against.
// hardware_concurrency may return 0 when it can't tell, hence the least of 1.
std::vector<int> jobCounts()
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> counts;
    for (int jobs = 1; jobs < cores; jobs *= 2) {
        counts.push_back(jobs);
    }
    counts.push_back(cores);
    return counts;
}

void registerCatalogue(Catalogue& catalogue)
{
    for (int jobs : jobCounts()) {
        // printReport looks these names up again, so the two spellings must stay the same.
        benchmark::RegisterBenchmark(("catalogue/jobs:" + std::to_string(jobs)).c_str(),
                                     [&catalogue, jobs](benchmark::State& state) {
                                         for (auto _ : state) {
                                             catalogue.render(jobs);
                                         }
                                         // Designs per pass times passes over the wall time: 10
                                         // passes in 2 s give 240 designs a second.
                                         state.counters["designs/s"] = benchmark::Counter(
                                             Catalogue::kDesigns, benchmark::Counter::kIsIterationInvariantRate);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

// The round sequin paths on their own: a design of round-sequin runs through
// drawStitches, full size and as a thumbnail (where a ring's points share
// pixels), and circles handed to drawCircle one by one.
struct RoundSequins {
    static constexpr int kCircles = 2000;

    RoundSequins() : design(generateDesign({20000, 1024, 0.6, 4, {}})), setup(syntheticCases()[1].setup) {}

    // Works on a copy of the setup, so that the sizes don't disturb each other. The buffer is made
    // on every call, so its allocation is part of the time.
    void drawStitches(int side)
    {
        PictureSetup sized = setup;
        sized.width = sized.height = side;
        DrawBuffer picture(side, side);
        renderWithDraw3d(design, sized, picture);
    }

    void drawCircles()
    {
        DrawBuffer picture(setup.width, setup.height);
        const RendererFixture<> renderer(setup, picture);
        // Nothing is drawn when the fixture tests false, though the s/circle counter still assumes
        // kCircles.
        for (int i = 0; renderer && i < kCircles; ++i) {
            // Sixteen colours in turn; the last, 0x203040 + 15 * 0x050301 = 0x6B5D4F, is reached
            // without a carry from one byte to the next.
            renderer->setColor(static_cast<unsigned long>(0x203040 + 0x050301 * (i % 16)));
            // Centres fall between 20 and 999 on both axes and radii run from 15 to 30. Circle 27
            // lies at (39, 471) with radius 26.
            renderer->drawCircle(20.0 + (i * 37) % 980, 20.0 + (i * 53) % 980, 15.0 + i % 16);
        }
    }

    BenchDesign design;
    PictureSetup setup;
};

void registerRoundSequins(RoundSequins& sequins)
{
    for (int side : {1024, 256}) {
        benchmark::RegisterBenchmark(("sequins/round_stitches:" + std::to_string(side)).c_str(),
                                     [&sequins, side](benchmark::State& state) {
                                         for (auto _ : state) {
                                             sequins.drawStitches(side);
                                         }
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("sequins/draw_circle", [&sequins](benchmark::State& state) {
        for (auto _ : state) {
            sequins.drawCircles();
        }
        state.counters["s/circle"] = benchmark::Counter(
            RoundSequins::kCircles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    })->Unit(benchmark::kMillisecond);
}

#ifdef DRAW3D_BENCH_HAS_READERS
// Builds case (e) from a file. Failures are thrown as runtime_error, which main prints before it
// ends with 1.
std::unique_ptr<CaseRun> designFileCase(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const DesignFormat* format = findDesignFormat(bytes, path);
    if (format == nullptr) {
        throw std::runtime_error(path + " is not a design file of a known format");
    }
    Design read = format->read(bytes);
    ThreadPalette palette = paletteFor(read.stitches, read.threads);
    BenchCase bench;
    bench.name = "e";
    bench.description = std::to_string(read.stitches.size()) + " stitches of " + path;
    bench.setup = fitPicture(read.stitches, read.unitsPerMillimetre, 1024);
    bench.description += ", " + std::to_string(bench.setup.width) + " x " + std::to_string(bench.setup.height);
    // The stitches are moved out only here, after the palette, the description and the picture
    // size have been taken from them.
    return std::make_unique<CaseRun>(bench, std::make_unique<BenchDesign>(std::move(read.stitches), palette));
}

// Reading the design file of case (e) from its bytes in memory, recognition
// included: the part of the command's work that is not drawing.
void registerReading(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    benchmark::RegisterBenchmark("e/read", [bytes = std::move(bytes), path](benchmark::State& state) {
        for (auto _ : state) {
            // The format is used without a test for null, so the file must already have been
            // recognised; main calls designFileCase() first, which throws otherwise.
            Design read = findDesignFormat(bytes, path)->read(bytes);
            benchmark::DoNotOptimize(read.stitches.size());
        }
    })->Unit(benchmark::kMillisecond);
}
#endif

// The benchmark's own options, taken out of the arguments before Google
// Benchmark reads them.
struct BenchOptions {
    std::string designPath;   // --design FILE: case (e)
    bool commandScaling = false;  // --command-scaling: time the command with -j 1 .. cores
    std::string commandPath;  // --command PATH: the draw3d command to time

    static BenchOptions take(int& argc, char** argv)
    {
        BenchOptions options;
#ifdef DRAW3D_BENCH_COMMAND
        // The path set at build time is only a default; --command replaces it.
        options.commandPath = DRAW3D_BENCH_COMMAND;
#endif
        // Arguments not taken are moved down in place, starting after the program name. kept never
        // passes i, so nothing unread is overwritten: --design a.dst --benchmark_filter=a leaves
        // just the filter, and argc becomes 2.
        int kept = 1;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // --command-scaling is neither --command itself nor begins with --command=, so it gets
            // past both tests.
            if (!options.takeValue(arg, "--design", argc, argv, i, options.designPath) &&
                !options.takeValue(arg, "--command", argc, argv, i, options.commandPath)) {
                if (arg == "--command-scaling") {
                    options.commandScaling = true;
                } else {
                    argv[kept++] = argv[i];
                }
            }
        }
        argc = kept;
        return options;
    }

private:
    // "--name VALUE" or "--name=VALUE".
    static bool takeValue(const std::string& arg, const std::string& name, int argc, char** argv, int& i,
                          std::string& value)
    {
        // i belongs to the caller's loop; moving it on here skips the value. A name that comes
        // last, without a value, is not taken and ends up among the unrecognised arguments.
        if (arg == name && i + 1 < argc) {
            value = argv[++i];
            return true;
        }
        if (arg.rfind(name + "=", 0) == 0) {
            value = arg.substr(name.size() + 1);
            return true;
        }
        return false;
    }
};

#ifdef DRAW3D_BENCH_HAS_READERS
// The catalogue through the draw3d command: the designs written as stitch
// text, then rendered to 512 x 512 PNG pictures by one command with -j N,
// timed from start to finish (reading, drawing and writing the pictures); the
// fastest of three runs counts.
void timeCommand(const std::string& command, const Catalogue& catalogue)
{
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("draw3d_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder / "pictures");
    for (std::size_t i = 0; i < catalogue.designs.size(); ++i) {
        Design design;
        design.stitches = catalogue.designs[i]->stitches;
        design.threads = catalogue.designs[i]->palette.threads();
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before the command reads it.
        std::ofstream(folder / ("design" + std::to_string(i) + ".txt")) << writeTextDesign(design);
    }
    const std::string quiet = " >/dev/null 2>&1";
    const auto run = [&](const std::string& arguments) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(("\"" + command + "\" " + arguments + quiet).c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A failed run gives -1, which can't be mistaken for a time.
        return status == 0 ? seconds : -1.0;
    };
    // The folder is quoted in case its path has spaces, while *.txt stays outside the quotes for
    // the shell to expand.
    const std::string designs = "\"" + folder.string() + "\"/*.txt -o \"" + (folder / "pictures").string() + "\"";
    std::printf("\nthe draw3d command over the same catalogue, read, drawn and written as PNG (wall time):\n");
    double one = 0.0;
    for (int jobs : jobCounts()) {
        double best = -1.0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const double t = run("render " + designs + " --size 512x512 -j " + std::to_string(jobs));
            // Keeps the smallest time that isn't a failure: -1, 0.9, 0.8 gives 0.8, and best stays
            // negative only when all three attempts fail.
            best = best < 0.0 || (t >= 0.0 && t < best) ? t : best;
        }
        if (best < 0.0) {
            std::printf("  %s failed\n", command.c_str());
            break;
        }
        // jobCounts() begins with 1, so the reference is set before any other row needs it.
        one = jobs == 1 ? best : one;
        // If one job takes 8 s and four take 2.5 s, this shows 3.20 x -j 1 and 0.80 x per job.
        std::printf("  -j %2d: %8.1f ms, %5.2f x -j 1 (%.2f x per job)\n", jobs, best * 1e3, one / best,
                    one / best / jobs);
    }

    fs::remove_all(folder);
}
#endif

// Gives 0 when there is nothing to divide by, as for cairo in a build without it, so the table
// prints 0.00 and not inf or nan.
double ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

void printReport(const std::vector<std::unique_ptr<CaseRun>>& runs, const CollectingReporter& reporter)
{
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
    std::printf("\ndraw3d against the baselines, %s, %u cores (CPU time per design, median of repetitions)\n\n",
                date, std::thread::hardware_concurrency());
    std::printf("%-4s %9s %9s %10s %9s %9s %9s %9s %10s %10s %9s %10s\n", "case", "stitches", "covered", "draw3d ms",
                "ns/stitch", "ns/px", "peak MB", "x picture", "vs flat", "flat/px", "vs cairo", "cairo/px");
    for (const auto& run : runs) {
        double seconds[kMethods];
        for (int m = 0; m < kMethods; ++m) {
            seconds[m] = CollectingReporter::median(reporter.cpuSeconds, benchmarkName(*run, static_cast<Method>(m)));
        }
        // A case whose draw3d benchmark was filtered out has no time and gets no row.
        if (seconds[Draw3d] <= 0.0) {
            continue;
        }
        const double stitches = static_cast<double>(run->design->stitches.size());
        const auto perPixel = [&](int m) { return ratio(seconds[m], static_cast<double>(run->covered[m])); };
        // Times are in seconds until here: 0.005 s for 20000 stitches prints as 5.00 ms and 250.0
        // ns a stitch.
        std::printf("%-4s %9.0f %9ld %10.2f %9.1f %9.2f %9.1f %9.2f %10.2f %10.2f %9.3f %10.3f\n",
                    run->bench.name.c_str(), stitches, run->covered[Draw3d], seconds[Draw3d] * 1e3,
                    seconds[Draw3d] / stitches * 1e9, perPixel(Draw3d) * 1e9,
                    static_cast<double>(run->peakBytes) / (1024.0 * 1024.0),
                    static_cast<double>(run->peakBytes) / run->pictureBytes(), ratio(seconds[Draw3d], seconds[Flat]),
                    ratio(perPixel(Draw3d), perPixel(Flat)), ratio(seconds[Draw3d], seconds[Cairo]),
                    ratio(perPixel(Draw3d), perPixel(Cairo)));
    }
    std::printf("\n");
    // Comes from measure(), so it is printed for every case, even those filtered out of the
    // timing.
    for (const auto& run : runs) {
        std::printf("(%s) %s; picture checksum %016llx\n", run->bench.name.c_str(), run->bench.description.c_str(),
                    static_cast<unsigned long long>(run->checksum));
    }
    if (!haveCairo()) {
        std::printf("cairo was not found when the benchmark was built: no cairo ratios\n");
    }

    const double one = CollectingReporter::median(reporter.realSeconds, "catalogue/jobs:1");
    // Without the one-thread time there is nothing to compare with, so the whole table is left
    // out.
    if (one > 0.0) {
        std::printf("\ncatalogue of %d designs of %d stitches, 512 x 512, one renderer per thread (wall time):\n",
                    Catalogue::kDesigns, Catalogue::kStitches);
        for (int jobs : jobCounts()) {
            const double t =
                CollectingReporter::median(reporter.realSeconds, "catalogue/jobs:" + std::to_string(jobs));
            if (t > 0.0) {
                std::printf("  %2d threads: %8.1f ms, %5.2f x one thread (%.2f x per thread)\n", jobs, t * 1e3,
                            one / t, one / t / jobs);
            }
        }
    }
}

}  // namespace

// Unless told otherwise: three repetitions of each benchmark, run in a
// random order, so that a busy shared machine slows the three methods alike;
// the report takes the median.
std::vector<char*> withDefaultRepetitions(int argc, char** argv)
{
    // Static and writable, because the returned vector keeps char pointers to these arrays after
    // the function has ended.
    static char repetitions[] = "--benchmark_repetitions=3";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.2";
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](const char* flag) {
        // True only where the flag stands at the very start of the argument, so
        // --benchmark_repetitions=5 counts as given whatever its value.
        return std::any_of(args.begin(), args.end(), [&](const char* a) { return std::strstr(a, flag) == a; });
    };
    if (!given("--benchmark_repetitions")) {
        args.push_back(repetitions);
    }
    if (!given("--benchmark_enable_random_interleaving")) {
        args.push_back(interleaving);
    }
    if (!given("--benchmark_min_time")) {
        args.push_back(minTime);
    }
    // argv must end in a null pointer; main takes one off the size so that argc doesn't count it.
    args.push_back(nullptr);
    return args;
}

int main(int argc, char** argv)
{
    // Must come before Initialize and the check after it, which would turn these options away as
    // unrecognised.
    const BenchOptions options = BenchOptions::take(argc, argv);
    std::vector<char*> args = withDefaultRepetitions(argc, argv);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    std::vector<std::unique_ptr<CaseRun>> runs;
    for (const BenchCase& bench : syntheticCases()) {
        runs.push_back(std::make_unique<CaseRun>(bench, std::make_unique<BenchDesign>(generateDesign(bench.recipe))));
    }
    if (!options.designPath.empty()) {
#ifdef DRAW3D_BENCH_HAS_READERS
        try {
            runs.push_back(designFileCase(options.designPath));
            // Comes after the line above, which has thrown by now if the format is unknown.
            registerReading(options.designPath);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "draw3d_bench: %s\n", error.what());
            return 1;
        }
#else
        std::fprintf(stderr, "draw3d_bench: built without the design readers; cannot read %s\n",
                     options.designPath.c_str());
        return 1;
#endif
    }
    for (const auto& run : runs) {
        run->measure();
        // The closures keep references to the CaseRun objects; these sit behind unique_ptr, so
        // they stay put however the vector grows.
        registerCase(*run);
    }
    registerKeptCrew(*runs.front());
    // Declared in main's own scope, like the catalogue below, because the registered closures use
    // them during the run.
    RoundSequins roundSequins;
    registerRoundSequins(roundSequins);
    Catalogue catalogue;
    registerCatalogue(catalogue);

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printReport(runs, reporter);
    if (options.commandScaling) {
#ifdef DRAW3D_BENCH_HAS_READERS
        if (options.commandPath.empty()) {
            std::fprintf(stderr, "draw3d_bench: no draw3d command to time; give --command PATH\n");
        } else {
            // Uses the same designs as the threaded catalogue, and runs after the report so that
            // its table comes last.
            timeCommand(options.commandPath, catalogue);
        }
#else
        std::fprintf(stderr, "draw3d_bench: built without the design readers; cannot write designs for the command\n");
#endif
    }
    benchmark::Shutdown();
    return 0;
}
