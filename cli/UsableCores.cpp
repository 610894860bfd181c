#include "cli/CoreLimits.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

// Linux: the affinity mask, then the CPU quota of the process's control
// group and of each group above it (the smallest holds), in the unified
// hierarchy or, on older systems, in the v1 cpu controller's.

namespace {

int hardwareCores()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

#ifdef __linux__
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int affinityCores()
{
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 4) {
        cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(cpus));
        if (set == nullptr) {
            break;
        }
        const std::size_t size = CPU_ALLOC_SIZE(static_cast<std::size_t>(cpus));
        CPU_ZERO_S(size, set);
        if (sched_getaffinity(0, size, set) == 0) {
            const int cores = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            return cores > 0 ? cores : hardwareCores();
        }
        CPU_FREE(set);
        if (errno != EINVAL) {
            break;  // EINVAL: the kernel's mask is larger than this one
        }
    }
    return hardwareCores();
}

std::optional<int> smaller(std::optional<int> a, std::optional<int> b)
{
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return std::min(*a, *b);
}

// The quotas from the group's folder up to the hierarchy's mount.
std::optional<int> quotaCores(bool unified)
{
    const std::optional<std::string> group = cgroupOf(fileText("/proc/self/cgroup"), unified);
    const std::optional<CgroupMount> mount = group ? cgroupMount(fileText("/proc/self/mountinfo"), unified)
                                                   : std::nullopt;
    if (!mount) {
        return std::nullopt;
    }
    std::string folder = cgroupFolder(*mount, *group);
    std::optional<int> cores;
    for (;;) {
        if (unified) {
            cores = smaller(cores, coresFromCpuMax(fileText(folder + "/cpu.max")));
        } else {
            cores = smaller(cores, coresFromCfsQuota(fileText(folder + "/cpu.cfs_quota_us"),
                                                     fileText(folder + "/cpu.cfs_period_us")));
        }
        const std::size_t slash = folder.rfind('/');
        if (folder.size() <= mount->mountPoint.size() || slash == std::string::npos || slash == 0) {
            return cores;
        }
        folder.erase(slash);
    }
}
#endif

}  // namespace

int usableCores()
{
#ifdef __linux__
    return usableCoresFrom(affinityCores(), smaller(quotaCores(true), quotaCores(false)));
#else
    return hardwareCores();
#endif
}
