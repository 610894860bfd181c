#include "render3d/SegmentPipeline.h"

void SegmentPipeline::draw(RendererState& state, CoverageSink& sink, double x0, double y0, double x1,
                           double y1) const
{
    if (!touchesView(x0, y0, x1, y1)) {
        return;
    }
    clipAndTransform(x0, y0, x1, y1);
    // The set-up runs (and varies the colour) even for a segment refused
    // below. A NaN length fails the inclusive test and draws nothing.
    setUp(state, x0, y0, x1, y1);
    if (state.shading.segmentLength <= maxStitchPixels) {
        sink.thickSegment(x0, y0, x1, y1);
    }
}

void SegmentPipeline::setUp(RendererState& state, double x0, double y0, double x1, double y1) const
{
    ShadingState& shading = state.shading;
    setUpLine(shading, x0, y0, x1, y1);
    shading.endJoined = endJoinsRecent(state);
    const int r = variationValue(state);
    shading.variation = static_cast<unsigned char>(r % 10);
    shading.segmentHLS = ::variedColor(shading.colorHLS, shading, flatWhenThin, r);
    state.segmentPrepared = true;
}
