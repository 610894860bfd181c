#include "shading/PixelLanes.h"

#if defined(DRAW3D_HAVE_PIXEL_LANES)

#include <atomic>

namespace {

// The one answer the queues read, once for every few hundred pixels on every
// drawing thread: the processor's, unless one pixel at a time is forced.
std::atomic<bool>& lanesInUse()
{
    static std::atomic<bool> inUse{processorHasPixelLanes()};
    return inUse;
}

}  // namespace

bool processorHasPixelLanes()
{
    static const bool have = __builtin_cpu_supports("avx");
    return have;
}

void setScalarShadingForced(bool forced)
{
    lanesInUse().store(!forced && processorHasPixelLanes(), std::memory_order_relaxed);
}

bool pixelLanesInUse()
{
    return lanesInUse().load(std::memory_order_relaxed);
}

#endif
