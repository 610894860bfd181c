#include "cli/Batch.h"

#include <gtest/gtest.h>

#include <algorithm>

// -j shared out: a design a job while there are as many designs, the jobs
// left over drawing each picture together; no -j means one job a usable core.
TEST(JobShare, JobsLeftOverDrawEachPicture)
{
    const struct {
        int jobsGiven;
        std::size_t designs;
        int jobs;
        int threadsPerPicture;
    } cases[] = {
        {1, 1, 1, 1}, {8, 1, 8, 8}, {8, 3, 8, 2}, {8, 8, 8, 1}, {8, 100, 8, 1}, {3, 0, 3, 3}, {5, 2, 5, 2},
    };
    for (const auto& c : cases) {
        const JobShare share = shareJobs(c.jobsGiven, c.designs);
        EXPECT_EQ(share.jobs, c.jobs) << c.jobsGiven << " " << c.designs;
        EXPECT_EQ(share.threadsPerPicture, std::min(c.threadsPerPicture, usableCores())) << c.jobsGiven << " " << c.designs;
    }
    const JobShare own = shareJobs(0, 1);
    EXPECT_EQ(own.jobs, usableCores());
    EXPECT_EQ(own.threadsPerPicture, usableCores());
    EXPECT_GE(usableCores(), 1);
    // However many jobs are asked for, no picture takes more threads than there are cores.
    EXPECT_EQ(shareJobs(1024, 1).threadsPerPicture, usableCores());
    EXPECT_EQ(shareJobs(1024, 1).jobs, 1024);
}
