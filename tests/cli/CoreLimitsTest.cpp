#include "cli/CoreLimits.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <thread>

TEST(CoreLimits, QuotasInEitherHierarchyRoundUpAndNoQuotaIsNone)
{
    const struct {
        const char* cpuMax;
        std::optional<int> cores;
    } unified[] = {
        {"max 100000\n", std::nullopt}, {"200000 100000\n", 2}, {"150000 100000", 2}, {"50000 100000\n", 1},
        {"100000 100000", 1},           {"1600000 100000", 16}, {"", std::nullopt},   {"garbage", std::nullopt},
        {"0 100000", std::nullopt},     {"100000 0", std::nullopt}, {"12x 100000", std::nullopt},
    };
    for (const auto& c : unified) {
        EXPECT_EQ(coresFromCpuMax(c.cpuMax), c.cores) << c.cpuMax;
    }
    const struct {
        const char* quota;
        const char* period;
        std::optional<int> cores;
    } v1[] = {
        {"-1\n", "100000\n", std::nullopt}, {"300000\n", "100000\n", 3}, {"250000", "100000", 3},
        {"", "100000", std::nullopt},        {"100000", "", std::nullopt}, {"1000", "100000", 1},
    };
    for (const auto& c : v1) {
        EXPECT_EQ(coresFromCfsQuota(c.quota, c.period), c.cores) << c.quota << " / " << c.period;
    }
}

TEST(CoreLimits, TheProcessGroupAndTheMountOfEachHierarchy)
{
    const std::string v2Only = "0::/user.slice/user-1000.slice/session-3.scope\n";
    const std::string hybrid =
        "12:pids:/user.slice\n"
        "4:cpu,cpuacct:/docker/abc\n"
        "3:cpuset:/docker/abc\n"
        "0::/docker/abc\n";
    const std::string v1Only = "5:memory:/x\n2:cpuacct,cpu:/batch/job:7\n";
    EXPECT_EQ(cgroupOf(v2Only, true), "/user.slice/user-1000.slice/session-3.scope");
    EXPECT_EQ(cgroupOf(v2Only, false), std::nullopt);
    EXPECT_EQ(cgroupOf(hybrid, true), "/docker/abc");
    EXPECT_EQ(cgroupOf(hybrid, false), "/docker/abc");
    EXPECT_EQ(cgroupOf(v1Only, false), "/batch/job:7");  // the path may hold colons
    EXPECT_EQ(cgroupOf(v1Only, true), std::nullopt);
    EXPECT_EQ(cgroupOf("", true), std::nullopt);

    const std::string mountInfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 0:26 / /sys/fs/cgroup rw,nosuid shared:9 - cgroup2 cgroup2 rw,nsdelegate\n"
        "31 22 0:27 /docker/abc /sys/fs/cgroup/cpu,cpuacct rw shared:10 master:3 - cgroup cgroup rw,cpu,cpuacct\n"
        "32 22 0:28 / /sys/fs/cgroup/cpuset rw - cgroup cgroup rw,cpuset\n"
        "33 22 0:29 / /mnt/with\\040space rw - cgroup2 none rw\n";
    const std::optional<CgroupMount> v2 = cgroupMount(mountInfo, true);
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->root, "/");
    EXPECT_EQ(v2->mountPoint, "/sys/fs/cgroup");
    const std::optional<CgroupMount> v1 = cgroupMount(mountInfo, false);
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->root, "/docker/abc");
    EXPECT_EQ(v1->mountPoint, "/sys/fs/cgroup/cpu,cpuacct");
    EXPECT_EQ(cgroupMount("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n", true), std::nullopt);
    const std::optional<CgroupMount> spaced = cgroupMount(mountInfo.substr(mountInfo.find("33 ")), true);
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->mountPoint, "/mnt/with space");

    const struct {
        CgroupMount mount;
        const char* group;
        const char* folder;
    } folders[] = {
        {{"/", "/sys/fs/cgroup"}, "/user.slice/a.scope", "/sys/fs/cgroup/user.slice/a.scope"},
        {{"/", "/sys/fs/cgroup/"}, "/", "/sys/fs/cgroup"},
        {{"/docker/abc", "/sys/fs/cgroup/cpu"}, "/docker/abc", "/sys/fs/cgroup/cpu"},
        {{"/docker/abc", "/sys/fs/cgroup/cpu"}, "/docker/abc/inner", "/sys/fs/cgroup/cpu/inner"},
        {{"/docker/abc", "/sys/fs/cgroup/cpu"}, "/docker/abcdef", "/sys/fs/cgroup/cpu"},
        {{"/docker/abc", "/sys/fs/cgroup/cpu"}, "/elsewhere", "/sys/fs/cgroup/cpu"},
    };
    for (const auto& c : folders) {
        EXPECT_EQ(cgroupFolder(c.mount, c.group), c.folder) << c.group;
    }
}

TEST(CoreLimits, MasksAndQuotasTogether)
{
    const struct {
        const char* mask;
        std::optional<int> cores;
    } masks[] = {{"ff", 8}, {"0x3", 2}, {"1", 1}, {"0", 0}, {"ffffffff,ffffffff", 64}, {"0X10", 1},
                 {"", std::nullopt}, {"0x", std::nullopt}, {"xyz", std::nullopt}};
    for (const auto& c : masks) {
        EXPECT_EQ(coresInMask(std::string(c.mask)), c.cores) << c.mask;
    }
    EXPECT_EQ(coresInMask(std::uint64_t{0x8000000000000001}), 2);
    const struct {
        int affinity;
        std::optional<int> quota;
        int cores;
    } together[] = {{16, std::nullopt, 16}, {16, 2, 2}, {2, 16, 2}, {0, std::nullopt, 1}, {4, 0, 1}, {1, 1, 1}};
    for (const auto& c : together) {
        EXPECT_EQ(usableCoresFrom(c.affinity, c.quota), c.cores) << c.affinity;
    }
}

#ifdef __linux__
// The thread's own mask narrowed to one core, as taskset narrows a process's.
TEST(CoreLimits, TheAffinityMaskNarrowsTheCores)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    const int before = usableCores();
    EXPECT_GE(before, 1);
    EXPECT_LE(before, CPU_COUNT(&saved));
    int first = 0;
    while (!CPU_ISSET(first, &saved)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int narrowed = usableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(narrowed, 1);
    EXPECT_EQ(usableCores(), before);
}
#endif
