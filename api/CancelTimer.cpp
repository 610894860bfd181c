/*
 * Runs one watcher thread that polls the host's question and the deadline and raises atomic flags,
 * which a drawing can read without a lock. The destructor wakes and joins that thread, so it never
 * outlives the timer.
 */
#include "api/CancelTimer.h"

#include <chrono>

namespace draw3d {

namespace {

// How often the host's question is asked: a stop comes within a frame of a
// program's redrawing.
constexpr std::chrono::milliseconds kAskEvery{20};

}  // namespace

CancelTimer::CancelTimer(std::optional<double> seconds, std::function<bool()> stopAsked)
{
    if (!seconds && !stopAsked) {
        return;
    }
    watcher_ = std::thread([this, seconds, asked = std::move(stopAsked)] {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline =
            seconds ? Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*seconds))
                    : Clock::time_point::max();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            if (asked && asked()) {
                // Set before the cancel flag, so whoever sees the cancel also sees its cause.
                stopWasAsked_ = true;
                cancelled_ = true;
                return;
            }
            const Clock::time_point now = Clock::now();
            if (now >= deadline) {
                cancelled_ = true;
                return;
            }
            changed_.wait_until(lock, asked && now + kAskEvery < deadline ? now + kAskEvery : deadline,
                                [this] { return done_; });
        }
    });
}

CancelTimer::~CancelTimer()
{
    {
        // Taking the lock keeps the wake from falling between the watcher's test of done_ and its
        // wait. The watcher holds it while asking, so this waits for the answer.
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

}  // namespace draw3d
