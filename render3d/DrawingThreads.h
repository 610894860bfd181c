#pragma once

#include "platform/Export.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace draw3d {

// A thread's wait for a condition another thread makes true: a short spin
// first, as the steps of one picture follow each other closely, and only
// then the system's wait, so that most waits make no system call (under
// Wine each one is a round trip to its server).
class DRAW3D_API WaitPoint {
public:
    // Returns once ready() holds.
    template <typename Ready>
    void waitUntil(Ready ready)
    {
        for (int spin = 0; spin < kSpins; ++spin) {
            if (ready()) {
                return;
            }
            pause();
        }
        std::unique_lock<std::mutex> hold(lock_);
        sleepers_.fetch_add(1);
        while (!ready()) {
            woken_.wait(hold);
        }
        sleepers_.fetch_sub(1);
    }

    // After making a condition true (with a store the waiters' ready() loads).
    void wake();

private:
    static constexpr int kSpins = 2000;
    static void pause();

    std::mutex lock_;
    std::condition_variable woken_;
    std::atomic<int> sleepers_{0};
};

class BandedDrawingPool;

// Threads kept for the drawing and the compressing of one picture after
// another: started once, waiting between tasks, so that no picture pays for
// starting them. One task runs at a time. The pieces of the banded drawing
// are kept with them (render3d/BandedDrawing.h).
class DRAW3D_API DrawingThreads {
public:
    // `threads` in all, the caller's thread among them: threads - 1 are
    // started (fewer when the system will have no more).
    explicit DrawingThreads(int threads);
    ~DrawingThreads();
    DrawingThreads(const DrawingThreads&) = delete;
    DrawingThreads& operator=(const DrawingThreads&) = delete;

    // The threads a task can run on, the caller's among them.
    int threads() const { return static_cast<int>(helpers_.size()) + 1; }

    // task(0) .. task(workers - 1) at once, task(0) on the caller's thread;
    // workers is at most threads(). Returns when every one has returned; an
    // exception from one is thrown here then.
    void run(int workers, const std::function<void(int)>& task);

    // The banded drawing's pieces kept from one picture to the next, used
    // between tasks only.
    BandedDrawingPool& bandPool() { return *bandPool_; }
    // Lets the kept pieces go, when no picture will be drawn on the crew
    // soon: their memory is not held while the picture is compressed.
    void releaseKept();

private:
    void serve(int index);

    // A round's number and its workers in one word, so that a helper that
    // wakes for one round never reads the workers of the next.
    static constexpr unsigned long long kRoundStep = 1ULL << 32;

    std::unique_ptr<BandedDrawingPool> bandPool_;
    std::vector<std::thread> helpers_;
    const std::function<void(int)>* task_ = nullptr;
    std::atomic<unsigned long long> round_{0};
    std::atomic<int> running_{0};
    std::atomic<bool> stopping_{false};
    WaitPoint started_;
    WaitPoint finished_;
    std::exception_ptr failure_;
    std::mutex failureLock_;
};

}  // namespace draw3d
