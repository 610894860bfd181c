#include "platform/GSequinShapeTable.h"
#include "platform/VGUIDWrapper.h"
#include "render3d/BufferDraw3D.h"
#include "sequins/CircleTrace.h"
#include "sequins/SequinOutline.h"

#include <cstddef>
#include <optional>

// Sequins come to the renderer's sinks as the thread does: a round sequin as
// the points of its circle, a shaped one as thread outlines.

void BufferDraw3D::drawCircle(double cx, double cy, double r)
{
    // One run per quadrant: at a small scale its consecutive points share pixels.
    PixelRun runs[4];
    // Tracing changes nothing the shading reads: drawn at once, every point
    // shares one queue.
    std::optional<PixelWriter::HeldQueue> queue;
    traceCircle(cx, cy, r, [&](int quadrant, double x, double y) {
        if (!queue && coverage == &direct) {
            queue.emplace(direct.writer);
        }
        plotDesignPoint(x, y, runs[quadrant]);
    });
}

// A shape from the shape table drawn as thread outlines; a handle that names
// no shape, or the round shape, gives the round sequin of the x radius.
void BufferDraw3D::drawSequinShape(double x, double y, double xRadius, double yRadius, int proportional,
                                   double holeRadius, VGUIDWrapper* shape, double angle)
{
    if (shape == nullptr || !shape->isValid() || shape->isCircle()) {
        drawCircle(x, y, xRadius);
        return;
    }
    const VSequinShape* sequin = gSequinShapeManager.lookup(*shape);
    if (sequin == nullptr) {
        return;
    }
    const SequinOutline outline =
        placeSequinShape(*sequin, x, y, xRadius, yRadius, proportional != 0, holeRadius, angle);
    drawPolygons(outline.points.data(), outline.counts.data(), static_cast<int>(outline.counts.size()));
}

// A count below 1 is a polyline without points: it is skipped and takes no points.
void BufferDraw3D::drawPolygons(const double* points, const int* counts, int polygonCount)
{
    const double* polygon = points;
    for (int i = 0; i < polygonCount; ++i) {
        if (counts[i] > 0) {
            drawPolygon(polygon, counts[i]);
            polygon += 2 * static_cast<std::ptrdiff_t>(counts[i]);
        }
    }
}

// The open edges go through the whole segment pipeline as thread; the edge
// that closes the polygon is a thin line between the same points brought to
// pixels, shaded with the segment state the open edges left (the last open
// edge's set-up, when that edge reached the view). A polyline that ends on
// its first point, as a closed outline's does, closes with a single pixel.
void BufferDraw3D::drawPolygon(const double* points, int count)
{
    if (count < 1) {
        return;
    }
    for (int j = 0; j + 1 < count; ++j) {
        drawSegment(points[2 * j], points[2 * j + 1], points[2 * j + 2], points[2 * j + 3]);
    }
    const double* last = points + 2 * static_cast<std::ptrdiff_t>(count - 1);
    drawThinSegment(pixelX(last[0]), pixelY(last[1]), pixelX(points[0]), pixelY(points[1]));
}
