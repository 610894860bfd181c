#include "platform/DrawBuffer.h"
#include "platform/VStitch.h"
#include "render3d/Draw3D.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct RendererDeleter {
    void operator()(Draw3D* renderer) const { Draw3D::Destroy(renderer); }
};

}  // namespace

int draw3DOnCDC(CDC* dc, _DRAW3DPARAM* param, VStitch** stitches, int count, ThreadPalette* palette, int blitMode)
{
    if (count < 1 || stitches == nullptr) {
        return 0;
    }

    // Null entries are skipped here as the interpreter skips them; a list of
    // nothing but nulls has no extent and draws nothing.
    int first = 0;
    while (first < count && stitches[first] == nullptr) {
        ++first;
    }
    if (first == count) {
        return 0;
    }
    int minX = stitches[first]->xval();
    int maxX = minX;
    int minY = stitches[first]->yval();
    int maxY = minY;
    for (int i = first + 1; i < count; ++i) {
        if (stitches[i] == nullptr) {
            continue;
        }
        const int x = stitches[i]->xval();
        const int y = stitches[i]->yval();
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }

    _DRAW3DPARAM local;
    std::memcpy(static_cast<void*>(&local), param, sizeof(_DRAW3DPARAM));

    CDCBuffer buffer(dc, minX, minY, maxX - minX, maxY - minY);
    local.buffer = buffer.getBuffer();
    local.xMin = minX;
    local.yMin = minY;
    local.xMax = maxX;
    local.yMax = maxY;

    {
        // Destroyed before the blit, and on the way out of an exception.
        std::unique_ptr<Draw3D, RendererDeleter> renderer(Draw3D::Build(&local));
        if (!renderer) {
            return 1;
        }
        renderer->drawStitches(stitches, count, palette, 0);
    }

    buffer.blit(blitMode);
    return 0;
}
