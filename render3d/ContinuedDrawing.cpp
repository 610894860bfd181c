/*
 * Draws a stitch list in steps: each drawUntil runs the interpreter further along the list, its
 * calls pass through the adapter to the renderer, and the notes gathered are carried out before it
 * returns. Between steps, mark copies the renderer state, the interpreter and the position, and
 * resume puts them back. An exception while drawing ends the drawing for good.
 */
#include "render3d/ContinuedDrawing.h"

#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/BandedDrawing.h"
#include "render3d/DeferredCoverage.h"
#include "render3d/Draw3DCallback.h"
#include "render3d/RendererState.h"
#include "stitchstate/StitchDrawState.h"

#include <memory>
#include <optional>

namespace draw3d {

// Without a renderer the optional members stay empty and ready() is false. The adapter is given
// the address of `palette` in this object, so the object must stay where it was built.
struct ContinuedDrawing::Parts {
    Parts(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count, const ThreadPalette& threads)
        : renderer(buildRenderer(param, modes)), palette(threads), adapter(renderer.get(), &palette),
          stitches(stitches), count(stitches != nullptr ? count : 0)
    {
        if (!renderer) {
            return;
        }
        interpreter.emplace(interpreterFor(*renderer, &adapter));
        // The notes are carried out at the end of every stretch, and whenever
        // they fill, as drawStitches carries them out when they fill.
        notes.emplace(renderer->direct);
        if (notes->noting()) {
            diverted.emplace(*renderer, *notes);
        }
        // The member is tested, not the parameter, as it is 0 for a null list whatever count was
        // passed.
        if (this->count > 0) {
            const int firstColor = stitches[0] != nullptr ? stitches[0]->getColor() : 0;
            renderer->setColor(Draw3DCallback::paletteColor(&palette, firstColor));
        }
    }

    std::unique_ptr<BufferDraw3D> renderer;
    ThreadPalette palette;
    Draw3DCallback adapter;
    VStitch** stitches;
    int count;
    std::optional<StitchDrawState> interpreter;
    std::optional<DeferredCoverage> notes;
    // Declared after the notes and the renderer so that it is destroyed first, turning the
    // renderer back to its direct coverage while both still exist.
    std::optional<BufferDraw3D::Diverted> diverted;
    int drawn = 0;
    bool failed = false;
};

struct ContinuedDrawingMark::State {
    RendererState renderer;
    StitchDrawState interpreter;
    int drawn;
};

ContinuedDrawingMark::ContinuedDrawingMark() = default;
ContinuedDrawingMark::~ContinuedDrawingMark() = default;
ContinuedDrawingMark::ContinuedDrawingMark(ContinuedDrawingMark&& other) noexcept = default;
ContinuedDrawingMark& ContinuedDrawingMark::operator=(ContinuedDrawingMark&& other) noexcept = default;

ContinuedDrawing::ContinuedDrawing(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                                   const ThreadPalette& palette)
    : parts_(new Parts(param, modes, stitches, count, palette))
{
}

ContinuedDrawing::~ContinuedDrawing()
{
    if (parts_->failed) {
        // What was noted before the failure is not to be drawn.
        if (parts_->notes) {
            parts_->notes->discard();
        }
    }
}

bool ContinuedDrawing::ready() const
{
    return parts_->renderer != nullptr && !parts_->failed;
}

void ContinuedDrawing::drawUntil(int end)
{
    Parts& p = *parts_;
    if (!ready()) {
        return;
    }
    const int last = end < p.count ? end : p.count;
    try {
        while (p.drawn < last) {
            // A result of 0 leaves the position alone, so the same stitch is executed again.
            if (p.interpreter->execute(p.stitches[p.drawn]) != 0) {
                ++p.drawn;
            }
        }
        if (p.notes) {
            p.notes->finish();
        }
    } catch (...) {
        p.failed = true;
        throw;
    }
}

int ContinuedDrawing::drawn() const
{
    return parts_->drawn;
}

void ContinuedDrawing::mark(ContinuedDrawingMark& into) const
{
    const Parts& p = *parts_;
    if (!ready()) {
        return;
    }
    // drawUntil has carried out its notes by the time it returns, so the mark needs none. Pixels
    // are not part of it either: resuming does not undo what was drawn.
    into.state_.reset(new ContinuedDrawingMark::State{p.renderer->state, *p.interpreter, p.drawn});
}

void ContinuedDrawing::resume(const ContinuedDrawingMark& mark)
{
    Parts& p = *parts_;
    if (!ready() || !mark.made()) {
        return;
    }
    p.renderer->state = mark.state_->renderer;
    p.interpreter = mark.state_->interpreter;
    // The copied interpreter may come from another drawing's mark, so its calls are pointed at
    // this drawing's adapter.
    p.interpreter->setCallBack(&p.adapter);
    p.drawn = mark.state_->drawn;
}

}  // namespace draw3d
