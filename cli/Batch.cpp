/*
 * Shares numbered tasks out over threads and keeps what they print on standard error from mixing.
 * The workers of runInParallel take indices from one counter and tell the Reporter after each
 * task. Its public methods lock mutex_, while drawProgress and clearProgress lock nothing and need
 * it held already.
 */
#include "cli/Batch.h"

#include "api/MessageText.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace draw3d;

Reporter::Reporter(std::size_t total) : total_(total), showProgress_(total > 1 && ::isatty(STDERR_FILENO) == 1) {}

void Reporter::line(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    clearProgress();
    std::fprintf(stderr, "draw3d: %s\n", printableText(text).c_str());
    lastLine_ = text;
    drawProgress();
}

std::string Reporter::lastLine()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return lastLine_;
}

void Reporter::advance()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    drawProgress();
}

void Reporter::finish()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Must come before the flag is cleared, as clearProgress does nothing once it is false.
    clearProgress();
    showProgress_ = false;
}

void Reporter::drawProgress()
{
    if (showProgress_) {
        std::fprintf(stderr, "\rdraw3d: %zu of %zu designs done", done_, total_);
        std::fflush(stderr);
    }
}

void Reporter::clearProgress()
{
    if (showProgress_) {
        std::fputs("\r\033[K", stderr);
    }
}

JobShare shareJobs(int jobsGiven, std::size_t designs)
{
    const int jobs = jobsGiven > 0 ? jobsGiven : usableCores();
    // With 8 jobs on 8 cores and 3 designs, 3 run at once with 8 / 3 = 2 threads each. No designs
    // still count as 1, which keeps the division below from being by zero.
    const std::size_t atOnce = std::max<std::size_t>(1, std::min<std::size_t>(designs, static_cast<std::size_t>(jobs)));
    // More threads on one picture than cores only take turns.
    return JobShare{jobs, std::clamp(jobs / static_cast<int>(atOnce), 1, usableCores())};
}

std::size_t runInParallel(std::size_t count, int jobs, const std::function<bool(std::size_t, int)>& task,
                          Reporter& reporter)
{
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failures{0};
    auto work = [&](int job) {
        // The atomic next++ gives each index to one thread only, and a thread stops at the first
        // index past the end.
        for (std::size_t i = next++; i < count; i = next++) {
            if (!task(i, job)) {
                ++failures;
            }
            reporter.advance();
        }
    };
    const std::size_t threads = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(jobs, 1)));
    std::vector<std::thread> workers;
    try {
        for (std::size_t i = 1; i < threads; ++i) {
            workers.emplace_back(work, static_cast<int>(i));
        }
    } catch (const std::system_error&) {
        // The system allows no more threads: the ones running share the work.
        reporter.line("warning: only " + std::to_string(workers.size() + 1) + " of " + std::to_string(threads) +
                      " jobs could be started; going on with " + std::to_string(workers.size() + 1));
    }
    // The calling thread is job 0, so the tasks are done even when no other thread could be
    // started.
    work(0);
    // The workers use this function's locals by reference, so it must not return before they end.
    for (std::thread& worker : workers) {
        worker.join();
    }
    return failures;
}
