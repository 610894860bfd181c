#pragma once

#include "platform/DPoint.h"
#include "platform/Export.h"
#include "platform/V2DTrans.h"

#include <vector>

// One outline in design units: a start point followed by straight and cubic
// Bézier pieces, each running from where the one before it ended. Built with
// moveTo first, then lineTo and cubicTo, and finally close; coordinates must be
// finite. Misuse throws std::logic_error, a coordinate that is not finite
// std::invalid_argument; the path is left as it was.
class DRAW3D_API SimplePath {
public:
    struct Piece {
        bool cubic = false;
        // The two inner control points; a straight piece leaves them unused.
        DPoint control1;
        DPoint control2;
        DPoint end;
    };

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void cubicTo(double control1X, double control1Y, double control2X, double control2Y, double x, double y);
    // Ends the outline with a straight piece back to the start point, unless
    // the last piece already ends there.
    void close();

    bool isEmpty() const { return !started_; }
    bool isClosed() const { return closed_; }
    const DPoint& getStart() const { return start_; }
    const std::vector<Piece>& getPieces() const { return pieces_; }

    // The tight box of the outline: cubic pieces count with their extremes,
    // not their control points. An empty path gives the empty box, minima at
    // the largest finite double and maxima at its negative.
    void getMinMax(double& minX, double& minY, double& maxX, double& maxY) const;

    // Maps every point p (control points included) to centre + t(p − centre).
    void transform(const V2DTrans& t, const DPoint& centre);

private:
    void requireOpenPath(const char* operation) const;
    const DPoint& currentPoint() const;

    bool started_ = false;
    bool closed_ = false;
    DPoint start_;
    std::vector<Piece> pieces_;
};
