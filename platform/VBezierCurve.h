#pragma once

#include "platform/DPoint.h"
#include "platform/Export.h"
#include "platform/SimplePath.h"

#include <vector>

// A chain of straight and cubic Bézier pieces, made from a path by
// createBezierCurve, that can be flattened into a polyline.
class DRAW3D_API VBezierCurve {
public:
    VBezierCurve() = default;
    explicit VBezierCurve(const SimplePath& path);

    // Replaces the list with the points of a polyline that keeps every point
    // of the curve within tolerance of it: the start point, then for each
    // piece the end points of its flat parts. A straight piece adds only its
    // end point; a cubic is halved until both inner control points lie within
    // tolerance of the chord. The polyline of a closed path ends on its start
    // point again; an empty path gives no points.
    //
    // Halving stops after kMaxDepth levels (at most 2^kMaxDepth parts per
    // cubic), so the tolerance holds for cubics that flatten within that,
    // which covers any curve spanning less than about 10^9 tolerances; larger
    // or non-finite curves, and tolerances that are not positive, still end.
    void getPolyline(double tolerance, std::vector<DPoint>& list) const;

    static constexpr int kMaxDepth = 16;

private:
    bool empty_ = true;
    DPoint start_;
    std::vector<SimplePath::Piece> pieces_;
};

// Makes the curve of a path, replacing what the curve held.
DRAW3D_API void createBezierCurve(const SimplePath& path, VBezierCurve& curve);
