/*
 * Checks at run time whether AVX shading can run.
 */
#include "shading/PixelLanes.h"

#if defined(DRAW3D_HAVE_PIXEL_LANES)

bool processorHasPixelLanes()
{
    // Asked once, on the first call, then kept.
    static const bool have = __builtin_cpu_supports("avx");
    return have;
}

#endif
