/*
 * Builds a single outline piece by piece, then measures or maps it. The started_ and closed_ flags
 * enforce the order: moveTo once, then drawing calls, then close. Each building call checks state
 * and coordinates before it changes anything, so a rejected call leaves the path intact. A piece
 * stores only where it ends, so code that needs its beginning carries the previous end along.
 */
#include "platform/SimplePath.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

void requireFinite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v)) {
            throw std::invalid_argument("path coordinates must be finite");
        }
    }
}

double cubicAt(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1.0 - t;
    return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

// Widens [lo, hi] by the values the cubic takes where its derivative
// 3[(1−t)²a + 2(1−t)t·b + t²c] vanishes inside (0, 1); that derivative is
// proportional to A t² + B t + C with A = a − 2b + c, B = 2(b − a), C = a.
void widenByCubicExtremes(double p0, double p1, double p2, double p3, double& lo, double& hi)
{
    const double a = p1 - p0;
    const double b = p2 - p1;
    // The values 0, 1, 1, 0 give a = 1, b = 0, c = -1, so qa = 0, qb = -2 and the root is t = 0.5.
    // The cubic is 0.75 there, so hi grows to 0.75 and not to the control points' 1.
    const double c = p3 - p2;
    const double qa = a - 2.0 * b + c;
    const double qb = 2.0 * (b - a);
    const double qc = a;
    double roots[2];
    int rootCount = 0;
    // Without a squared term the derivative is linear, or constant when qb is 0 too, and then
    // there is no single turning point to add.
    if (qa == 0.0) {
        if (qb != 0.0) {
            roots[rootCount++] = -qc / qb;
        }
    } else {
        const double discriminant = qb * qb - 4.0 * qa * qc;
        if (discriminant >= 0.0) {
            // The stable form of the two roots, avoiding cancellation.
            const double q = -0.5 * (qb + std::copysign(std::sqrt(discriminant), qb));
            roots[rootCount++] = q / qa;
            // When q is 0 the one root is t = 0, already stored, and qc / q would divide by zero.
            if (q != 0.0) {
                roots[rootCount++] = qc / q;
            }
        }
    }
    for (int i = 0; i < rootCount; ++i) {
        const double t = roots[i];
        // Roots at or beyond the ends are skipped, since getMinMax counts the end points itself.
        if (t > 0.0 && t < 1.0) {
            const double v = cubicAt(p0, p1, p2, p3, t);
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
        }
    }
}

}  // namespace

void SimplePath::requireOpenPath(const char* operation) const
{
    if (!started_) {
        throw std::logic_error(std::string(operation) + " needs a moveTo first");
    }
    if (closed_) {
        throw std::logic_error(std::string(operation) + " on a closed path");
    }
}

const DPoint& SimplePath::currentPoint() const
{
    // Before the first piece, the pen still rests on the start point.
    return pieces_.empty() ? start_ : pieces_.back().end;
}

void SimplePath::moveTo(double x, double y)
{
    if (started_) {
        throw std::logic_error("a path has one start point: moveTo comes first and once");
    }
    requireFinite({x, y});
    start_ = DPoint(x, y);
    started_ = true;
}

void SimplePath::lineTo(double x, double y)
{
    requireOpenPath("lineTo");
    requireFinite({x, y});
    Piece piece;
    piece.end = DPoint(x, y);
    pieces_.push_back(piece);
}

void SimplePath::cubicTo(double control1X, double control1Y, double control2X, double control2Y, double x,
                         double y)
{
    requireOpenPath("cubicTo");
    requireFinite({control1X, control1Y, control2X, control2Y, x, y});
    Piece piece;
    piece.cubic = true;
    piece.control1 = DPoint(control1X, control1Y);
    piece.control2 = DPoint(control2X, control2Y);
    piece.end = DPoint(x, y);
    pieces_.push_back(piece);
}

void SimplePath::close()
{
    requireOpenPath("close");
    // After a bare moveTo the current point is the start itself, so closing adds no piece.
    if (currentPoint() != start_) {
        Piece piece;
        piece.end = start_;
        pieces_.push_back(piece);
    }
    closed_ = true;
}

void SimplePath::getMinMax(double& minX, double& minY, double& maxX, double& maxY) const
{
    minX = DBL_MAX;
    minY = DBL_MAX;
    maxX = -DBL_MAX;
    maxY = -DBL_MAX;
    if (!started_) {
        return;
    }
    minX = maxX = start_.x;
    minY = maxY = start_.y;
    // Tracks where the current piece begins, which the cubic's extremes depend on.
    DPoint from = start_;
    for (const Piece& piece : pieces_) {
        minX = std::fmin(minX, piece.end.x);
        maxX = std::fmax(maxX, piece.end.x);
        minY = std::fmin(minY, piece.end.y);
        maxY = std::fmax(maxY, piece.end.y);
        if (piece.cubic) {
            widenByCubicExtremes(from.x, piece.control1.x, piece.control2.x, piece.end.x, minX, maxX);
            widenByCubicExtremes(from.y, piece.control1.y, piece.control2.y, piece.end.y, minY, maxY);
        }
        from = piece.end;
    }
}

void SimplePath::transform(const V2DTrans& t, const DPoint& centre)
{
    // Start and closing end go through the same arithmetic, so a closed outline still meets itself
    // afterwards.
    const auto map = [&](DPoint& p) { p = centre + t.apply(p - centre); };
    map(start_);
    for (Piece& piece : pieces_) {
        if (piece.cubic) {
            map(piece.control1);
            map(piece.control2);
        }
        map(piece.end);
    }
}
