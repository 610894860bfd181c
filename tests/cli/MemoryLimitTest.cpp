#include "api/MemoryBudget.h"
#include "io/DesignBytes.h"
#include "support/CommandRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace draw3d;

namespace {

TEST(MemoryLimit, SizesReadAsPeopleWriteThem)
{
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {"200000000", 200000000},       {"4G", std::uint64_t(4) << 30}, {"4g", std::uint64_t(4) << 30},
        {"512M", 512u << 20},           {"512MiB", 512u << 20},         {"1.5GB", std::uint64_t(3) << 29},
        {"64k", 64u << 10},             {"2T", std::uint64_t(2) << 40}, {"", std::nullopt},
        {"G", std::nullopt},            {"-4G", std::nullopt},          {"4X", std::nullopt},
        {"4 G", std::nullopt},          {"0", std::nullopt},            {"1.2.3M", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseMemorySize(c.text), c.bytes) << c.text;
    }
    EXPECT_EQ(memoryText(900), "900 bytes");
    EXPECT_EQ(memoryText(std::uint64_t(3) << 29), "1.5 GiB");
    EXPECT_EQ(memoryText(640u << 20), "640 MiB");
}

TEST(MemoryLimit, ABudgetThatWaitsKeepsTheSharesWithinItsLimit)
{
    MemoryBudget budget(100);
    std::atomic<int> atOnce{0};
    std::atomic<int> most{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) {
        workers.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                BudgetShare share(budget);
                ASSERT_TRUE(share.hold(10));  // before reading: a bound
                ASSERT_TRUE(share.hold(40));  // before drawing: what it takes
                const int now = ++atOnce;
                most = std::max(most.load(), now);
                std::this_thread::yield();
                --atOnce;
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_LE(most.load(), 2);
    const MemoryBudget::Usage usage = budget.usage();
    EXPECT_LE(usage.peak, 100u);
    EXPECT_GE(usage.mostAtOnce, 1);
    BudgetShare alone(budget);
    EXPECT_FALSE(alone.hold(101));
    EXPECT_TRUE(alone.hold(100));
}

TEST(MemoryLimit, TheCommandRefusesWhatCannotFitAndWaitsForWhatCan)
{
    DstBytes long_;
    for (int i = 0; i < 40000; ++i) {
        long_.add(i % 2 == 0 ? 1 : -1, 0);
    }
    long_.end();
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string err;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"a file whose records could not fit",
         {"render", "long.dst", "--memory-limit", "1M"},
         1,
         "draw3d: long.dst: not read: as DST, its 120515 bytes could hold stitch records that need up to 2.1 MiB, "
         "more than the memory limit of 1.0 MiB (see --memory-limit)\n",
         {}},
        {"a picture that could not fit",
         {"render", "a.txt", "--size", "2000x2000", "--memory-limit", "20M"},
         1,
         "draw3d: a.txt: not rendered: drawing it needs 23 MiB, more than the memory limit of 20 MiB (see "
         "--memory-limit)\n",
         {}},
        {"designs that fit one at a time",
         {"render", "a.txt", "b.txt", "c.txt", "--size", "1000x1000", "--memory-limit", "7M"},
         0,
         "draw3d: 3 of 3 designs rendered\n",
         {"a.png", "b.png", "c.png"}},
        {"designs read again once their pictures' memory is free, warning once",
         {"render", "bad.txt", "b.txt", "--width", "2000", "--memory-limit", "40M"},
         0,
         "draw3d: bad.txt: warning: unknown stitch kind 'sideways' on line 3; the rest is ignored\n"
         "draw3d: 2 of 2 designs rendered\n",
         {"b.png", "bad.png", "bad.txt"}},
        {"an explicit -j beyond the limit: the limit decides",
         {"render", "a.txt", "b.txt", "c.txt", "--size", "1000x1000", "--memory-limit", "7M", "-j", "3"},
         0,
         "draw3d: warning: -j 3: at most 1 design at once, as many as fit in the memory limit of 7.0 MiB; the most "
         "they took at once: 5.8 MiB\ndraw3d: 3 of 3 designs rendered\n",
         {"a.png", "b.png", "c.png"}},
        {"not a size",
         {"render", "a.txt", "--memory-limit", "lots"},
         2,
         "draw3d: --memory-limit: 'lots' is not a size such as 4G, 512M or 200000000\ntry 'draw3d --help'\n",
         {}},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        scratch.write("long.dst", long_.bytes);
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            scratch.write(name, std::string("0 0\n10 10\n"));
        }
        if (std::find(c.arguments.begin(), c.arguments.end(), "bad.txt") != c.arguments.end()) {
            scratch.write("bad.txt", std::string("0 0\n10 10\n5 5 sideways\n"));
        }
        const CommandResult result = runDraw3d(c.arguments, scratch.folder());
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.err, c.err) << c.what;
        std::vector<std::string> expected = c.left;
        expected.insert(expected.end(), {"a.txt", "b.txt", "c.txt", "long.dst"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(scratch.names(), expected) << c.what;
    }
}

// The limit holds on every path, measured: the device-context entry's
// buffer over the whole design (far larger than a zoomed picture) is
// counted, and an explicit -j asks for more designs at once than the limit
// lets through. The sanitizers' own memory hides the command's.
TEST(MemoryLimit, ThePeakStaysUnderTheLimitOnTheDeviceContextPathAndUnderAnExplicitJ)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kMeasured = false;
#else
    constexpr bool kMeasured = true;
#endif
    constexpr long long kLimit = 64LL << 20;
    std::vector<std::string> many = {"render", "-o", "out/", "--size", "1000x1000", "--memory-limit", "64M", "-j", "64"};
    for (int i = 0; i < 20; ++i) {
        many.push_back("d" + std::to_string(i) + ".txt");
    }
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string errStart;
    };
    const Case cases[] = {
        {"a zoomed view of a large design through the device-context entry",
         {"render", "large.txt", "--entry", "cdc", "--size", "48x48", "--view", "0,0,100,100", "--memory-limit", "64M"},
         1,
         "draw3d: large.txt: not rendered: drawing it needs 855 MiB, more than the memory limit of 64 MiB"},
        {"the same design less zoomed, its buffer within the limit once it is drawn no larger than the picture",
         {"render", "large.txt", "--entry", "cdc", "--size", "48x48", "--view", "0,0,1000,1000", "--memory-limit", "64M"},
         0,
         ""},
        {"the same asked to be drawn four times larger",
         {"render", "large.txt", "--entry", "cdc", "--size", "48x48", "--view", "0,0,1000,1000", "--supersample", "4",
          "--memory-limit", "64M"},
         1,
         "draw3d: large.txt: not rendered: drawing it needs "},
        {"twenty designs at -j 64", many, 0, "draw3d: warning: -j 64: at most "},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        scratch.write("large.txt", std::string("0 0\n30000 30000\n0 30000\n"));
        for (int i = 0; i < 20; ++i) {
            scratch.write("d" + std::to_string(i) + ".txt", std::string("0 0\n100 100\n0 100\n100 0\n"));
        }
        const CommandResult result = runDraw3d(c.arguments, scratch.folder());
        EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
        EXPECT_EQ(result.err.substr(0, c.errStart.size()), c.errStart) << c.what;
        if (kMeasured && result.peakMemory >= 0) {
            EXPECT_LT(result.peakMemory, kLimit) << c.what;
        }
    }
}

}  // namespace
