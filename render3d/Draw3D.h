#pragma once

#include "platform/Export.h"
#include "platform/PixelFormat.h"
#include "render3d/Draw3DParam.h"

#include <atomic>

class CDC;
class ThreadPalette;
class VGUIDWrapper;
class VStitch;

namespace draw3d {
class DrawingThreads;
}  // namespace draw3d

// A renderer that paints embroidery thread into a pixel buffer, in design
// units: every segment a rounded, lit length of thread, every sequin an
// outline of thread. Renderers are made only by Build and given back only to
// Destroy. Colours are colour references: red in the low byte, green next,
// blue third; the high byte is ignored.
//
// Coordinates: a design point (x, y) lands on the pixel
// ((x - xMin) * width / (xMax - xMin), (y - yMin) * height / (yMax - yMin))
// of the record's view; y is not flipped. Any double is accepted: what falls
// outside the buffer is not drawn, and a segment is cut to the buffer grown by
// 16384 pixels on every side before it is covered. A renderer writes only
// inside its buffer, and only where thread lies.
//
// Threads: a renderer draws on the caller's thread and must not be used from
// two threads at once; different renderers on different buffers may run at
// once, except that random lightness variation (the record's
// repeatableVariation off) draws on the C runtime's rand().
class DRAW3D_API Draw3D {
public:
    Draw3D() = default;
    Draw3D(const Draw3D&) {}
    Draw3D& operator=(const Draw3D&) { return *this; }

    // A renderer for the record's buffer and view, with the record's thread
    // width, pixel limits and interpreter settings (see _DRAW3DPARAM); null
    // when the renderer's own memory cannot be had, std::bad_alloc when its
    // working buffers (two rows of ints as long as twice the buffer's longer
    // side) cannot. The record and the buffer must be valid; the record need
    // only live until Build returns, the buffer as long as the renderer. A
    // view less than 1e-6 wide or high along an axis draws nothing; a
    // reversed view mirrors the picture. The thread starts black, mask white,
    // ghost medium grey, both modes off.
    static Draw3D* Build(_DRAW3DPARAM* param);
    // Releases a renderer from Build; null is ignored.
    static void Destroy(Draw3D* renderer);

    // The thread colour of the segments and sequins that follow. With both
    // mask and ghost mode on, the ghost colour is used instead.
    virtual void setColor(unsigned long color) = 0;
    // The colour every thread pixel takes in mask mode.
    virtual void setMaskColor(unsigned long color) = 0;
    // The colour that stands in for the thread colour when mask and ghost
    // mode are both on; takes effect at once when they are.
    virtual void setGhostColor(unsigned long color) = 0;
    // Moves the current point to (x, y), design units, laying no thread.
    virtual void moveTo(double x, double y) = 0;
    // Lays one length of thread from the current point to (x, y), design
    // units, which becomes the current point. Before any moveTo the current
    // point is not defined. A segment longer on screen than the record's
    // maxStitchLength allows is not drawn (the point still moves).
    virtual void lineTo(double x, double y) = 0;
    // A round sequin: an outline of thread of the radius, design units,
    // centred on (x, y). Radii up to 1e6 are traced, one step a design unit
    // of radius; larger radii, radii that are not positive or not finite and
    // radii whose square underflows to zero draw nothing.
    virtual void drawCircle(double x, double y, double radius) = 0;
    // Mask mode: every thread pixel takes the mask colour, and segments are
    // covered from their far end.
    virtual void setMaskMode(bool on) = 0;
    // Ghost mode: together with mask mode, thread is drawn in the ghost colour.
    virtual void setGhostMode(bool on) = 0;
    // Kept so that the slots after it keep their places; does nothing.
    virtual void reservedSlot(double, double, double, double) = 0;
    // A shaped sequin from the shape table (gSequinShapeManager), centred on
    // (x, y), its outline scaled to the radii (proportionally when
    // proportional is non-zero), with its hole, turned by angle degrees for
    // eccentric shapes. A null, invalid or round shape draws drawCircle(x, y,
    // xRadius); a shape the table does not know draws nothing. Radii and hole
    // radii up to 1e6 design units; an outline whose placed points are not
    // finite is not drawn.
    virtual void drawSequinShape(double x, double y, double xRadius, double yRadius, int proportional,
                                 double holeRadius, VGUIDWrapper* shape, double angle) = 0;
    // The thread width, design units, as last set.
    virtual double getThreadWidth() = 0;
    // The thread width in design units. On screen it becomes the mean of the
    // two scales times the width, held to the record's least and greatest
    // pixels (the greatest wins when they cross), then to 1 to 1000 pixels; a
    // width that is not a number draws no thread. Whether thin thread is
    // flat follows from the result.
    virtual void setThreadWidth(double width) = 0;
    // Draws a whole design: the stitches interpreted in order by a
    // StitchDrawState (with the record's maxStitchLength, numJumpsPerTrim and
    // jumpsAsSequins), sewn thread drawn in the palette's colours by colour
    // index, sequins drawn as drawCircle or drawSequinShape. A colour index
    // the palette does not have takes entry 0; a null or empty palette draws
    // black. Null stitch pointers in the array are skipped; a null array or
    // a count below 1 draws nothing. The last argument is not read. Returns 0.
    virtual int drawStitches(VStitch** stitches, int count, ThreadPalette* palette, int unused) = 0;

protected:
    virtual ~Draw3D() = default;
};

namespace draw3d {

// The settings a caller makes on a renderer after Build, made in this order:
// the mask and ghost colours (each only when its flag is on), then the modes.
struct Draw3DModes {
    bool setMaskColor = false;
    unsigned long maskColor = 0;
    bool setGhostColor = false;
    unsigned long ghostColor = 0;
    bool maskMode = false;
    bool ghostMode = false;
    // Where each thread pixel's sample (the stitch's direction and the
    // pixel's place across the thread) is stored beside its colour, for a
    // light laid on afterwards: one for every threadSampleBlock x
    // threadSampleBlock square of the buffer (whose sides it divides), that
    // of the pixel in its middle, row by row; samples where no thread is
    // drawn are left as they are. Null (the default): none. The pixels are
    // the same either way.
    ThreadSample* threadSamples = nullptr;
    int threadSampleBlock = 1;
    // When not null, looked at between the parts and the bands of the
    // drawing: once it is set, drawStitchesInBands stops and returns 2,
    // leaving what was drawn so far.
    const std::atomic<bool>* cancel = nullptr;
};

// Draws the stitch list as drawStitches on one renderer built from the
// record (and set as modes says) would, on up to `threads` threads at once.
// The list is cut into as many parts, run through the interpreter and noted
// back to front on every thread at once, each part from the state the
// stitches just before it leave (a part whose state turns out to differ from
// the one the part before ends in is noted again from that one); then the
// buffer is cut into as many bands of rows, and each thread carries out the
// notes that reach its band, the last part first, through a renderer whose
// pixel writer takes the band as its clip. Every pixel is the one a single
// renderer gives. The notes take the memory one renderer's would; a longer
// list is drawn a stretch of parts at a time. With random lightness
// variation (repeatableVariation off) it draws through one renderer on the
// caller's thread, as the variation follows the order of the C runtime's
// rand() calls.
// A cancel flag draws through the parts and bands even on one thread, so
// that it is looked at; with random variation it is not looked at.
// Returns 0 when done, 1 when no renderer could be built, 2 when cancelled; throws
// std::bad_alloc as Build does. The record and the palette are only read.
DRAW3D_API int drawStitchesInBands(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                                   const ThreadPalette& palette, int threads);
// The same on the threads of a crew kept by the caller (see
// render3d/DrawingThreads.h), at most `threads` of them; a null crew is one
// started for this drawing alone.
DRAW3D_API int drawStitchesInBands(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                                   const ThreadPalette& palette, int threads, DrawingThreads* crew);

}  // namespace draw3d

// Draws the stitches onto a buffer laid over the rectangle they cover on the
// device context, then copies the buffer back with blitMode (0: every pixel).
// The record (not null) gives the thread width, pixel limits and interpreter
// settings; its buffer and view are replaced by the buffer and the stitch points'
// extent (the caller's record is not changed). A null dc draws into a buffer
// that goes nowhere. The buffer has the extent
// times the device context's scale in pixels, 4 bytes each: keep that to what
// the machine holds; a side beyond the range of int throws std::bad_alloc.
// Returns 0 when done (also when there is nothing to draw: no stitches, a
// null array or a count below 1), 1 when no renderer could be built.
DRAW3D_API int draw3DOnCDC(CDC* dc, _DRAW3DPARAM* param, VStitch** stitches, int count, ThreadPalette* palette,
                           int blitMode);
