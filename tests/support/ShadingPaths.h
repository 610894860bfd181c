#pragma once

#include "shading/PixelLanes.h"

#include <vector>

// The ways the renderer shades its pixels: four at a time in vector lanes,
// where the processor has them, and one at a time, the way of the builds
// without them (the browser's). A picture that must not change is drawn on
// each of them.
struct ShadingPath {
    const char* name;
    bool oneAtATime;
};

inline std::vector<ShadingPath> shadingPaths()
{
    std::vector<ShadingPath> paths;
#if defined(DRAW3D_HAVE_PIXEL_LANES)
    if (processorHasPixelLanes()) {
        paths.push_back({"vector lanes", false});
    }
#endif
    paths.push_back({"one pixel at a time", true});
    return paths;
}

// Draws on one path while it lives, on the usual one again after.
class ShadingPathInUse {
public:
    explicit ShadingPathInUse(const ShadingPath& path)
    {
#if defined(DRAW3D_HAVE_PIXEL_LANES)
        setScalarShadingForced(path.oneAtATime);
#else
        static_cast<void>(path);  // one pixel at a time is the only path
#endif
    }
    ~ShadingPathInUse()
    {
#if defined(DRAW3D_HAVE_PIXEL_LANES)
        setScalarShadingForced(false);
#endif
    }

    ShadingPathInUse(const ShadingPathInUse&) = delete;
    ShadingPathInUse& operator=(const ShadingPathInUse&) = delete;
};
