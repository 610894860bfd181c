/*
 * Replays a design through the stitch interpreter and stores what it is told to draw, so that
 * another drawer can paint the same picture. recordDrawList feeds the stitches to the interpreter
 * in order, and the interpreter calls back into Recorder, which appends bands and rings in pixel
 * coordinates in the colour last set. coveredPixels works apart from this, on a finished buffer.
 */
#include "bench/DrawList.h"

#include "stitchstate/StitchDrawState.h"

#include <algorithm>

namespace {

// Records the interpreter's drawing events the way the renderer's own
// adapter turns them into drawing calls: sewn segments and sequins in the
// current palette colour, everything else left out.
class Recorder : public StitchDrawState::Callback {
public:
    Recorder(const ThreadPalette& palette, const PictureSetup& setup, DrawList& list)
        : palette_(palette), setup_(setup), list_(list)
    {
    }

    void drawStitch(VStitch* from, VStitch* to, int flag) override
    {
        if (flag == 0) {
            list_.bands.push_back({pixelX(from->xval()), pixelY(from->yval()), pixelX(to->xval()),
                                   pixelY(to->yval()), colour_});
        }
    }
    void changeColor(unsigned char index) override { setColour(index); }
    void drawMarker(const VCoord<short>&, int) override {}
    void drawNeedlePoint(const VCoord<short>&) override {}
    void drawBadLengthPoint(const VCoord<short>&) override {}
    void drawSequin(const VCoord<short>& point, double xRadius, double, int, double, char, VGUIDWrapper*, double,
                    double) override
    {
        // Only the x radius and the x scale count, so the ring stays a circle even where the two
        // radii or scales differ.
        list_.rings.push_back({pixelX(point.xval()), pixelY(point.yval()), xRadius * setup_.xScale(), colour_});
    }

    void setColour(int index)
    {
        // An empty palette has no entry 0 to fall back on, so the colour stays as it was, at first
        // 0. Otherwise an index past the end takes entry 0: with 3 colours, index 5 gives the
        // first.
        if (palette_.length() == 0) {
            return;
        }
        colour_ = static_cast<unsigned long>(palette_[index < palette_.length() ? index : 0].getColour());
    }

private:
    // With xMin -100 and a scale of 0.5, x = 300 lands on pixel 200.
    double pixelX(double x) const { return (x - setup_.xMin) * setup_.xScale(); }
    double pixelY(double y) const { return (y - setup_.yMin) * setup_.yScale(); }

    const ThreadPalette& palette_;
    const PictureSetup& setup_;
    DrawList& list_;
    unsigned long colour_ = 0;
};

}  // namespace

DrawList recordDrawList(std::vector<VStitch>& stitches, const ThreadPalette& palette, const PictureSetup& setup)
{
    DrawList list;
    list.threadPixels = setup.threadPixels();
    if (stitches.empty()) {
        return list;
    }
    Recorder recorder(palette, setup, list);
    // Bands recorded before the first changeColor need a colour too, so the first stitch's is set
    // by hand.
    recorder.setColour(stitches.front().getColor());
    const _DRAW3DPARAM defaults;
    StitchDrawState interpreter(&recorder, 1);
    interpreter.setNumJumpsPerTrim(static_cast<short>(defaults.numJumpsPerTrim));
    interpreter.setJumpsAsSequins(defaults.jumpsAsSequins ? 1 : 0);
    // A result of 0 from execute means the same stitch is passed again, so k moves on only after a
    // nonzero one.
    for (std::size_t k = 0; k < stitches.size();) {
        if (interpreter.execute(&stitches[k]) != 0) {
            ++k;
        }
    }
    return list;
}

long coveredPixels(const DrawBuffer& picture)
{
    const _DRAWRGBAQUAD* pixels = picture.getPixels();
    return static_cast<long>(std::count_if(pixels, pixels + picture.pixelCount(),
                                           [](const _DRAWRGBAQUAD& p) { return p.alpha != 0; }));
}
