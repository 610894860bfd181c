#pragma once

#include "platform/Export.h"
#include "render3d/Draw3DParam.h"

class CDC;
class ThreadPalette;
class VGUIDWrapper;
class VStitch;

// A renderer that paints embroidery thread into a pixel buffer. Renderers are
// made only by Build and given back only to Destroy. Colours are colour
// references: red in the low byte, green next, blue third.
class DRAW3D_API Draw3D {
public:
    Draw3D() = default;
    Draw3D(const Draw3D&) {}
    Draw3D& operator=(const Draw3D&) { return *this; }

    // A renderer for the record's buffer and view; null when its memory
    // cannot be had. The record need only live until Build returns.
    static Draw3D* Build(_DRAW3DPARAM* param);
    // Null is ignored.
    static void Destroy(Draw3D* renderer);

    virtual void setColor(unsigned long color) = 0;
    virtual void setMaskColor(unsigned long color) = 0;
    virtual void setGhostColor(unsigned long color) = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void drawCircle(double x, double y, double radius) = 0;
    virtual void setMaskMode(bool on) = 0;
    virtual void setGhostMode(bool on) = 0;
    // Kept so that the slots after it keep their places; does nothing.
    virtual void reservedSlot(double, double, double, double) = 0;
    virtual void drawSequinShape(double x, double y, double xRadius, double yRadius, int proportional,
                                 double holeRadius, VGUIDWrapper* shape, double angle) = 0;
    virtual double getThreadWidth() = 0;
    virtual void setThreadWidth(double width) = 0;
    virtual int drawStitches(VStitch** stitches, int count, ThreadPalette* palette, int unused) = 0;

protected:
    virtual ~Draw3D() = default;
};

// Draws the stitches onto a buffer laid over the rectangle they cover on the
// device context, then copies the buffer back with blitMode. Returns 0 when
// done (also when there is nothing to draw), 1 when no renderer could be built.
DRAW3D_API int draw3DOnCDC(CDC* dc, _DRAW3DPARAM* param, VStitch** stitches, int count, ThreadPalette* palette,
                           int blitMode);
