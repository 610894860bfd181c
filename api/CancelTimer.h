#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace draw3d {

// A cancel flag for a drawing (RenderSettings::cancel) that sets itself once
// a number of seconds have passed, or once a host that has its own way to
// ask for a stop asks, unless the timer is gone by then.
class CancelTimer {
public:
    // No seconds and no host's question: a flag that only cancel() sets.
    // `stopAsked` is asked every few milliseconds on the timer's thread, so
    // it must be safe to call from there.
    explicit CancelTimer(std::optional<double> seconds, std::function<bool()> stopAsked = {});
    ~CancelTimer();
    CancelTimer(const CancelTimer&) = delete;
    CancelTimer& operator=(const CancelTimer&) = delete;

    const std::atomic<bool>* flag() const { return &cancelled_; }
    bool cancelled() const { return cancelled_.load(); }
    // Whether the host asked for the stop (rather than the time passing).
    bool stopWasAsked() const { return stopWasAsked_.load(); }
    void cancel() { cancelled_ = true; }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> stopWasAsked_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace draw3d
