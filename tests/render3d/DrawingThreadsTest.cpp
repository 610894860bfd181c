#include "render3d/DrawingThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace draw3d;

// Each task runs every index once, the first on the caller's thread and
// each other on a thread of its own, the same threads from task to task.
TEST(DrawingThreads, EveryIndexOnceOnTheSameKeptThreads)
{
    DrawingThreads crew(4);
    if (crew.threads() < 4) {
        GTEST_SKIP() << "this system starts no more threads (the WebAssembly build)";
    }
    std::vector<std::thread::id> firstRun;
    for (const int workers : {4, 4, 2, 1, 4, 3}) {
        std::vector<std::atomic<int>> runs(4);
        std::vector<std::thread::id> ids(4);
        crew.run(workers, [&](int index) {
            ++runs[static_cast<std::size_t>(index)];
            ids[static_cast<std::size_t>(index)] = std::this_thread::get_id();
        });
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), i < workers ? 1 : 0) << workers << " workers";
        }
        EXPECT_EQ(ids[0], std::this_thread::get_id());
        EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.begin() + workers).size(),
                  static_cast<std::size_t>(workers));
        if (firstRun.empty()) {
            firstRun = ids;
        } else {
            for (int i = 1; i < workers; ++i) {
                EXPECT_EQ(ids[static_cast<std::size_t>(i)], firstRun[static_cast<std::size_t>(i)]);
            }
        }
    }
}

// Tasks close on each other's heels, as the steps of pictures do: none is
// lost or run twice, whether the threads are spinning or asleep.
TEST(DrawingThreads, ManyTasksInQuickSuccession)
{
    DrawingThreads crew(6);
    if (crew.threads() < 6) {
        GTEST_SKIP() << "this system starts no more threads (the WebAssembly build)";
    }
    std::atomic<long> total{0};
    for (int round = 0; round < 3000; ++round) {
        crew.run(1 + round % 6, [&](int index) { total += index + 1; });
        if (round % 500 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // long enough to sleep
        }
    }
    long expected = 0;
    for (int round = 0; round < 3000; ++round) {
        const int workers = 1 + round % 6;
        expected += workers * (workers + 1) / 2;
    }
    EXPECT_EQ(total.load(), expected);
}

TEST(DrawingThreads, AFailureOnAnyThreadIsThrownAndTheCrewGoesOn)
{
    DrawingThreads crew(3);
    if (crew.threads() < 3) {
        GTEST_SKIP() << "this system starts no more threads (the WebAssembly build)";
    }
    for (const int failing : {0, 2}) {
        EXPECT_THROW(crew.run(3,
                              [&](int index) {
                                  if (index == failing) {
                                      throw std::runtime_error("no");
                                  }
                              }),
                     std::runtime_error);
    }
    std::atomic<int> ran{0};
    crew.run(3, [&](int) { ++ran; });
    EXPECT_EQ(ran.load(), 3);
    // More workers than threads run on the threads there are.
    ran = 0;
    crew.run(10, [&](int) { ++ran; });
    EXPECT_EQ(ran.load(), 3);
}
