#include "render3d/BufferDraw3D.h"
#include "sequins/SequinRadius.h"

// The outline of a circle, traced by the two-region midpoint ellipse method
// with both radii equal, in steps of one design unit, each point written in
// all four quadrants. Region 1 runs from the rightmost point while the
// outline is steeper than 45 degrees (Y steps), region 2 from the top point
// while it is flatter (X steps); points where they meet may be written twice.
void BufferDraw3D::drawCircle(double cx, double cy, double r)
{
    if (!(r > 0.0) || !isDrawableSequinRadius(r)) {
        return;
    }
    const auto plot4 = [&](double dx, double dy) {
        plotDesignPoint(cx + dx, cy + dy);
        plotDesignPoint(cx - dx, cy + dy);
        plotDesignPoint(cx + dx, cy - dy);
        plotDesignPoint(cx - dx, cy - dy);
    };
    const double r2 = r * r;
    const double step = 2.0 * r2;
    const double k = (1.0 - (r + r)) * r * r;

    double x = r;
    double y = 0.0;
    double xChange = k;
    double yChange = r2;
    double error = 0.0;
    double stopX = step * r;
    double stopY = 0.0;
    while (stopX >= stopY) {
        plot4(x, y);
        y += 1.0;
        stopY += step;
        error += yChange;
        yChange += step;
        if (2.0 * error + xChange > 0.0) {
            x -= 1.0;
            stopX -= step;
            error += xChange;
            xChange += step;
        }
    }

    x = 0.0;
    y = r;
    xChange = r2;
    yChange = k;
    error = 0.0;
    stopX = 0.0;
    stopY = step * r;
    while (stopX <= stopY) {
        plot4(x, y);
        x += 1.0;
        stopX += step;
        error += xChange;
        xChange += step;
        if (2.0 * error + yChange > 0.0) {
            y -= 1.0;
            stopY -= step;
            error += yChange;
            yChange += step;
        }
    }
}
