#pragma once

#include "raster/SpanSink.h"

#include <cmath>
#include <memory>

namespace raster {

// Thick thread: the pixels whose centres lie within r = threadPixels / 2 of
// a segment in pixels, boundaries included, handed to a sink as rows and
// columns. Round ends are half discs; flat ends (flat thread) are cut square
// across the segment. Pixel indices come from floor and ceil only.
//
// The slanted case works line by line across its major axis in two span
// buffers that the rasterizer owns and grows: for every line the highest
// (spanA) and lowest (spanB) covered minor coordinate.
class ThickThread {
public:
    // Span buffers of `capacity` lines to start with (twice the larger side
    // of the picture suffices for every segment inside it).
    explicit ThickThread(int capacity);

    // The span buffers, handed from a rasterizer done with them to the next.
    struct Spans {
        std::unique_ptr<int[]> a;
        std::unique_ptr<int[]> b;
        int capacity = 0;
    };
    // The same in the buffers given where they hold as many lines.
    ThickThread(int capacity, Spans kept);
    // Gives its buffers up; it cannot draw slanted bands afterwards.
    Spans releaseSpans();

    // The segment as the pipeline hands it over: a dot when both ends share a
    // pixel position (within 1e-6), a run along a row or a column when one
    // coordinate does, the slanted band otherwise. The caller cuts the
    // segment to the raster window first (raster/RasterWindow.h).
    void draw(double x0, double y0, double x1, double y1, double threadPixels, bool flat, SpanSink& sink);

    static void dot(double cx, double cy, double threadPixels, SpanSink& sink);
    static void horizontal(double x0, double y0, double x1, double threadPixels, SpanSink& sink);
    static void vertical(double x0, double y0, double y1, double threadPixels, SpanSink& sink);
    // The half discs that end an axis-aligned band, on the side named.
    static void capLeft(double cx, double cy, double threadPixels, SpanSink& sink);
    static void capRight(double cx, double cy, double threadPixels, SpanSink& sink);
    static void capLow(double cx, double cy, double threadPixels, SpanSink& sink);
    static void capHigh(double cx, double cy, double threadPixels, SpanSink& sink);
    // The slanted band; nothing when the segment is axis-aligned within 1e-6.
    void general(double x0, double y0, double x1, double y1, double threadPixels, bool flat, SpanSink& sink);

    // How far beyond its end points' box the pixels of a segment drawn with
    // `draw` may lie, along x and along y (the proof is with the function).
    struct Reach {
        double x, y;
    };
    static Reach reach(double threadPixels, double x0, double y0, double x1, double y1);

    const int* spanA() const { return spanA_.get(); }
    const int* spanB() const { return spanB_.get(); }
    int spanCapacity() const { return spanCapacity_; }

private:
    std::unique_ptr<int[]> spanA_;
    std::unique_ptr<int[]> spanB_;
    int spanCapacity_;
};

// Every pixel a thick segment covers lies within its end points' box grown by
// the reach (with r half the thread width). Along the segment's main
// direction (x when |dx| >= |dy|, as the rasterizer has it) the lines that
// get pixels are the band lines, between the end points (or, for a segment
// between two neighbouring lines, the one line just beyond it), and the
// lines of the ends, within r of an end point: within r + 1. Across it,
// every value stored for a line is a floor or a ceil of: an end point's
// minor coordinate plus or minus at most r (the end discs and arcs, and the
// flat cuts, whose reach (1 / m) u is r aM / L); a band edge, half a line's
// cut w = r L / aM <= r sqrt 2 from the centre line, which on a band line
// lies between the end points (beyond them by less than m <= 1 on the one
// line of a segment between two lines), the walk following the edge's floor
// or ceil; or those edges continued beyond the ends, which come back toward
// the end point's own minor coordinate (by m t < m u < w): within
// sqrt 2 r + 1 of the box, and 1.5 r + 1 leaves room for the rounding.
// Rows, columns and dots stay within r. Inline: it is asked for every
// segment noted.
inline ThickThread::Reach ThickThread::reach(double threadPixels, double x0, double y0, double x1, double y1)
{
    const double r = threadPixels * 0.5;
    const double along = r + 1.0;
    const double across = 1.5 * r + 1.0;
    return std::fabs(x1 - x0) >= std::fabs(y1 - y0) ? Reach{along, across} : Reach{across, along};
}

}  // namespace raster
