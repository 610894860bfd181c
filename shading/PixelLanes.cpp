#include "shading/PixelLanes.h"

#if defined(__x86_64__)

bool processorHasPixelLanes()
{
    static const bool have = __builtin_cpu_supports("avx");
    return have;
}

#endif
