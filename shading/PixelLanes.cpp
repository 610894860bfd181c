#include "shading/PixelLanes.h"

#if defined(DRAW3D_HAVE_PIXEL_LANES)

#include <atomic>

namespace {

// Read once for every few hundred pixels queued, on every drawing thread.
std::atomic<bool> scalarShadingForced{false};

}  // namespace

bool processorHasPixelLanes()
{
    static const bool have = __builtin_cpu_supports("avx");
    return have;
}

void setScalarShadingForced(bool forced)
{
    scalarShadingForced.store(forced, std::memory_order_relaxed);
}

bool pixelLanesInUse()
{
    return processorHasPixelLanes() && !scalarShadingForced.load(std::memory_order_relaxed);
}

#endif
