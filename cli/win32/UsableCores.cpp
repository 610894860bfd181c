#include "cli/CoreLimits.h"

#include <windows.h>

#include <thread>

// The process's affinity mask (within its processor group); the whole
// machine when the system will not say.
int usableCores()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return usableCoresFrom(coresInMask(static_cast<std::uint64_t>(process)), std::nullopt);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}
