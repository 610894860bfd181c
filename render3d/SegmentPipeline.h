#pragma once

#include "raster/SegmentClip.h"
#include "render3d/CoverageSink.h"
#include "render3d/RendererState.h"

#include "platform/PixelFormat.h"

// The way of one segment in design units to the pixels: rejected against the
// view grown by half a thread width, clipped to it grown by eight and
// brought to pixels (raster/SegmentClip.h), set up for the shading in the
// renderer's state (shading/SegmentSetup.h), refused when longer than the
// longest stitch allowed, and handed to a sink to cover. Its members are the
// renderer's settings it reads.
struct SegmentPipeline {
    raster::View view;
    // Design units: the margins of the rejection and of the clip.
    double threadWidth;
    // The longest segment covered, pixels.
    double maxStitchPixels;
    bool repeatableVariation;
    // Flat-when-thin thread takes the strong steps of the variation.
    bool flatWhenThin;

    void draw(RendererState& state, CoverageSink& sink, double x0, double y0, double x1, double y1) const;

    bool touchesView(double x0, double y0, double x1, double y1) const
    {
        return raster::segmentTouchesView(view, threadWidth, x0, y0, x1, y1);
    }
    void clipAndTransform(double& x0, double& y0, double& x1, double& y1) const
    {
        raster::clipAndTransform(view, threadWidth, x0, y0, x1, y1);
    }

    // The set-up of the segment in pixels, in the state: its line, whether
    // its end joins a recent stitch, its varied colour.
    void setUp(RendererState& state, double x0, double y0, double x1, double y1) const;
    // Whether the stitch's end (the state's toX, toY) lies alongside a pair
    // of the ring of recent points, for the segment the state has set up.
    bool endJoinsRecent(RendererState& state) const
    {
        return ::endJoinsRecent(state.shading, state.recentPairs(view), view.pixelX(state.toX),
                                view.pixelY(state.toY));
    }
    // The step r that picks the variation: from the stitch's coordinates, or rand().
    int variationValue(const RendererState& state) const
    {
        return ::variationValue(repeatableVariation, state.fromX, state.fromY, state.toX, state.toY);
    }
    _DRAWHLSAQUAD variedColor(const RendererState& state, _DRAWHLSAQUAD hls) const
    {
        return ::variedColor(hls, state.shading, flatWhenThin, variationValue(state));
    }
};
