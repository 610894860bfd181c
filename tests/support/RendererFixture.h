#pragma once

#include "platform/DrawBuffer.h"
#include "render3d/Draw3D.h"
#include "render3d/Draw3DParam.h"

#include <algorithm>
#include <utility>

// How the tests and the benchmark make a renderer: a picture described once,
// and a renderer built for it through Draw3D::Build and given back to
// Draw3D::Destroy when it goes.

// A picture to render: its size in pixels, the view of the design it shows,
// the thread width in design units, and the settings and modes that are
// varied. With the defaults one design unit is one pixel.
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
    bool maskMode = false;
    bool ghostMode = false;

    // The renderer's parameters for this picture in `buffer`; the fields not
    // named here at their defaults.
    _DRAW3DPARAM param(DrawBuffer& buffer) const
    {
        _DRAW3DPARAM p;
        p.buffer = &buffer;
        p.xMin = xMin;
        p.yMin = yMin;
        p.xMax = xMax;
        p.yMax = yMax;
        p.threadWidth = threadWidth;
        p.flatWhenThin = flatWhenThin;
        p.repeatableVariation = repeatableVariation;
        return p;
    }
    double xScale() const { return width / (xMax - xMin); }
    double yScale() const { return height / (yMax - yMin); }
    // The thread width in pixels as the renderer clamps it (2 to 20 by default).
    double threadPixels() const
    {
        const _DRAW3DPARAM defaults;
        const double pixels = (yScale() + xScale()) * threadWidth * 0.5;
        // Raised to the least width first, then cut to the greatest, as the renderer does.
        const double raised = std::max<double>(pixels, defaults.minThreadPixels);
        return std::clamp(std::min<double>(raised, defaults.maxThreadPixels), 1.0, 1000.0);
    }
};

// A width x height buffer over the view from (xMin, yMin) to (xMax, yMax).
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

// The renderer Draw3D::Build gives for a record, owned: R is Draw3D for what
// callers of the library see, the renderer's own class for tests that look
// inside. Empty when no renderer could be built.
template <typename R = Draw3D>
class RendererFixture {
public:
    RendererFixture() = default;
    explicit RendererFixture(_DRAW3DPARAM& param) : renderer_(static_cast<R*>(Draw3D::Build(&param))) {}
    // For the setup's picture in `buffer`, its modes set.
    RendererFixture(const RendererSetup& setup, DrawBuffer& buffer)
    {
        _DRAW3DPARAM param = setup.param(buffer);
        renderer_ = static_cast<R*>(Draw3D::Build(&param));
        if (renderer_ != nullptr) {
            renderer_->setMaskMode(setup.maskMode);
            renderer_->setGhostMode(setup.ghostMode);
        }
    }
    ~RendererFixture() { Draw3D::Destroy(renderer_); }

    RendererFixture(RendererFixture&& other) noexcept : renderer_(std::exchange(other.renderer_, nullptr)) {}
    RendererFixture& operator=(RendererFixture&& other) noexcept
    {
        std::swap(renderer_, other.renderer_);
        return *this;
    }
    RendererFixture(const RendererFixture&) = delete;
    RendererFixture& operator=(const RendererFixture&) = delete;

    R* get() const { return renderer_; }
    R* operator->() const { return renderer_; }
    R& operator*() const { return *renderer_; }
    explicit operator bool() const { return renderer_ != nullptr; }

private:
    R* renderer_ = nullptr;
};
