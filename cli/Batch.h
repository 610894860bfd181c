#pragma once

#include "cli/CoreLimits.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

// The lines a command writes to standard error, one whole line at a time
// whichever thread writes it, and a progress line kept below them when
// standard error is a terminal.
class Reporter {
public:
    explicit Reporter(std::size_t total);

    // "draw3d: " and the text, as one printable line.
    void line(const std::string& text);
    // One more design done, rendered or not.
    void advance();
    // Removes the progress line, before a summary.
    void finish();
    // The text of the last line written, for a caller that also reports it elsewhere.
    std::string lastLine();

private:
    void drawProgress();
    void clearProgress();

    std::mutex mutex_;
    std::string lastLine_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool showProgress_;
};

// How a batch's jobs are shared out: how many there are, and the
// threads that draw and compress each picture.
struct JobShare {
    int jobs;  // -j, or one per usable core
    int threadsPerPicture;
};

// The share for -j (0: one job per usable core) and this many designs: one
// design per job while there are as many designs, and the jobs left over draw
// and compress one picture together, no more threads a picture than usable cores.
JobShare shareJobs(int jobsGiven, std::size_t designs);

// Runs task(0, job) .. task(count - 1, job) on up to `jobs` threads (each
// thread taking the next index in turn; job, from 0 to jobs - 1, names the
// thread, for what a job keeps from one task to the next) and returns how
// many tasks returned false. When the system refuses more threads, fewer
// run, with a warning.
std::size_t runInParallel(std::size_t count, int jobs, const std::function<bool(std::size_t, int)>& task,
                          Reporter& reporter);
