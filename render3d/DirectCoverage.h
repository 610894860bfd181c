#pragma once

#include "platform/PixelFormat.h"
#include "raster/ThickThread.h"
#include "render3d/CoverageSink.h"
#include "shading/PixelWriter.h"
#include "shading/ShadeTable.h"
#include "shading/ShadingState.h"

// Coverings carried out at once into a width x height picture, shaded in
// `shading`: runs and points through the pixel writer, thick segments cut
// to the raster window and covered through the thick rasterizer's span
// buffers, all the runs of one segment through one queue.
class DirectCoverage final : public CoverageSink {
public:
    // The thick rasterizer's span buffers are those kept, where they are enough.
    DirectCoverage(_DRAWRGBAQUAD* pixels, int width, int height, ShadingState& shading, ShadeTables& tables,
                   raster::ThickThread::Spans kept = {});

    void thickSegment(double x0, double y0, double x1, double y1) override;
    void row(int x0, int x1, int y) override { writer.row(x0, x1, y); }
    void column(int x, int y0, int y1) override { writer.column(x, y0, y1); }
    void point(int x, int y) override { writer.point(x, y); }
    void rows(int first, int step, const int* lows, const int* highs, int count) override
    {
        writer.rows(first, step, lows, highs, count);
    }
    void columns(int first, int step, const int* lows, const int* highs, int count) override
    {
        writer.columns(first, step, lows, highs, count);
    }

    // Whether there is a picture to draw into.
    bool drawable() const { return pixels != nullptr && width > 0 && height > 0; }

    _DRAWRGBAQUAD* pixels;
    int width;
    int height;
    // The state every covering is shaded in; the notes of a list drawn back
    // to front set it to each note's own while they are carried out.
    ShadingState& shading;
    // The one layer that stores pixels.
    PixelWriter writer;
    // The thick rasterizer with its span buffers (twice the longer side).
    raster::ThickThread thick;
};
