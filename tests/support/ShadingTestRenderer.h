#pragma once

#include "platform/DrawBuffer.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/Draw3D.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

// How a test renderer is made: its buffer and view, and the settings read once.
struct RendererSetup {
    int width = 100;
    int height = 100;
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 100.0;
    double yMax = 100.0;
    double threadWidth = 3.0;
    bool flatWhenThin = false;
    bool repeatableVariation = true;
};

// A buffer of width x height pixels over the view from (xMin, yMin) to (xMax, yMax).
inline RendererSetup viewOf(int width, int height, double xMin, double yMin, double xMax, double yMax)
{
    RendererSetup setup;
    setup.width = width;
    setup.height = height;
    setup.xMin = xMin;
    setup.yMin = yMin;
    setup.xMax = xMax;
    setup.yMax = yMax;
    return setup;
}

// A renderer over a buffer of its own, built through Draw3D::Build. With the
// default view one design unit is one pixel, so threadWidth is threadPixels.
class ShadingTestRenderer {
public:
    explicit ShadingTestRenderer(const RendererSetup& setup = RendererSetup{})
        : buffer_(setup.width, setup.height)
    {
        _DRAW3DPARAM param;
        param.buffer = &buffer_;
        param.xMin = setup.xMin;
        param.yMin = setup.yMin;
        param.xMax = setup.xMax;
        param.yMax = setup.yMax;
        param.threadWidth = setup.threadWidth;
        param.flatWhenThin = setup.flatWhenThin;
        param.repeatableVariation = setup.repeatableVariation;
        renderer_ = static_cast<BufferDraw3D*>(Draw3D::Build(&param));
        EXPECT_NE(renderer_, nullptr);
    }
    ~ShadingTestRenderer() { Draw3D::Destroy(renderer_); }

    ShadingTestRenderer(const ShadingTestRenderer&) = delete;
    ShadingTestRenderer& operator=(const ShadingTestRenderer&) = delete;

    BufferDraw3D* operator->() const { return renderer_; }
    DrawBuffer& buffer() { return buffer_; }
    _DRAWRGBAQUAD pixel(int x, int y) const
    {
        return buffer_.getPixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer_.getWidth()) +
                                   static_cast<std::size_t>(x)];
    }

private:
    DrawBuffer buffer_;
    BufferDraw3D* renderer_ = nullptr;
};

// A pixel as (blue, green, red, alpha), for comparing and printing.
inline std::array<int, 4> channels(_DRAWRGBAQUAD q)
{
    return {q.blue, q.green, q.red, q.alpha};
}
