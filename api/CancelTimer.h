#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace draw3d {

// A cancel flag for a drawing (RenderSettings::cancel) that sets itself once
// a number of seconds have passed, unless the timer is gone by then.
class CancelTimer {
public:
    // No seconds: a flag that only cancel() sets.
    explicit CancelTimer(std::optional<double> seconds);
    ~CancelTimer();
    CancelTimer(const CancelTimer&) = delete;
    CancelTimer& operator=(const CancelTimer&) = delete;

    const std::atomic<bool>* flag() const { return &cancelled_; }
    bool cancelled() const { return cancelled_.load(); }
    void cancel() { cancelled_ = true; }

private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace draw3d
