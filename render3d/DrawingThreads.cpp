/*
 * Runs one task at a time on a kept crew of threads. The caller publishes a task by storing a new
 * round number, works as worker 0, and then sleeps until the helpers' countdown reaches zero.
 * Helpers loop in serve, each comparing the round with the last one it saw.
 */
#include "render3d/DrawingThreads.h"

#include "render3d/BandedDrawing.h"

#include <algorithm>
#include <system_error>

namespace draw3d {

void WaitPoint::wake()
{
    // Orders the caller's store before the read of sleepers_: either this thread sees the sleeper,
    // or the sleeper's own test sees the condition.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (sleepers_.load() > 0) {
        // Taken so that a sleeper between its test and its wait is waiting.
        { const std::lock_guard<std::mutex> hold(lock_); }
        woken_.notify_all();
    }
}

void WaitPoint::pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

DrawingThreads::DrawingThreads(int threads) : bandPool_(std::make_unique<BandedDrawingPool>())
{
    for (int index = 1; index < threads; ++index) {
        try {
            helpers_.emplace_back(&DrawingThreads::serve, this, index);
        } catch (const std::system_error&) {
            break;  // the system will have no more: fewer threads
        }
    }
}

void DrawingThreads::releaseKept()
{
    bandPool_ = std::make_unique<BandedDrawingPool>();
}

DrawingThreads::~DrawingThreads()
{
    // Set before the round moves, so a helper woken by the new round finds it.
    stopping_ = true;
    round_.fetch_add(kRoundStep);
    started_.wake();
    for (std::thread& helper : helpers_) {
        helper.join();
    }
}

void DrawingThreads::run(int workers, const std::function<void(int)>& task)
{
    workers = std::max(1, std::min(workers, threads()));
    task_ = &task;
    running_ = workers - 1;
    failure_ = nullptr;
    if (workers > 1) {
        const unsigned long long round = round_.load() / kRoundStep + 1;
        // Stored last, since helpers read task_ and running_ once they see it. Round 3 with 4
        // workers is 3 * 2^32 + 4.
        round_.store(round * kRoundStep + static_cast<unsigned long long>(workers));
        started_.wake();
    }
    try {
        task(0);
    } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock_);
        failure_ = std::current_exception();
    }
    // Waited for even when task(0) threw: helpers may still be calling the caller's task.
    finished_.waitUntil([&] { return running_.load() == 0; });
    task_ = nullptr;
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void DrawingThreads::serve(int index)
{
    unsigned long long seen = 0;
    for (;;) {
        started_.waitUntil([&] { return round_.load() != seen; });
        seen = round_.load();
        if (stopping_) {
            return;
        }
        // With 3 workers, helper 3 sits out and leaves running_ alone, which counted only helpers
        // 1 and 2.
        if (static_cast<unsigned long long>(index) >= seen % kRoundStep) {
            continue;
        }
        try {
            (*task_)(index);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock_);
            failure_ = std::current_exception();
        }
        if (running_.fetch_sub(1) == 1) {
            finished_.wake();
        }
    }
}

}  // namespace draw3d
