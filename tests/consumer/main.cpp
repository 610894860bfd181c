/*
 * Builds a renderer through the public header, sets its colours, modes and thread width, draws two
 * joined segments and exits with 0 if the width reads back as 4.0; the pixels are not examined.
 */
#include <draw3d/draw3d.h>

#include <cstdio>

int main()
{
    DrawBuffer buffer(64, 48);
    _DRAW3DPARAM param;
    param.buffer = &buffer;
    param.xMax = 64.0;
    param.yMax = 48.0;

    Draw3D* renderer = Draw3D::Build(&param);
    if (renderer == nullptr) {
        std::puts("no renderer");
        return 1;
    }
    renderer->setColor(static_cast<unsigned long>(GColor(200, 30, 40)));
    renderer->setMaskColor(0xFFFFFFUL);
    renderer->setGhostColor(0x808080UL);
    renderer->setMaskMode(false);
    renderer->setGhostMode(false);
    renderer->setThreadWidth(4.0);
    renderer->moveTo(5.0, 5.0);
    renderer->lineTo(50.0, 40.0);
    renderer->lineTo(60.0, 10.0);
    // Read before Destroy, since the renderer cannot be used afterwards.
    const double width = renderer->getThreadWidth();
    Draw3D::Destroy(renderer);
    return width == 4.0 ? 0 : 1;
}
