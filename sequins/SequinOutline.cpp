#include "sequins/SequinOutline.h"

#include "platform/DPoint.h"
#include "platform/Numeric.h"
#include "platform/SimplePath.h"
#include "platform/V2DTrans.h"
#include "platform/VBezierCurve.h"
#include "platform/VSequinShape.h"
#include "sequins/SequinRadius.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// How far, in design units, an outline's polyline may stray from its curves.
constexpr double kFlatteningTolerance = 0.5;
// Box sides below this count as zero and leave their scale factors at 1.
constexpr double kZeroSide = 1e-9;

// A box that paths widen; it starts empty.
struct Box {
    double minX = DBL_MAX;
    double minY = DBL_MAX;
    double maxX = -DBL_MAX;
    double maxY = -DBL_MAX;

    void widen(const SimplePath& path)
    {
        double pathMinX, pathMinY, pathMaxX, pathMaxY;
        path.getMinMax(pathMinX, pathMinY, pathMaxX, pathMaxY);
        minX = min(minX, pathMinX);
        minY = min(minY, pathMinY);
        if (maxX <= pathMaxX) {
            maxX = pathMaxX;
        }
        if (maxY <= pathMaxY) {
            maxY = pathMaxY;
        }
    }
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
    // (0, 0) for an empty box.
    DPoint centre() const { return DPoint((maxX + minX) * 0.5, (maxY + minY) * 0.5); }
};

struct Scale {
    double x = 1.0;
    double y = 1.0;
};

// An eccentric shape is fitted to both radii, or to the x radius alone
// when resized proportionally.
Scale eccentricScale(const Box& box, double xRadius, double yRadius, bool proportional)
{
    Scale s;
    const double w = box.width();
    const double h = box.height();
    if (!IS_ZERO(w, kZeroSide)) {
        s.x = 2.0 * xRadius / w;
    }
    if (proportional) {
        s.y = s.x;
    } else if (!IS_ZERO(h, kZeroSide)) {
        s.y = 2.0 * yRadius / h;
    }
    return s;
}

// Uniform scaling that fits the larger side: the width to 2 × widthRadius,
// or else the height to 2 × heightRadius.
Scale uniformScale(const Box& box, double widthRadius, double heightRadius)
{
    Scale s;
    const double w = box.width();
    const double h = box.height();
    if (w >= h && !IS_ZERO(w, kZeroSide)) {
        s.x = s.y = 2.0 * widthRadius / w;
    } else if (!IS_ZERO(h, kZeroSide)) {
        s.x = s.y = 2.0 * heightRadius / h;
    }
    return s;
}

V2DTrans sequinTransform(const Scale& s, bool eccentric, double radians)
{
    V2DTrans t;
    t.scale(s.x, s.y);
    if (eccentric) {
        t.rotate(radians);
    }
    return t;
}

void appendShifted(const std::vector<DPoint>& polyline, double dx, double dy, SequinOutline& outline)
{
    for (const DPoint& p : polyline) {
        outline.points.push_back(p.x + dx);
        outline.points.push_back(p.y + dy);
    }
    outline.counts.push_back(static_cast<int>(polyline.size()));
}

}  // namespace

SequinOutline placeSequinShape(const VSequinShape& shape, double x, double y, double xRadius, double yRadius,
                               bool proportional, double holeRadius, double angle)
{
    SequinOutline outline;
    if (!isDrawableSequinRadius(xRadius) || !isDrawableSequinRadius(yRadius) ||
        !isDrawableSequinRadius(holeRadius)) {
        return outline;
    }
    const VSequinShape::Paths& paths = shape.getPaths();
    const int hole = shape.getHoleIndex();
    const int pathCount = static_cast<int>(paths.size());

    Box outlineBox;
    Box holeBox;
    for (int i = 0; i < pathCount; ++i) {
        (i == hole ? holeBox : outlineBox).widen(*paths[static_cast<std::size_t>(i)]);
    }

    const bool eccentric = shape.getIsEccentricFlag() != 0;
    Scale outlineScale;
    Scale holeScale;
    if (eccentric) {
        outlineScale = eccentricScale(outlineBox, xRadius, yRadius, proportional);
        holeScale = outlineScale;
    } else {
        outlineScale = uniformScale(outlineBox, xRadius, yRadius);
        holeScale = uniformScale(holeBox, holeRadius, holeRadius);
    }

    // Both transforms keep the hole's centre where it is.
    const DPoint centre = holeBox.centre();
    const double radians = angle * kSequinRadiansPerDegree;
    const V2DTrans outlineTransform = sequinTransform(outlineScale, eccentric, radians);
    const V2DTrans holeTransform = sequinTransform(holeScale, eccentric, radians);

    std::vector<SimplePath> placed;
    placed.reserve(paths.size());
    Box placedHoleBox;
    for (int i = 0; i < pathCount; ++i) {
        placed.push_back(*paths[static_cast<std::size_t>(i)]);
        placed.back().transform(i == hole ? holeTransform : outlineTransform, centre);
        if (i == hole) {
            placedHoleBox.widen(placed.back());
        }
    }
    const DPoint holeCentre = placedHoleBox.centre();
    const double dx = x - holeCentre.x;
    const double dy = y - holeCentre.y;

    std::vector<std::vector<DPoint>> polylines(paths.size());
    VBezierCurve curve;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        createBezierCurve(placed[i], curve);
        curve.getPolyline(kFlatteningTolerance, polylines[i]);
    }

    if (hole >= 0 && hole < pathCount) {
        appendShifted(polylines[static_cast<std::size_t>(hole)], dx, dy, outline);
    }
    for (int i = 0; i < pathCount; ++i) {
        if (i != hole) {
            appendShifted(polylines[static_cast<std::size_t>(i)], dx, dy, outline);
        }
    }
    // An eccentric shape turned by an angle that is not finite, or a caller's
    // shape whose scaling overflows, has points that are not finite; it is
    // not drawn at all.
    for (double v : outline.points) {
        if (!std::isfinite(v)) {
            return SequinOutline();
        }
    }
    return outline;
}
