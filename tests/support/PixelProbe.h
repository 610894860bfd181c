#pragma once

#include "platform/DrawBuffer.h"
#include "render3d/BufferDraw3D.h"
#include "support/RendererFixture.h"

#include <set>
#include <utility>

// Helpers for tests that look at which pixels a renderer wrote.

using Renderer = RendererFixture<BufferDraw3D>;

inline Renderer buildRenderer(_DRAW3DPARAM& param)
{
    return Renderer(param);
}

// The renderer writes alpha 255 only, so a pixel still holding this was not written.
constexpr _DRAWRGBAQUAD kUntouched = {1, 2, 3, 4};

inline bool samePixel(_DRAWRGBAQUAD a, _DRAWRGBAQUAD b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

using PixelSet = std::set<std::pair<int, int>>;

// The (column, row) of every pixel that no longer holds kUntouched.
inline PixelSet writtenPixels(const DrawBuffer& buffer)
{
    PixelSet written;
    for (int y = 0; y < buffer.getHeight(); ++y) {
        for (int x = 0; x < buffer.getWidth(); ++x) {
            if (!samePixel(buffer.getPixels()[y * buffer.getWidth() + x], kUntouched)) {
                written.insert({x, y});
            }
        }
    }
    return written;
}

// A buffer filled with kUntouched and a renderer over it, whose view starts
// at (xMin, yMin) with the same number of pixels per design unit on both axes.
class Canvas {
public:
    Canvas(int width, int height, double xMin, double yMin, double pixelsPerUnit) : buffer(width, height)
    {
        buffer.fill(kUntouched);
        param.buffer = &buffer;
        param.xMin = xMin;
        param.yMin = yMin;
        param.xMax = xMin + width / pixelsPerUnit;
        param.yMax = yMin + height / pixelsPerUnit;
    }

    // Builds the renderer from the record as it then stands.
    BufferDraw3D& build()
    {
        renderer = buildRenderer(param);
        return *renderer;
    }

    _DRAWRGBAQUAD at(int x, int y) const { return buffer.getPixels()[y * buffer.getWidth() + x]; }

    DrawBuffer buffer;
    _DRAW3DPARAM param;
    Renderer renderer;
};
