#include "render3d/StitchRecording.h"

#include "platform/GSequinShapeTable.h"
#include "platform/VStitch.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/DeferredCoverage.h"
#include "render3d/Draw3DCallback.h"
#include "sequins/SequinOutline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// How many rows beyond a circle's or a thin line's end points its pixel
// indices may lie (they are rounded, the points are not).
constexpr double kPointRows = 2.0;

}  // namespace

StrokeRecorder::StrokeRecorder(const BufferDraw3D& settings, const ThreadPalette* palette, VStitch** stitches,
                               int count, StitchRecording& into)
    : settings_(settings),
      palette_(palette),
      stitches_(stitches),
      count_(stitches != nullptr ? count : 0),
      interpreter_(interpreterFor(settings, this)),
      recording_(into)
{
    // The ring starts as ten points at the origin.
    into.strokes.clear();
    into.ownSteps.clear();
    into.colors.clear();
    into.pointX.assign(BufferDraw3D::kRecentPoints, 0.0);
    into.pointY.assign(BufferDraw3D::kRecentPoints, 0.0);
}

bool StrokeRecorder::recordNext(std::size_t capacity)
{
    if (next_ >= count_) {
        return false;
    }
    StitchRecording& into = recording_;
    // What the coverings of the next stretch read from the last: the segment
    // set up last, in its colour and with its ring of recent points, and the
    // ring the next segment reads.
    constexpr int ring = BufferDraw3D::kRecentPoints;
    const int heldStep = setUpBefore(into, into.strokes.size());
    const bool held = heldStep >= 0;
    RecordedStep setUp{};
    unsigned long setUpColor = 0;
    // The held segment's ring first, then the ring the next segment reads.
    double pointX[2 * ring];
    double pointY[2 * ring];
    int kept = 0;
    const auto keep = [&](std::size_t newest) {
        std::copy(into.pointX.begin() + static_cast<std::ptrdiff_t>(newest + 1 - ring),
                  into.pointX.begin() + static_cast<std::ptrdiff_t>(newest + 1), pointX + kept);
        std::copy(into.pointY.begin() + static_cast<std::ptrdiff_t>(newest + 1 - ring),
                  into.pointY.begin() + static_cast<std::ptrdiff_t>(newest + 1), pointY + kept);
        kept += ring;
    };
    if (held) {
        setUp = into.steps[static_cast<std::size_t>(heldStep)];
        setUpColor = into.colors[static_cast<std::size_t>(setUp.color)];
        keep(static_cast<std::size_t>(setUp.ring));
    }
    keep(into.pointX.size() - 1);
    into.strokes.clear();
    into.ownSteps.clear();
    into.colors.clear();
    into.pointX.assign(pointX, pointX + kept);
    into.pointY.assign(pointY, pointY + kept);
    // Room for the whole stretch at once: growing would copy it.
    into.strokes.reserve(capacity + 2);
    into.pointX.reserve(2 * capacity + static_cast<std::size_t>(kept));
    into.pointY.reserve(2 * capacity + static_cast<std::size_t>(kept));
    lastSegment_ = -1;
    if (held) {
        // Carried over as a segment set up only: it covers nothing here.
        into.colors.push_back(setUpColor);
        RecordedStep& carried = add(RecordedStep::Kind::Segment);
        carried = setUp;
        carried.color = 0;
        carried.ring = ring - 1;
        carried.low = settings_.height;
        carried.high = -1;
        lastSegment_ = 0;
    }
    if (next_ == 0) {
        // A missing first stitch names no colour: it starts in entry 0, like an index beyond the palette.
        setColor(Draw3DCallback::paletteColor(palette_, stitches_[0] != nullptr ? stitches_[0]->getColor() : 0));
    } else {
        setColor(color_);
    }
    // Segments outside the view take points as well. A stitch at least.
    const std::size_t strokes = into.strokes.size() + capacity;
    const std::size_t points = into.pointX.size() + 2 * capacity;
    bool consumed = false;
    while (next_ < count_ && (!consumed || (into.strokes.size() < strokes && into.pointX.size() < points))) {
        if (interpreter_.execute(stitches_[next_]) != 0) {
            ++next_;
            consumed = true;
        }
    }
    if (into.stepRoom < into.strokes.size()) {
        into.steps.reset();
        into.steps.reset(new RecordedStep[into.strokes.capacity()]);
        into.stepRoom = into.strokes.capacity();
    }
    return true;
}

void StrokeRecorder::drawStitch(VStitch* from, VStitch* to, int flag)
{
    // Movements lay no thread, and leave the current point where it was.
    if (flag != 0) {
        return;
    }
    fromX_ = from->xval();
    fromY_ = from->yval();
    toX_ = to->xval();
    toY_ = to->yval();
    if (std::fabs(settings_.xScale) < 1e-6 || std::fabs(settings_.yScale) < 1e-6) {
        return;
    }
    recording_.strokes.push_back({static_cast<std::int32_t>(recording_.pointX.size()) - 1,
                                  static_cast<std::int32_t>(recording_.colors.size()) - 1, from->xval(),
                                  from->yval(), to->xval(), to->yval(), false});
    lastSegment_ = static_cast<int>(recording_.strokes.size()) - 1;
    rememberPoint(fromX_, fromY_);
    fromX_ = toX_;
    fromY_ = toY_;
    rememberPoint(toX_, toY_);
}

void StrokeRecorder::changeColor(unsigned char color)
{
    setColor(Draw3DCallback::paletteColor(palette_, color));
}

void StrokeRecorder::drawMarker(const VCoord<short>&, int) {}

void StrokeRecorder::drawNeedlePoint(const VCoord<short>&) {}

void StrokeRecorder::drawBadLengthPoint(const VCoord<short>&) {}

void StrokeRecorder::drawSequin(const VCoord<short>& point, double xRadius, double yRadius, int proportional,
                                double holeRadius, char, VGUIDWrapper* shape, double angle, double)
{
    const double x = point.xval();
    const double y = point.yval();
    if (!shape->isValid() || shape->isCircle()) {
        drawCircle(x, y, xRadius);
        return;
    }
    const VSequinShape* sequin = gSequinShapeManager.lookup(*shape);
    if (sequin == nullptr) {
        return;
    }
    const SequinOutline outline = placeSequinShape(*sequin, x, y, xRadius, yRadius, proportional != 0, holeRadius, angle);
    const double* polygon = outline.points.data();
    for (const int count : outline.counts) {
        if (count > 0) {
            drawPolygon(polygon, count);
            polygon += 2 * static_cast<std::ptrdiff_t>(count);
        }
    }
}

void StrokeRecorder::setColor(unsigned long color)
{
    color_ = color;
    recording_.colors.push_back(color);
}

// An outline's edge: from the current point's segment, as the renderer's
// pipeline takes it.
void StrokeRecorder::drawSegment(double x0, double y0, double x1, double y1)
{
    RecordedStep& step = add(RecordedStep::Kind::Stitch);
    step.x0 = x0;
    step.y0 = y0;
    step.x1 = x1;
    step.y1 = y1;
    step.endX = toX_;
    step.endY = toY_;
    step.value = variationValue(true, fromX_, fromY_, toX_, toY_);
    step.ring = static_cast<int>(recording_.pointX.size()) - 1;
    lastSegment_ = static_cast<int>(recording_.strokes.size()) - 1;
}

void StrokeRecorder::place(std::size_t begin, std::size_t end) const
{
    for (std::size_t i = begin; i < end; ++i) {
        const RecordedStroke& stroke = recording_.strokes[i];
        RecordedStep& step = recording_.steps[i];
        if (stroke.own) {
            step = recording_.ownSteps[static_cast<std::size_t>(stroke.ring)];
            if (step.kind == RecordedStep::Kind::Stitch) {
                placeSegment(step);
            }
            continue;
        }
        const double fromX = stroke.fromX;
        const double fromY = stroke.fromY;
        const double toX = stroke.toX;
        const double toY = stroke.toY;
        // In mask mode a segment is covered from its far end.
        const bool reversed = settings_.shading.maskMode;
        step.x0 = reversed ? toX : fromX;
        step.y0 = reversed ? toY : fromY;
        step.x1 = reversed ? fromX : toX;
        step.y1 = reversed ? fromY : toY;
        step.endX = toX;
        step.endY = toY;
        step.color = stroke.color;
        step.value = variationValue(true, fromX, fromY, toX, toY);
        step.ring = stroke.ring;
        placeSegment(step);
    }
}

void StrokeRecorder::placeSegment(RecordedStep& step) const
{
    if (!settings_.segmentTouchesView(step.x0, step.y0, step.x1, step.y1)) {
        step.kind = RecordedStep::Kind::Outside;
        return;
    }
    settings_.clipAndTransform(step.x0, step.y0, step.x1, step.y1);
    step.endX = settings_.pixelX(step.endX);
    step.endY = settings_.pixelY(step.endY);
    const CoverageBox box = coverageBox(settings_.shading.threadPixels, step.x0, step.y0, step.x1, step.y1);
    setRows(step, std::floor(box.low), std::ceil(box.high));
    step.kind = RecordedStep::Kind::Segment;
}

int setUpBefore(const StitchRecording& recording, std::size_t before)
{
    for (std::size_t i = before; i-- > 0;) {
        const RecordedStep& step = recording.steps[i];
        switch (step.kind) {
        case RecordedStep::Kind::Segment:
            return static_cast<int>(i);
        case RecordedStep::Kind::Circle:
        case RecordedStep::Kind::ThinLine:
            // On from the segment before it.
            i = static_cast<std::size_t>(step.value + 1);
            break;
        case RecordedStep::Kind::Stitch:
        case RecordedStep::Kind::Outside:
            break;
        }
    }
    return -1;
}

void StrokeRecorder::drawCircle(double x, double y, double radius)
{
    RecordedStep& step = add(RecordedStep::Kind::Circle);
    step.x0 = x;
    step.y0 = y;
    step.x1 = radius;
    const double a = settings_.pixelY(y - radius);
    const double b = settings_.pixelY(y + radius);
    setRows(step, std::floor(std::min(a, b)) - kPointRows, std::ceil(std::max(a, b)) + kPointRows);
}

// As the renderer draws a sequin's outline: the open edges through the
// segment pipeline, then the closing edge as a thin line in pixels.
void StrokeRecorder::drawPolygon(const double* points, int count)
{
    for (int j = 0; j + 1 < count; ++j) {
        drawSegment(points[2 * j], points[2 * j + 1], points[2 * j + 2], points[2 * j + 3]);
    }
    const double* last = points + 2 * static_cast<std::ptrdiff_t>(count - 1);
    RecordedStep& step = add(RecordedStep::Kind::ThinLine);
    step.x0 = settings_.pixelX(last[0]);
    step.y0 = settings_.pixelY(last[1]);
    step.x1 = settings_.pixelX(points[0]);
    step.y1 = settings_.pixelY(points[1]);
    setRows(step, std::floor(std::min(step.y0, step.y1)) - kPointRows,
            std::ceil(std::max(step.y0, step.y1)) + kPointRows);
}

void StrokeRecorder::rememberPoint(double x, double y)
{
    if (x == recording_.pointX.back() && y == recording_.pointY.back()) {
        return;
    }
    recording_.pointX.push_back(x);
    recording_.pointY.push_back(y);
}

// Rows not a number may be any row. Clamped to one row beyond the picture
// on either side, the rows compare with every row of it as they did.
void StrokeRecorder::setRows(RecordedStep& step, double low, double high) const
{
    const double lowest = -1.0;
    const double highest = settings_.height;
    step.low = std::isnan(low) ? -1 : static_cast<int>(std::clamp(low, lowest, highest));
    step.high = std::isnan(high) ? settings_.height : static_cast<int>(std::clamp(high, lowest, highest));
}

RecordedStep& StrokeRecorder::add(RecordedStep::Kind kind)
{
    RecordedStep step{};
    step.kind = kind;
    step.color = static_cast<int>(recording_.colors.size()) - 1;
    step.value = lastSegment_;
    recording_.strokes.push_back({static_cast<std::int32_t>(recording_.ownSteps.size()), 0, 0, 0, 0, 0, true});
    recording_.ownSteps.push_back(step);
    return recording_.ownSteps.back();
}
