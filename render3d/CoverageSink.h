#pragma once

#include "raster/SpanSink.h"

// Where a renderer's coverings go, each made in the shading state the sink
// reads: the runs and points of the rasterizers, and thick segments whole,
// in pixels, as the segment pipeline hands them over once they are set up.
// The two sinks: the pixels at once (DirectCoverage) or the notes of a
// stitch list drawn back to front (DeferredCoverage).
class CoverageSink : public SpanSink {
public:
    virtual void thickSegment(double x0, double y0, double x1, double y1) = 0;

protected:
    ~CoverageSink() = default;
};
