#pragma once

#include "platform/PixelFormat.h"
#include "render3d/StitchDraw3D.h"
#include "shading/PixelWriter.h"
#include "shading/ShadeTable.h"
#include "shading/ShadingState.h"

#include <memory>

class DeferredCoverage;

// The renderer that paints shaded thread into a pixel buffer. Its operations
// are spread over the pipeline's folders: the frame here in render3d/, the
// segment pipeline and rasterizers in raster/, the set-up, shading and pixel
// writers in shading/, and the sequins in sequins/.
class BufferDraw3D : public StitchDraw3D {
public:
    static constexpr int kRecentPoints = 10;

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
    // The stitch list drawn back to front (shading/DeferredCoverage.h).
    int drawStitches(VStitch** stitches, int count, ThreadPalette* palette, int unused) override;

    // The ring of recent distinct end points, read by the joint test.
    void rememberPoint(double x, double y);

    // --- segment pipeline (raster/) ---
    void drawSegment(double x0, double y0, double x1, double y1);
    bool segmentTouchesView(double x0, double y0, double x1, double y1) const;
    static bool crossesEdge(double a0, double b0, double a1, double b1, double c, double lo, double hi);
    static double interpolateAt(double a0, double b0, double a1, double b1, double a);
    void clipAndTransform(double& x0, double& y0, double& x1, double& y1) const;

    // --- thin line (raster/) ---
    void drawThinSegment(double x0, double y0, double x1, double y1);
    void drawThinHorizontal(double x0, double y0, double x1, double y1);
    void drawThinVertical(double x0, double y0, double x1, double y1);
    void drawThinGeneral(double x0, double y0, double x1, double y1);

    // --- thick thread, axis-aligned and degenerate (raster/) ---
    void drawThickSegment(double x0, double y0, double x1, double y1);
    void drawThickDot(double cx, double cy);
    void drawThickHorizontal(double x0, double y0, double x1, double y1);
    void drawThickVertical(double x0, double y0, double x1, double y1);
    void drawCapLeft(double cx, double cy);
    void drawCapRight(double cx, double cy);
    void drawCapLow(double cx, double cy);
    void drawCapHigh(double cx, double cy);

    // --- thick thread, general segments (raster/) ---
    void drawThickGeneral(double x0, double y0, double x1, double y1);

    // --- segment set-up and colour variation (shading/) ---
    void setUpSegment(double x0, double y0, double x1, double y1);
    bool endJoinsRecent() const;
    bool endLiesAlongPair(double xa, double ya, double xb, double yb) const;
    _DRAWHLSAQUAD variedColor(_DRAWHLSAQUAD hls) const;
    // The step r that picks the variation: from the stitch's coordinates, or rand().
    int variationValue() const;

    // --- shading (shading/) ---
    _DRAWRGBAQUAD shadeAt(double x, double y) const;
    double alongDistance(double x, double y) const;
    // Defined here, as the joint test measures ten points a segment.
    double acrossDistance(double x, double y) const
    {
        return (x * shading.acrossA + y * shading.acrossB + shading.acrossC) / shading.segmentLength;
    }
    double endFactor(double along, double across) const;
    double roundFactor(double along, double across) const;
    _DRAWRGBAQUAD shadeColor(double along, double across) const;

    // --- pixel writers (shading/): the only code that stores pixels ---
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
    // fillColumn(first + j * step, lows[j], highs[j]) for j = 0 .. count - 1,
    // and the same with fillRow(lows[j], highs[j], first + j * step).
    void fillColumns(int first, int step, const int* lows, const int* highs, int count);
    void fillRows(int first, int step, const int* lows, const int* highs, int count);
    // A design position in pixels. Defined here, as the joint test brings
    // ten points a segment to pixels.
    double pixelX(double x) const { return (x - xMin) * xScale; }
    double pixelY(double y) const { return (y - yMin) * yScale; }

    // --- sequins (sequins/) ---
    void drawPolygons(const double* points, const int* counts, int polygonCount);
    void drawPolygon(const double* points, int count);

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
    std::unique_ptr<int[]> spanA;
    std::unique_ptr<int[]> spanB;
    int spanCapacity;
    double recentX[kRecentPoints];
    double recentY[kRecentPoints];
    int recentIndex;
    double maxStitchPixels;

    // False until the first segment is set up; until then the segment fields
    // describe a point segment at the origin in the current thread colour.
    bool segmentPrepared = false;

    // The colours of every shaded lightness of the threads drawn lately, so
    // that a pixel costs a look-up rather than the colour rules (shading/).
    mutable ShadeTables shadeTables;
    // The one layer that stores pixels, in the state above.
    PixelWriter writer;
    // While a stitch list is drawn, the notes of what it covers, carried out
    // back to front (shading/DeferredCoverage.h); null otherwise.
    DeferredCoverage* deferredCoverage = nullptr;

private:
    // The thread colour's HLS follows it; so does the segment's before any segment is set up.
    void refreshColorHLS();
};
