/*
 * Runs a design's stitch records through the stitch interpreter and gathers what it reports
 * through callbacks: one callback grows a bounding rectangle, the other lists sequins. Both passes
 * share a loop in which the interpreter decides when to move on to the next record, so one record
 * can be executed several times. Results live in the callback until the loop ends. A design that
 * leaves no mark is measured from its raw stitch points instead.
 */
#include "api/DesignMeasure.h"

#include "platform/VGUIDWrapper.h"
#include "stitchstate/StitchDrawState.h"

#include <algorithm>
#include <limits>

namespace draw3d {

namespace {

// Grows a rectangle over the points that leave a mark: both ends of sewn
// thread and the centres of sequins.
class ExtentCallback : public StitchDrawState::Callback {
public:
    void drawStitch(VStitch* from, VStitch* to, int flag) override
    {
        // Stitches reported with any other flag do not widen the rectangle.
        if (flag == 0) {
            include(from->xval(), from->yval());
            include(to->xval(), to->yval());
        }
    }
    void changeColor(unsigned char) override {}
    void drawMarker(const VCoord<short>&, int) override {}
    void drawNeedlePoint(const VCoord<short>&) override {}
    void drawBadLengthPoint(const VCoord<short>&) override {}
    void drawSequin(const VCoord<short>& point, double, double, int, double, char, VGUIDWrapper*, double,
                    double) override
    {
        // Only the centre counts: a sequin at x = 100 with radius 30 takes maxX to 100, not 130.
        // The radius reaches the caller separately, as maxSequinXRadius and maxSequinYRadius.
        include(point.xval(), point.yval());
    }

    void include(int x, int y)
    {
        found = true;
        extent.minX = std::min(extent.minX, x);
        extent.minY = std::min(extent.minY, y);
        extent.maxX = std::max(extent.maxX, x);
        extent.maxY = std::max(extent.maxY, y);
    }

    bool found = false;
    // Starts inside out, so the first point sets all four sides: x = 5 gives minX = 5 and maxX =
    // 5. Until found is true these are not usable coordinates.
    DesignMeasure extent{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                         std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 0, 0};
};

// Notes the sequins, each with the colour the renderer draws it in.
class SequinCallback : public StitchDrawState::Callback {
public:
    // The first colour serves sequins reported before any changeColor call.
    explicit SequinCallback(int firstColour) : colour_(firstColour) {}

    void drawStitch(VStitch*, VStitch*, int) override {}
    void changeColor(unsigned char colour) override { colour_ = colour; }
    void drawMarker(const VCoord<short>&, int) override {}
    void drawNeedlePoint(const VCoord<short>&) override {}
    void drawBadLengthPoint(const VCoord<short>&) override {}
    void drawSequin(const VCoord<short>& point, double xRadius, double yRadius, int, double holeRadius, char,
                    VGUIDWrapper* shape, double, double) override
    {
        places.push_back({static_cast<double>(point.xval()), static_cast<double>(point.yval()), xRadius, yRadius,
                          holeRadius, colour_, shape->isValid() && !shape->isCircle(), stitch});
    }

    std::vector<SequinPlace> places;
    // The stitch record being interpreted.
    int stitch = 0;

private:
    int colour_;
};

}  // namespace

std::vector<SequinPlace> sequinPlaces(std::vector<VStitch>& stitches, const _DRAW3DPARAM& param)
{
    SequinCallback callback(stitches.empty() ? 0 : stitches.front().getColor());
    StitchDrawState interpreter(&callback, 1);
    // Clamped before narrowing: 40000 becomes 32767 instead of wrapping to a negative short.
    interpreter.setMaxStitchLength(static_cast<short>(std::min(param.maxStitchLength, 32767)));
    interpreter.setNumJumpsPerTrim(static_cast<short>(param.numJumpsPerTrim));
    interpreter.setJumpsAsSequins(param.jumpsAsSequins ? 1 : 0);
    std::size_t k = 0;
    while (k < stitches.size()) {
        // Must be set before execute, since drawSequin reads it during that call.
        callback.stitch = static_cast<int>(k);
        // A zero result means the same record has to be executed again, so k stays put.
        if (interpreter.execute(&stitches[k]) != 0) {
            ++k;
        }
    }
    return callback.places;
}

DesignMeasure stitchPointExtent(const std::vector<VStitch>& stitches)
{
    // Seeded from the first stitch, hence the need for at least one; a single stitch gives a
    // rectangle of zero size.
    DesignMeasure extent{stitches.front().xval(), stitches.front().yval(), stitches.front().xval(),
                         stitches.front().yval(), 0, 0};
    for (const VStitch& stitch : stitches) {
        extent.minX = std::min<int>(extent.minX, stitch.xval());
        extent.minY = std::min<int>(extent.minY, stitch.yval());
        extent.maxX = std::max<int>(extent.maxX, stitch.xval());
        extent.maxY = std::max<int>(extent.maxY, stitch.yval());
    }
    return extent;
}

DesignMeasure measureDesign(std::vector<VStitch>& stitches, const _DRAW3DPARAM& param)
{
    ExtentCallback callback;
    StitchDrawState interpreter(&callback, 1);
    interpreter.setNumJumpsPerTrim(static_cast<short>(param.numJumpsPerTrim));
    interpreter.setJumpsAsSequins(param.jumpsAsSequins ? 1 : 0);
    std::size_t k = 0;
    while (k < stitches.size()) {
        if (interpreter.execute(&stitches[k]) != 0) {
            ++k;
        }
    }
    // With nothing sewn the callback's rectangle is still inside out, so the stitch points stand
    // in and sewn stays false.
    DesignMeasure measure = callback.found ? callback.extent : stitchPointExtent(stitches);
    measure.maxSequinXRadius = interpreter.getMaxSequinXRadius();
    measure.maxSequinYRadius = interpreter.getMaxSequinYRadius();
    measure.sewn = callback.found;
    return measure;
}

}  // namespace draw3d
