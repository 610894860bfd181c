#pragma once

#include "platform/PixelFormat.h"
#include "raster/SegmentClip.h"
#include "raster/SpanSink.h"
#include "raster/ThickThread.h"
#include "render3d/StitchDraw3D.h"
#include "shading/PixelWriter.h"
#include "shading/SegmentSetup.h"
#include "shading/ShadeTable.h"
#include "shading/ShadingState.h"

class DeferredCoverage;

// The renderer that paints shaded thread into a pixel buffer: the glue of the
// pipeline. A segment in design units is rejected and clipped against the
// view (raster/SegmentClip.h), set up for the shading (shading/SegmentSetup.h)
// and rasterized (raster/ThickThread.h) into a sink: its pixel writer
// (shading/PixelWriter.h), or the notes of a stitch list drawn back to front
// (render3d/DeferredCoverage.h). Sequins come to the same sinks as points
// and segments (render3d/SequinDrawing.cpp).
class BufferDraw3D : public StitchDraw3D {
public:
    static constexpr int kRecentPoints = ::kRecentPoints;

    explicit BufferDraw3D(_DRAW3DPARAM* param);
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
    void rememberPoint(double x, double y);

    // What of the renderer's state the stitches still to come read: where
    // the thread is, the ring of recent points, the segment set up last or
    // held, and the shading state with the thread colour.
    struct Continuation;
    Continuation continuation() const;
    // Takes up a state another renderer of the same settings left.
    void continueFrom(const Continuation& state);

    // --- the segment pipeline: clip, set up, cover ---
    void drawSegment(double x0, double y0, double x1, double y1);
    bool segmentTouchesView(double x0, double y0, double x1, double y1) const;
    static bool crossesEdge(double a0, double b0, double a1, double b1, double c, double lo, double hi)
    {
        return raster::crossesEdge(a0, b0, a1, b1, c, lo, hi);
    }
    static double interpolateAt(double a0, double b0, double a1, double b1, double a)
    {
        return raster::interpolateAt(a0, b0, a1, b1, a);
    }
    void clipAndTransform(double& x0, double& y0, double& x1, double& y1) const;
    // A thick segment in pixels: noted while a stitch list is drawn back to
    // front, covered otherwise.
    void drawThickSegment(double x0, double y0, double x1, double y1);
    // Covers it now: cut to the raster window, every run through one queue.
    void coverThickSegment(double x0, double y0, double x1, double y1);
    void drawThinSegment(double x0, double y0, double x1, double y1);

    // The thick rasterizer's parts in this renderer's thread, into its sink.
    void drawThickDot(double cx, double cy);
    void drawCapLeft(double cx, double cy);
    void drawCapRight(double cx, double cy);
    void drawCapLow(double cx, double cy);
    void drawCapHigh(double cx, double cy);
    void drawThickGeneral(double x0, double y0, double x1, double y1);

    // --- segment set-up and colour variation, in this renderer's state ---
    void setUpSegment(double x0, double y0, double x1, double y1);
    // While a stitch list is drawn back to front, a segment that cannot reach
    // the rows the writer draws is not set up unless something reads the
    // state it would leave before the next segment's set-up replaces it: its
    // set-up is held, with what it reads, and made by makeHeldSetUp.
    void holdSetUp(double x0, double y0, double x1, double y1);
    void makeHeldSetUp()
    {
        if (heldSetUp.held) {
            makeSetUpHeld();
        }
    }
    bool endJoinsRecent();
    bool endLiesAlongPair(double xa, double ya, double xb, double yb) const;
    _DRAWHLSAQUAD variedColor(_DRAWHLSAQUAD hls) const;
    // The step r that picks the variation: from the stitch's coordinates, or rand().
    int variationValue() const;
    double acrossDistance(double x, double y) const { return shading.acrossDistance(x, y); }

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
    // A design position in pixels. Defined here, as the joint test brings
    // ten points a segment to pixels.
    double pixelX(double x) const { return (x - xMin) * xScale; }
    double pixelY(double y) const { return (y - yMin) * yScale; }
    raster::View view() const { return {xMin, xMax, yMin, yMax, xScale, yScale}; }

    // --- sequin outlines ---
    void drawPolygons(const double* points, const int* counts, int polygonCount);
    void drawPolygon(const double* points, int count);

    // Where coverings go now: the notes while a stitch list is drawn back to
    // front, the pixel writer otherwise.
    SpanSink& sink();

    // Fields, in declaration order after the StitchDraw3D settings.
    _DRAW3DPARAM* param;
    _DRAWRGBAQUAD ghostColor;
    double fromX = 0.0;
    double fromY = 0.0;
    double toX = 0.0;
    double toY = 0.0;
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
    // The thread in pixels, the colours and modes, and the segment set up
    // last: what the rasterizers and the shading read.
    ShadingState shading;
    // The thick rasterizer with its span buffers.
    raster::ThickThread thick;
    double recentX[kRecentPoints];
    double recentY[kRecentPoints];
    int recentIndex;
    // The same ring as the joint test reads it. Brought up to date only when
    // a joint is tested: a renderer drawing a band of rows sets up few of
    // the segments whose points pass through the ring.
    RecentPairs recentPairs;
    // Points the ring took since recentPairs was brought up to date, at most
    // the ring's size.
    int pairsBehind = 0;
    double maxStitchPixels;

    struct HeldSetUp {
        bool held = false;
        double x0, y0, x1, y1;
        double fromX, fromY, toX, toY;
        double recentX[kRecentPoints];
        double recentY[kRecentPoints];
    };
    HeldSetUp heldSetUp;

    struct Continuation {
        double fromX, fromY, toX, toY;
        ShadingState shading;
        bool segmentPrepared;
        double recentX[kRecentPoints];
        double recentY[kRecentPoints];
        int recentIndex;
        HeldSetUp heldSetUp;

        // Whether a renderer in this state draws what one in `other` draws
        // from the same calls on. The rings are compared newest first, as
        // they are read: where each starts in its slots does not matter.
        bool drawsAs(const Continuation& other) const;
    };

    // False until the first segment is set up; until then the segment fields
    // describe a point segment at the origin in the current thread colour.
    bool segmentPrepared = false;

    // The colours of every shaded lightness of the threads drawn lately, so
    // that a pixel costs a look-up rather than the colour rules.
    ShadeTables shadeTables;
    // The one layer that stores pixels, in the state above.
    PixelWriter writer;
    // While a stitch list is drawn back to front, the notes coverings go to
    // instead of being carried out; null otherwise, and while the notes are
    // carried out.
    DeferredCoverage* deferredCoverage = nullptr;

private:
    void makeSetUpHeld();
    // The thread colour's HLS follows it; so does the segment's before any segment is set up.
    void refreshColorHLS();
};
