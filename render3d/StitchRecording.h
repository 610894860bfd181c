#pragma once

#include "stitchstate/StitchDrawState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class BufferDraw3D;
class ThreadPalette;

// One covering a stitch list makes, or a segment set up only for the
// coverings after it, in the terms the pipeline takes after the clip: what
// a band of the picture needs to draw it without the interpreter.
struct RecordedStep {
    enum class Kind : unsigned char {
        // A segment as the interpreter gives it, design units, until placed.
        Stitch,
        // A segment placed: clipped, in pixels, set up and maybe covered.
        Segment,
        // A segment that cannot reach the view: neither set up nor covered.
        Outside,
        Circle,
        ThinLine,
    };
    // Stitch: the segment, design units; segment, thin line: in pixels;
    // circle: the centre and the radius (x1), design units.
    double x0, y0, x1, y1;
    // Stitch: the current point the joint test reads, design units; segment: in pixels.
    double endX, endY;
    // The rows it can write lie within low to high (clamped to -1 and the
    // picture's height).
    int low, high;
    // The thread colour it is drawn in, an index into the recording's colours.
    int color;
    // Stitch, segment: its variation step. Circle, thin line: the segment
    // before it (-1: none yet); the last of those set up (setUpBefore) is the
    // one whose state it is shaded in.
    int value;
    // Stitch, segment: where the newest of the ring of recent points lies in
    // the recording's point log (the nine before it are the rest of the ring).
    int ring;
    Kind kind;
};

// A step as the interpreter hands it over, as small as it comes, so that
// the one thread that interprets writes little: a sewn segment between two
// stitch points, or a step of its own (a sequin's edge, circle or closing
// line, or a segment set up in the stretch before).
struct RecordedStroke {
    // A sewn segment: the ring as in RecordedStep; a step of its own: its
    // index into the recording's own steps.
    std::int32_t ring;
    std::int32_t color;
    // A sewn segment: from the current point to the stitch, design units.
    short fromX, fromY, toX, toY;
    bool own;
};

// A stretch of a stitch list as the renderer's interpreter leaves it: the
// strokes in drawing order, the steps they become once placed, the thread
// colours they name, and the log of recent end points the joint tests read.
struct StitchRecording {
    std::vector<RecordedStroke> strokes;
    std::vector<RecordedStep> ownSteps;
    // A step for each stroke once placed; written by several threads at
    // once, each its own part, so it is not a vector (which would write it
    // all on one thread first).
    std::unique_ptr<RecordedStep[]> steps;
    std::size_t stepRoom = 0;
    std::vector<unsigned long> colors;
    std::vector<double> pointX;
    std::vector<double> pointY;
};

// The segment set up last before step `before` of a placed recording (-1:
// none), walking back over segments outside the view.
int setUpBefore(const StitchRecording& recording, std::size_t before);

// Runs a stitch list through the interpreter once, with the settings, view
// and thread of a renderer (not drawn with), a stretch of about `capacity`
// steps at a time into one recording, so that any number of bands can draw
// it. The segment pipeline's clip is left to place, which may run on several
// threads at once, each over a part of the steps. With the variation from
// the stitches' coordinates only (repeatable).
class StrokeRecorder final : public StitchDrawState::Callback {
public:
    StrokeRecorder(const BufferDraw3D& settings, const ThreadPalette* palette, VStitch** stitches, int count,
                   StitchRecording& into);

    // The next stretch of the list, in place of the last: false once the
    // whole list is recorded.
    bool recordNext(std::size_t capacity);
    // The steps of strokes begin to end - 1, through the segment pipeline's
    // clip, with the rows each can write.
    void place(std::size_t begin, std::size_t end) const;

    void drawStitch(VStitch* from, VStitch* to, int flag) override;
    void changeColor(unsigned char color) override;
    void drawMarker(const VCoord<short>& point, int kind) override;
    void drawNeedlePoint(const VCoord<short>& point) override;
    void drawBadLengthPoint(const VCoord<short>& point) override;
    void drawSequin(const VCoord<short>& point, double xRadius, double yRadius, int proportional, double holeRadius,
                    char needle, VGUIDWrapper* shape, double angle, double borderRadius) override;

private:
    // The renderer's own slots and pipeline stages, recording instead of drawing.
    void setColor(unsigned long color);
    void drawSegment(double x0, double y0, double x1, double y1);
    void drawCircle(double x, double y, double radius);
    void drawPolygon(const double* points, int count);
    void rememberPoint(double x, double y);
    // A segment in design units through the clip, or outside.
    void placeSegment(RecordedStep& step) const;
    // The rows from `low` to `high` (pixels, either order) as a step holds them.
    void setRows(RecordedStep& step, double low, double high) const;
    // A step of its own, in the current colour, shaded after the last segment.
    RecordedStep& add(RecordedStep::Kind kind);

    const BufferDraw3D& settings_;
    const ThreadPalette* palette_;
    VStitch** stitches_;
    int count_;
    int next_ = 0;
    StitchDrawState interpreter_;
    StitchRecording& recording_;
    unsigned long color_ = 0;
    double fromX_ = 0.0;
    double fromY_ = 0.0;
    double toX_ = 0.0;
    double toY_ = 0.0;
    // The last segment, as an index into the recording's strokes.
    int lastSegment_ = -1;
};
