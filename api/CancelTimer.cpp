#include "api/CancelTimer.h"

#include <chrono>

namespace draw3d {

CancelTimer::CancelTimer(std::optional<double> seconds)
{
    if (seconds) {
        watcher_ = std::thread([this, wait = *seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!changed_.wait_for(lock, std::chrono::duration<double>(wait), [this] { return done_; })) {
                cancelled_ = true;
            }
        });
    }
}

CancelTimer::~CancelTimer()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

}  // namespace draw3d
