#pragma once

#include "platform/Export.h"
#include "render3d/Draw3D.h"

#include <memory>

class ThreadPalette;
class VStitch;

namespace draw3d {

// Where a drawing stood between two stretches: the renderer's and the
// interpreter's state and how far it had drawn, as ContinuedDrawing::mark
// makes it. Empty until made.
class DRAW3D_API ContinuedDrawingMark {
public:
    ContinuedDrawingMark();
    ~ContinuedDrawingMark();
    ContinuedDrawingMark(ContinuedDrawingMark&& other) noexcept;
    ContinuedDrawingMark& operator=(ContinuedDrawingMark&& other) noexcept;

    bool made() const { return state_ != nullptr; }

private:
    friend class ContinuedDrawing;
    struct State;
    std::unique_ptr<State> state_;
};

// A stitch list drawn a stretch at a time onto one buffer, each stretch
// going on from where the one before stopped: the renderer and the
// interpreter are kept from one stretch to the next, so that after
// drawUntil(n) the buffer holds exactly what drawStitches gives for the
// first n stitches on a renderer built from the record (and set as modes
// says). Each stretch is drawn back to front, as drawStitches draws a list.
// The buffer must hold what the stretches before left in it.
//
// The record must be valid until the drawing is made; the buffer, the
// stitches and the palette (which is copied) as long as it lives. With
// random lightness variation the caller keeps the C runtime's rand() to
// this drawing while it draws.
class DRAW3D_API ContinuedDrawing {
public:
    // Throws std::bad_alloc as Draw3D::Build does; ready() is false when no
    // renderer could be built.
    ContinuedDrawing(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                     const ThreadPalette& palette);
    ~ContinuedDrawing();

    ContinuedDrawing(const ContinuedDrawing&) = delete;
    ContinuedDrawing& operator=(const ContinuedDrawing&) = delete;

    bool ready() const;
    // Draws the stitches from drawn() to end - 1; an end below drawn() draws
    // nothing, one past the list stops at its end. May throw std::bad_alloc,
    // after which the drawing cannot go on (ready() is false).
    void drawUntil(int end);
    // How many stitches are drawn.
    int drawn() const;

    // Where the drawing stands: the renderer's and the interpreter's state
    // and how far it has drawn. The buffer's pixels are not in it: a caller
    // that goes back to the mark keeps them beside it.
    // Throws std::bad_alloc; makes nothing when the drawing cannot go on.
    void mark(ContinuedDrawingMark& into) const;
    // Goes back (or on) to a mark of this drawing, whose pixels the caller
    // has put back into the buffer; it then draws on from there exactly as
    // it did when the mark was made. An empty mark changes nothing.
    void resume(const ContinuedDrawingMark& mark);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace draw3d
