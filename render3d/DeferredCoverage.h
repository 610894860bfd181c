#pragma once

#include "platform/PixelFormat.h"
#include "render3d/CoverageSink.h"
#include "render3d/DirectCoverage.h"
#include "shading/ShadingState.h"
#include "shading/TileClaims.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The memory the notes of a picture of width x height pixels may take: half
// the picture, at least 2 MB and at most 64 MB (beyond that, carrying the
// notes out more often costs little).
std::size_t coverageBudget(int width, int height);

// The pixels a thick segment in pixels may write, as the pipeline covers it:
// its end points' box grown by the rasterizer's reach.
struct CoverageBox {
    double left, right, low, high;
};
CoverageBox coverageBox(double threadPixels, double x0, double y0, double x1, double y1);
// Whether everything within the box, the picture's width and rows first to
// end - 1 is claimed already, so that nothing the segment would draw there
// stays visible. Boxes too large to be worth checking count as not hidden.
bool coveredAlready(const TileClaims& claims, const CoverageBox& box, int width, int first, int end);

// Draws a stitch list back to front. Pixels are overwritten, never blended,
// so each pixel of the picture shows the last thing drawn over it, and
// nothing can look at the picture before the list is done. So while a list
// is drawn, every covering (a thick segment, a row, a column, a point) is
// noted with the state it was made in instead of being carried out; then the
// notes are carried out last first, each in its own state, and a pixel is
// shaded only by the first covering that reaches it: the one that would have
// been drawn over it last. The picture is the same pixel for pixel; the
// pixels that would have been drawn over are never shaded.
//
// The notes are kept within a budget of memory (coverageBudget); when it is
// spent they are carried out at once and noting starts afresh, which keeps
// the picture the same.
//
// While it notes, it is the sink a renderer's coverings go to: thick
// segments as the pipeline hands them over, and the rows, columns and points
// of everything else (thin lines, circles, the renderer's own pixel calls).
class DeferredCoverage final : public CoverageSink {
public:
    // What becomes of the notes once the budget is spent: carried out at
    // once, or kept (the notes go on growing) for the caller to carry out,
    // who asks whether they are full.
    enum class WhenFull { CarryOut, Keep };

    // Notes for the coverings a renderer would carry out directly through
    // `direct`, in the state that shades in, for at most budget bytes (0:
    // the budget above); they are carried out through it when full and at
    // finish. Without the memory for the notes and the pixel marks, or
    // without a picture, it notes nothing (noting() is false): the renderer
    // then draws at once.
    explicit DeferredCoverage(DirectCoverage& direct, std::size_t budget = 0, WhenFull whenFull = WhenFull::CarryOut);
    // Carries out what is still noted, as finish does; an allocation failure
    // then (while unwinding from another) leaves the rest undrawn.
    ~DeferredCoverage();

    DeferredCoverage(const DeferredCoverage&) = delete;
    DeferredCoverage& operator=(const DeferredCoverage&) = delete;

    // Carries out every note; may throw what drawing throws.
    void finish();

    // Whether the notes have taken their budget (a stitch may take more).
    bool full() const { return notes_.size() >= capacity_ || states_.size() >= stateCapacity_; }
    // Whether it notes at all: false when it could not have its memory.
    bool noting() const { return capacity_ != 0; }
    // Forgets every note.
    void discard();
    // Forgets every note and notes afresh, for the picture the direct
    // coverage draws now, within `budget` bytes (0: the budget above), in the
    // memory it holds when that is enough and not more than twice as much.
    void restart(std::size_t budget);
    // Carries out the notes, last first, through the direct coverage of
    // another renderer of the same settings, whose writer leaves alone the
    // pixels `claims` holds (and adds those it writes to them): the notes of
    // several lists carried out one after another, the last list first,
    // with the same claims, give the picture of the lists drawn one after
    // another. The notes are kept; the state `target` shades in is left as
    // the last note had it.
    // With `only`, the notes it lists (indices, in the order noted) alone.
    void carryOutInto(DirectCoverage& target, TileClaims& claims,
                      const std::vector<std::uint32_t>* only = nullptr) const;
    // For each band of rows (bandOfRow: the band of each row of the
    // picture), the indices of the notes that can write its rows, in the
    // order noted: carried out on their own they give the band's pixels.
    void listByBand(const std::vector<std::uint32_t>& bandOfRow, std::vector<std::vector<std::uint32_t>>& lists) const;

    // A thick segment in pixels, as the pipeline would cover it.
    void thickSegment(double x0, double y0, double x1, double y1) override { note(Kind::Segment, x0, y0, x1, y1); }

    void row(int x0, int x1, int y) override { note(Kind::Row, x0, x1, y, 0.0); }
    void column(int x, int y0, int y1) override { note(Kind::Column, x, y0, y1, 0.0); }
    void point(int x, int y) override { note(Kind::Point, x, y, 0.0, 0.0); }
    void rows(int first, int step, const int* lows, const int* highs, int count) override;
    void columns(int first, int step, const int* lows, const int* highs, int count) override;

private:
    enum class Kind : unsigned char { Segment, Row, Column, Point };
    // The arguments of the covering, in the order it takes them (whole
    // numbers are held exactly as doubles), and the state it was made in.
    // A thick segment is noted right after its set-up, whose line is made
    // again from its end points when it is carried out: its state need only
    // hold its thread, and the note the rest of the set-up (its varied
    // colour is the thread's with another lightness).
    struct Note {
        double a, b, c, d;
        std::uint32_t state;
        Kind kind;
        bool endJoined;
        unsigned char lightness;
        unsigned char variation;
    };

    void note(Kind kind, double a, double b, double c, double d);
    // Whether a row, column or point (its arguments b and c) writes none of
    // the rows the direct coverage's writer draws.
    bool outsideRows(Kind kind, double b, double c) const;
    // Carries every note out through the direct coverage and forgets them.
    void carryOutAndForget();
    // The rows from low to high (within the picture's `rows`) a note can
    // write; false when it writes none.
    bool rowsOf(const Note& note, int rows, int& low, int& high) const;
    // The loop of carryOutInto, the writer already set to the claims.
    void carryOutNotes(DirectCoverage& target, const TileClaims& claims, const std::vector<std::uint32_t>* only) const;
    // The capacities for the budget, and the memory for them.
    void allot(std::size_t budget);

    DirectCoverage& direct_;
    std::size_t capacity_ = 0;
    std::size_t stateCapacity_ = 0;
    WhenFull whenFull_;
    std::vector<ShadingState> states_;
    std::vector<Note> notes_;
    TileClaims claims_;
};
