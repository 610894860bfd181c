#include "platform/VBezierCurve.h"

#include <cmath>

namespace {

DPoint midpoint(const DPoint& a, const DPoint& b)
{
    return DPoint((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
}

// Distance from p to the segment from a to b (to a itself when they coincide).
double distanceToSegment(const DPoint& p, const DPoint& a, const DPoint& b)
{
    const DPoint ab = b - a;
    const DPoint ap = p - a;
    const double lengthSquared = ab.x * ab.x + ab.y * ab.y;
    double t = 0.0;
    if (lengthSquared > 0.0) {
        t = (ap.x * ab.x + ap.y * ab.y) / lengthSquared;
        t = std::fmax(0.0, std::fmin(1.0, t));
    }
    const DPoint offset = ap - ab * t;
    return std::hypot(offset.x, offset.y);
}

bool isFinite(const DPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The curve lies in the hull of its control points, so once both inner
// control points are within tolerance of the chord the whole piece is.
// Otherwise split it in half (de Casteljau) and flatten each half.
void flattenCubic(const DPoint& p0, const DPoint& p1, const DPoint& p2, const DPoint& p3, double tolerance,
                  int depth, std::vector<DPoint>& list)
{
    const bool finite = isFinite(p0) && isFinite(p1) && isFinite(p2) && isFinite(p3);
    const bool flat =
        distanceToSegment(p1, p0, p3) <= tolerance && distanceToSegment(p2, p0, p3) <= tolerance;
    if (flat || !finite || depth >= VBezierCurve::kMaxDepth) {
        list.push_back(p3);
        return;
    }
    const DPoint p01 = midpoint(p0, p1);
    const DPoint p12 = midpoint(p1, p2);
    const DPoint p23 = midpoint(p2, p3);
    const DPoint p012 = midpoint(p01, p12);
    const DPoint p123 = midpoint(p12, p23);
    const DPoint middle = midpoint(p012, p123);
    flattenCubic(p0, p01, p012, middle, tolerance, depth + 1, list);
    flattenCubic(middle, p123, p23, p3, tolerance, depth + 1, list);
}

}  // namespace

VBezierCurve::VBezierCurve(const SimplePath& path)
    : empty_(path.isEmpty()), start_(path.getStart()), pieces_(path.getPieces())
{
}

void VBezierCurve::getPolyline(double tolerance, std::vector<DPoint>& list) const
{
    list.clear();
    if (empty_) {
        return;
    }
    list.push_back(start_);
    DPoint from = start_;
    for (const SimplePath::Piece& piece : pieces_) {
        if (piece.cubic) {
            flattenCubic(from, piece.control1, piece.control2, piece.end, tolerance, 0, list);
        } else {
            list.push_back(piece.end);
        }
        from = piece.end;
    }
}

void createBezierCurve(const SimplePath& path, VBezierCurve& curve)
{
    curve = VBezierCurve(path);
}
