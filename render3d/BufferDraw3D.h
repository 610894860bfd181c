#pragma once

#include "platform/PixelFormat.h"
#include "raster/SegmentClip.h"
#include "raster/SpanSink.h"
#include "render3d/CoverageSink.h"
#include "render3d/DirectCoverage.h"
#include "render3d/RendererState.h"
#include "render3d/SegmentPipeline.h"
#include "render3d/StitchDraw3D.h"
#include "shading/SegmentSetup.h"
#include "shading/ShadeTable.h"

// The renderer that paints shaded thread into a pixel buffer. It keeps the
// frame (the record's settings, the view and its scales) and the state it
// draws in (render3d/RendererState.h), and hands the work to the stages: a
// segment in design units goes through the segment pipeline
// (render3d/SegmentPipeline.h) into the coverage sink of the moment: the
// pixels at once (render3d/DirectCoverage.h), or the notes of a stitch list
// drawn back to front (render3d/DeferredCoverage.h). Sequins come to the
// same sinks as points and segments (render3d/SequinDrawing.cpp).
class BufferDraw3D : public StitchDraw3D {
public:
    static constexpr int kRecentPoints = ::kRecentPoints;

    explicit BufferDraw3D(_DRAW3DPARAM* param);
    // The same in the thick rasterizer's span buffers of a renderer done with them.
    BufferDraw3D(_DRAW3DPARAM* param, raster::ThickThread::Spans kept);
    ~BufferDraw3D() override;

    BufferDraw3D(const BufferDraw3D&) = delete;
    BufferDraw3D& operator=(const BufferDraw3D&) = delete;

    // Draw3D slots.
    void setColor(unsigned long color) override;
    void setMaskColor(unsigned long color) override;
    void setGhostColor(unsigned long color) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void drawCircle(double x, double y, double radius) override;
    void setMaskMode(bool on) override;
    void setGhostMode(bool on) override;
    void reservedSlot(double, double, double, double) override;
    void drawSequinShape(double x, double y, double xRadius, double yRadius, int proportional, double holeRadius,
                         VGUIDWrapper* shape, double angle) override;
    double getThreadWidth() override;
    void setThreadWidth(double width) override;
    // The stitch list drawn back to front (render3d/DeferredCoverage.h).
    int drawStitches(VStitch** stitches, int count, ThreadPalette* palette, int unused) override;

    // The ring of recent distinct end points, read by the joint test.
    void rememberPoint(double x, double y) { state.rememberPoint(x, y); }

    // While it lives, the renderer's coverings go to `sink` instead of its
    // direct coverage; then they go there again.
    class Diverted {
    public:
        Diverted(BufferDraw3D& renderer, CoverageSink& sink) : renderer_(renderer) { renderer.coverage = &sink; }
        ~Diverted() { renderer_.coverage = &renderer_.direct; }

        Diverted(const Diverted&) = delete;
        Diverted& operator=(const Diverted&) = delete;

    private:
        BufferDraw3D& renderer_;
    };

    // --- the segment pipeline: clip, set up, cover ---
    SegmentPipeline pipeline() const
    {
        return {view(), threadWidth, maxStitchPixels, repeatableVariation, flatWhenThin};
    }
    void drawSegment(double x0, double y0, double x1, double y1) { pipeline().draw(state, *coverage, x0, y0, x1, y1); }
    bool segmentTouchesView(double x0, double y0, double x1, double y1) const
    {
        return pipeline().touchesView(x0, y0, x1, y1);
    }
    static bool crossesEdge(double a0, double b0, double a1, double b1, double c, double lo, double hi)
    {
        return raster::crossesEdge(a0, b0, a1, b1, c, lo, hi);
    }
    static double interpolateAt(double a0, double b0, double a1, double b1, double a)
    {
        return raster::interpolateAt(a0, b0, a1, b1, a);
    }
    void clipAndTransform(double& x0, double& y0, double& x1, double& y1) const
    {
        pipeline().clipAndTransform(x0, y0, x1, y1);
    }
    // A thick segment in pixels, into the sink of the moment: noted while a
    // stitch list is drawn back to front, covered otherwise.
    void drawThickSegment(double x0, double y0, double x1, double y1) { coverage->thickSegment(x0, y0, x1, y1); }
    void drawThinSegment(double x0, double y0, double x1, double y1);

    // The thick rasterizer's parts in this renderer's thread, into its sink.
    void drawThickDot(double cx, double cy);
    void drawCapLeft(double cx, double cy);
    void drawCapRight(double cx, double cy);
    void drawCapLow(double cx, double cy);
    void drawCapHigh(double cx, double cy);
    void drawThickGeneral(double x0, double y0, double x1, double y1);

    // --- segment set-up and colour variation, in this renderer's state ---
    void setUpSegment(double x0, double y0, double x1, double y1) { pipeline().setUp(state, x0, y0, x1, y1); }
    bool endJoinsRecent() { return pipeline().endJoinsRecent(state); }
    bool endLiesAlongPair(double xa, double ya, double xb, double yb) const;
    _DRAWHLSAQUAD variedColor(_DRAWHLSAQUAD hls) const { return pipeline().variedColor(state, hls); }
    // The step r that picks the variation: from the stitch's coordinates, or rand().
    int variationValue() const { return pipeline().variationValue(state); }
    double acrossDistance(double x, double y) const { return state.shading.acrossDistance(x, y); }

    // --- pixels, in doubles or in indices, into the sink ---
    void plotDesignPoint(double x, double y);
    // The last pixel a run of design points reached.
    struct PixelRun {
        int x = -1;
        int y = -1;
    };
    // The same for one of a run of points that often share a pixel (a ring
    // far smaller in pixels than in design units): a point on the pixel of
    // the run's previous point is not shaded again, as it would store the
    // same colour.
    void plotDesignPoint(double x, double y, PixelRun& run);
    void plotPixel(double x, double y);
    void fillRow(int x0, int x1, int y);
    void fillRow(double x0, double x1, double y);
    void fillColumn(int x, int y0, int y1);
    void fillColumn(double x, double y0, double y1);
    // A design position in pixels.
    double pixelX(double x) const { return (x - xMin) * xScale; }
    double pixelY(double y) const { return (y - yMin) * yScale; }
    raster::View view() const { return {xMin, xMax, yMin, yMax, xScale, yScale}; }

    // --- sequin outlines ---
    void drawPolygons(const double* points, const int* counts, int polygonCount);
    void drawPolygon(const double* points, int count);

    // Where coverings go now: the notes while a stitch list is drawn back to
    // front, the direct coverage otherwise.
    SpanSink& sink() { return *coverage; }

    // Fields, in declaration order after the StitchDraw3D settings.
    _DRAW3DPARAM* param;
    _DRAWRGBAQUAD ghostColor;
    _DRAWRGBAQUAD* pixels;
    int width;
    int height;
    double xMin;
    double xMax;
    double yMin;
    double yMax;
    double threadWidth;
    int minThreadPixels;
    int maxThreadPixels;
    int flatThreadPixels;
    bool flatWhenThin;
    bool repeatableVariation;
    double xScale;
    double yScale;
    double maxStitchPixels;

    // Where the thread is, the ring of recent points, the shading state.
    RendererState state;
    // The colours of every shaded lightness of the threads drawn lately, so
    // that a pixel costs a look-up rather than the colour rules.
    ShadeTables shadeTables;
    // Coverings carried out at once, shaded in the state above.
    DirectCoverage direct;
    // Where coverings go: the direct coverage, or what diverts them.
    CoverageSink* coverage = &direct;

private:
    // The thread colour's HLS follows it; so does the segment's before any segment is set up.
    void refreshColorHLS();
};
