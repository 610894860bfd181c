#include "render3d/BufferDraw3D.h"
#include "sequins/SequinRadius.h"
#include "shading/DeferredCoverage.h"

#include <initializer_list>
#include <optional>

// The outline of a circle, traced by the two-region midpoint ellipse method
// with both radii equal, in steps of one design unit, each point written in
// all four quadrants. Region 1 starts at the rightmost point and steps Y
// while the outline is steeper than 45 degrees; region 2 starts at the top
// point and steps X while it is flatter. With both radii equal the second
// region is the first with X and Y exchanged, so one walk serves both: it
// steps the cross coordinate c up from 0 and takes the main coordinate m
// down from r when the midpoint falls outside. Points where the regions meet
// may be written twice.
void BufferDraw3D::drawCircle(double cx, double cy, double r)
{
    const double r2 = r * r;
    // A radius so small that its square is zero would never end the walk:
    // its steps, multiples of the square, do not move.
    if (!(r > 0.0) || !(r2 > 0.0) || !isDrawableSequinRadius(r)) {
        return;
    }
    const double step = 2.0 * r2;
    const double k = (1.0 - (r + r)) * r * r;
    // One run per quadrant: at a small scale its consecutive points share pixels.
    BufferDraw3D::PixelRun runs[4];
    // Tracing changes nothing the shading reads: every point shares one queue
    // (unless the points are only noted, to be carried out later).
    std::optional<PixelWriter::HeldQueue> queue;
    if (deferredCoverage == nullptr || !deferredCoverage->noting()) {
        queue.emplace(writer);
    }
    for (bool mainIsX : {true, false}) {
        double m = r;
        double c = 0.0;
        double mChange = k;
        double cChange = r2;
        double error = 0.0;
        double stopM = step * r;
        double stopC = 0.0;
        while (stopM >= stopC) {
            const double dx = mainIsX ? m : c;
            const double dy = mainIsX ? c : m;
            plotDesignPoint(cx + dx, cy + dy, runs[0]);
            plotDesignPoint(cx - dx, cy + dy, runs[1]);
            plotDesignPoint(cx + dx, cy - dy, runs[2]);
            plotDesignPoint(cx - dx, cy - dy, runs[3]);
            c += 1.0;
            stopC += step;
            error += cChange;
            cChange += step;
            if (2.0 * error + mChange > 0.0) {
                m -= 1.0;
                stopM -= step;
                error += mChange;
                mChange += step;
            }
        }
    }
}
