#include "render3d/BufferDraw3D.h"

#include <new>

Draw3D* Draw3D::Build(_DRAW3DPARAM* param)
{
    // Only the object's own memory is asked for without throwing; running out
    // of memory for the span buffers leaves as std::bad_alloc, and the
    // half-built object is released on the way out.
    return new (std::nothrow) BufferDraw3D(param);
}

void Draw3D::Destroy(Draw3D* renderer)
{
    delete renderer;
}
