// A service's load: many designs, most of them damaged, read and drawn in one
// process through the C interface on several threads at once, within a
// memory budget.
//
//     build/default/bench/draw3d_soak FOLDER... [--designs N] [--threads N] [--budget MB] [--seed N]
//
// The designs are the files of the folders (MANIFEST.tsv and notes left out),
// taken in turn: one in ten as it is, the others with a few bytes changed, a
// run of bytes cut out or the file cut short, chosen by a fixed seed. Each is
// drawn 256 pixels wide. A design waits for its share of the budget (its file
// and stitch records, twice its picture and the renderer's notes) before it
// is read and again before it is drawn. The run fails when any call ends other
// than with a picture or a design error, when a design as it is does not give
// exactly the picture it gives alone on one thread, or when the memory held
// (all that operator new gave out, the library's included) goes beyond what
// it held before the load plus the budget. The peak resident memory is shown
// too: blocks of a picture's size are given back to the system when freed, as
// a service would set its allocator, so that it follows the memory held.

#include "bench/HeapPeak.h"
#include "draw3d_c.h"

#include <malloc.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPictureWidth = 256;
constexpr std::size_t kBytesPerStitch = 52;  // a record and the pointer it is drawn through
constexpr std::size_t kNotesBytes = std::size_t(2) << 20;  // the renderer's least notes
// A picture as large as most: 256 pixels wide and as high.
constexpr std::size_t kCommonPictureBytes = std::size_t(kPictureWidth) * kPictureWidth * 4;

struct Sample {
    std::string name;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> picture;  // drawn alone; empty when the file gives none
    int width = 0;
    int height = 0;
};

struct Settings {
    std::vector<std::string> folders;
    std::size_t designs = 1000;
    int threads = 8;
    std::size_t budgetBytes = std::size_t(512) << 20;
    unsigned seed = 20261224;
};

// Bytes that a semaphore hands out. A share larger than the whole is
// refused: nothing is taken.
class Budget {
public:
    explicit Budget(std::size_t bytes) : free_(bytes), total_(bytes) {}
    std::size_t take(std::size_t bytes)
    {
        if (bytes > total_) {
            return 0;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [&] { return free_ >= bytes; });
        free_ -= bytes;
        return bytes;
    }
    void give(std::size_t bytes)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            free_ += bytes;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::size_t free_;
    std::size_t total_;
};

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

std::vector<unsigned char> readWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The outcome of one design. TooLarge: a picture beyond the library's limits,
// or a design that needs more than the whole budget.
enum class Outcome { Drawn, DrawnWithWarnings, Refused, TooLarge, Lost };

// What a design of this file takes while its records are read: the file, a
// mebibyte of the library's working memory (the readers' first block of
// stitches, tables, palettes), and as many records as two bytes a record give.
std::size_t readingShare(std::size_t fileBytes)
{
    return fileBytes + (std::size_t(1) << 20) + fileBytes / 2 * kBytesPerStitch;
}

// What drawing it takes: its records, the picture twice (the library's and
// the caller's) and the renderer's notes, half the picture within 2 to 64 MiB.
std::size_t drawingShare(std::size_t stitches, std::size_t pictureBytes)
{
    return (std::size_t(1) << 20) + stitches * kBytesPerStitch + 2 * pictureBytes +
           std::clamp(pictureBytes / 2, kNotesBytes, std::size_t(64) << 20);
}

struct Result {
    Outcome outcome = Outcome::Lost;
    std::vector<unsigned char> picture;
    int width = 0;
    int height = 0;
    std::string message;
};

// Reads and draws one design. With a budget, the design first takes what
// reading needs and a picture as large as most; when its picture needs more
// it lets go of everything, waits for the whole of what it needs and reads
// the file again, so that no memory is ever held beyond its share.
Result draw(const std::vector<unsigned char>& bytes, const std::string& name, Budget* budget)
{
    Result result;
    std::size_t share = readingShare(bytes.size()) + drawingShare(0, kCommonPictureBytes);
    for (bool again = false;; again = true) {
        if (budget != nullptr && budget->take(share) == 0) {
            result.outcome = Outcome::TooLarge;
            result.message = "more than the whole budget";
            return result;
        }
        draw3d_design* design = nullptr;
        char message[512];
        const int read = draw3d_read(bytes.data(), bytes.size(), name.c_str(), &design, message, sizeof message);
        if (read != 0) {
            result.outcome = read == DRAW3D_ERROR_DESIGN ? Outcome::Refused : Outcome::Lost;
            result.message = message;
            if (budget != nullptr) {
                budget->give(share);
            }
            return result;
        }
        draw3d_options options;
        draw3d_default_options(&options);
        double view[4];
        int code = draw3d_picture_size(design, &options, kPictureWidth, 0.0, &result.width, &result.height, view);
        const std::size_t pictureBytes = static_cast<std::size_t>(result.width) * result.height * 4;
        const std::size_t needed = std::max(readingShare(bytes.size()),
                                            drawingShare(draw3d_stitch_count(design), code == 0 ? pictureBytes : 0));
        if (budget != nullptr && needed > share) {
            draw3d_free(design);
            budget->give(share);
            share = needed;
            if (again) {
                result.outcome = Outcome::Lost;
                result.message = "needs more than it did when it was read before";
                return result;
            }
            continue;
        }
        if (code == 0) {
            // The library holds the drawing to the share taken for it: with
            // auto supersampling it draws fewer times larger rather than more.
            options.memory_limit = static_cast<int>(std::max<std::size_t>(needed >> 20, 1));
            options.has_view = 1;
            options.view_x0 = view[0];
            options.view_y0 = view[1];
            options.view_x1 = view[2];
            options.view_y1 = view[3];
            result.picture.resize(pictureBytes);
            code = draw3d_render(design, &options, result.width, result.height, result.picture.data(),
                                 static_cast<std::ptrdiff_t>(result.width) * 4);
        }
        if (code == 0) {
            result.outcome = draw3d_warning_count(design) > 0 ? Outcome::DrawnWithWarnings : Outcome::Drawn;
        } else {
            result.outcome = code == DRAW3D_ERROR_TOO_LARGE ? Outcome::TooLarge : Outcome::Lost;
            result.message = draw3d_error_text(code);
            result.picture.clear();
        }
        draw3d_free(design);
        if (budget != nullptr) {
            budget->give(share);
        }
        return result;
    }
}

// A few bytes changed, a run cut out, or the end cut off.
std::vector<unsigned char> mutated(std::vector<unsigned char> bytes, std::mt19937& random)
{
    if (bytes.empty()) {
        return bytes;
    }
    const unsigned kind = random() % 10;
    if (kind < 7) {
        const unsigned count = 1 + random() % 8;
        for (unsigned i = 0; i < count; ++i) {
            bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        }
    } else if (kind < 9) {
        const std::size_t from = random() % bytes.size();
        const std::size_t length = std::min<std::size_t>(bytes.size() - from, 1 + random() % 64);
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                    bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
    } else {
        bytes.resize(random() % bytes.size());
    }
    return bytes;
}

bool parse(int argc, char** argv, Settings& settings)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--designs" && hasValue) {
            settings.designs = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--threads" && hasValue) {
            settings.threads = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--budget" && hasValue) {
            settings.budgetBytes = std::strtoul(argv[++i], nullptr, 10) << 20;
        } else if (argument == "--seed" && hasValue) {
            settings.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!argument.empty() && argument[0] != '-') {
            settings.folders.push_back(argument);
        } else {
            return false;
        }
    }
    return !settings.folders.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::fprintf(stderr, "usage: draw3d_soak FOLDER... [--designs N] [--threads N] [--budget MB] [--seed N]\n");
        return 2;
    }
    std::vector<Sample> samples;
    for (const std::string& folder : settings.folders) {
        std::vector<fs::path> paths;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && extension != ".tsv" && extension != ".md") {
                paths.push_back(entry.path());
            }
        }
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            samples.push_back(Sample{path.filename().string(), readWhole(path), {}, 0, 0});
        }
    }
    if (samples.empty()) {
        std::fprintf(stderr, "draw3d_soak: no design files in the folders given\n");
        return 2;
    }

    // Every sample alone, on this thread: the pictures the load must repeat.
    std::size_t unreadable = 0;
    for (Sample& sample : samples) {
        Result alone = draw(sample.bytes, sample.name, nullptr);
        sample.picture = std::move(alone.picture);
        sample.width = alone.width;
        sample.height = alone.height;
        unreadable += sample.picture.empty() ? 1 : 0;
    }

    std::mt19937 random(settings.seed);
    struct Job {
        std::size_t sample;
        bool asItIs;
        std::vector<unsigned char> bytes;
    };
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < settings.designs; ++i) {
        const std::size_t sample = i % samples.size();
        const bool asItIs = i % 10 == 0;
        jobs.push_back(Job{sample, asItIs, asItIs ? samples[sample].bytes : mutated(samples[sample].bytes, random)});
    }

    const std::size_t before = residentBytes();
    const std::size_t heldBefore = HeapPeak::current();
    HeapPeak::resetPeak();
    Budget budget(settings.budgetBytes);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> counts[5] = {};
    std::atomic<std::size_t> mismatches{0};
    std::mutex reportMutex;
    const auto start = std::chrono::steady_clock::now();
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const Job& job = jobs[i];
            const Sample& sample = samples[job.sample];
            const Result result = draw(job.bytes, sample.name, &budget);
            ++counts[static_cast<int>(result.outcome)];
            const bool same = result.picture == sample.picture && result.width == sample.width &&
                              result.height == sample.height;
            if (job.asItIs && !same) {
                ++mismatches;
            }
            if (result.outcome == Outcome::Lost || (job.asItIs && !same)) {
                const std::lock_guard<std::mutex> lock(reportMutex);
                std::fprintf(stderr, "draw3d_soak: design %zu (%s%s): %s\n", i, sample.name.c_str(),
                             job.asItIs ? "" : ", changed", result.message.empty() ? "another picture" : result.message.c_str());
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < settings.threads; ++t) {
        threads.emplace_back(work);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t peak = peakResidentBytes();
    const std::size_t heldPeak = HeapPeak::peak();
    const bool withinBudget = heldPeak <= heldBefore + settings.budgetBytes;

    std::printf("%zu designs (%zu samples, %zu of them unreadable as they are; one in ten as it is, the rest "
                "changed, seed %u) on %d threads in %.1f s\n",
                jobs.size(), samples.size(), unreadable, settings.seed, settings.threads, seconds);
    std::printf("drawn %zu, drawn with warnings %zu, refused with a message %zu, too large %zu, lost %zu\n",
                counts[0].load(), counts[1].load(), counts[2].load(), counts[3].load(), counts[4].load());
    std::printf("designs as they are that differ from their pictures drawn alone: %zu\n", mismatches.load());
    std::printf("memory held at most %.1f MiB: %.1f MiB before the load and a budget of %.1f MiB (%s); peak "
                "resident %.1f MiB, %.1f MiB before the load\n",
                heldPeak / 1048576.0, heldBefore / 1048576.0, settings.budgetBytes / 1048576.0,
                withinBudget ? "within it" : "beyond it", peak / 1048576.0, before / 1048576.0);
    return counts[4] == 0 && mismatches == 0 && withinBudget ? 0 : 1;
}
