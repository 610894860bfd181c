#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The cores this process may run on, 1 at least: on Linux those of its
// affinity mask, fewer when its control group's CPU quota allows fewer; on
// Windows those of its affinity mask.
int usableCores();

// The rules behind it, on the text of the files they read, so that they can
// be tried on any machine.

// The cores a quota of `quota` microseconds every `period` allows, rounded
// up; nothing when there is no quota.
std::optional<int> coresForQuota(long long quota, long long period);
// A cgroup v2 cpu.max file: "max 100000" (no quota) or "150000 100000".
std::optional<int> coresFromCpuMax(const std::string& text);
// cgroup v1: the cpu.cfs_quota_us file ("-1": no quota) and cpu.cfs_period_us.
std::optional<int> coresFromCfsQuota(const std::string& quotaText, const std::string& periodText);

// From /proc/self/cgroup, the process's group in the unified (v2) hierarchy
// or in the v1 hierarchy holding the cpu controller.
std::optional<std::string> cgroupOf(const std::string& procSelfCgroup, bool unified);

// From /proc/self/mountinfo, where that hierarchy is mounted and which of its
// groups is the mount's root.
struct CgroupMount {
    std::string root;
    std::string mountPoint;
};
std::optional<CgroupMount> cgroupMount(const std::string& mountInfo, bool unified);

// The folder of a group under its hierarchy's mount.
std::string cgroupFolder(const CgroupMount& mount, const std::string& group);

// The cores in an affinity mask written in hexadecimal ("ff", "0x3"), as
// Windows and taskset show them; nothing when it is not such a mask.
std::optional<int> coresInMask(const std::string& hexMask);
int coresInMask(std::uint64_t mask);

// The affinity's cores, fewer when a quota allows fewer; 1 at least.
int usableCoresFrom(int affinityCores, std::optional<int> quotaCores);
