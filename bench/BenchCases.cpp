/*
 * Prepares designs and picture setups for the benchmarks, and draws and fingerprints them. A
 * recipe becomes a BenchDesign, which owns the stitches and the pointer list the renderer takes; a
 * PictureSetup maps design units to pixels. Both go to one of two drawing paths, a single renderer
 * or bands of rows on several threads, each filling the caller's buffer. The checksum of that
 * buffer then shows whether two pictures are identical.
 */
#include "bench/BenchCases.h"

#include "platform/GSequinShapeTable.h"
#include "render3d/Draw3D.h"

#include <algorithm>
#include <cmath>

using namespace draw3d;

BenchDesign::BenchDesign(SyntheticDesign design)
    : BenchDesign(std::move(design.stitches), std::move(design.palette))
{
}

BenchDesign::BenchDesign(std::vector<VStitch> stitches_, ThreadPalette palette_)
    : stitches(std::move(stitches_)), palette(std::move(palette_))
{
    pointers.reserve(stitches.size());
    // The pointers refer to this object's own vector, so stitches must not grow, shrink or be
    // reassigned afterwards.
    for (VStitch& stitch : stitches) {
        pointers.push_back(&stitch);
    }
}

namespace {

constexpr int kExtent = 1024;         // design units: 102.4 mm
constexpr double kThreadWidth = 4.0;  // design units: 0.4 mm

PictureSetup squarePicture(int side)
{
    return PictureSetup{side, side, 0.0, 0.0, kExtent, kExtent, kThreadWidth};
}

}  // namespace

std::vector<BenchCase> syntheticCases()
{
    std::vector<VGUIDWrapper> shapes;
    for (const GSequinShapeTable::Entry& entry : gSequinShapeManager.list()) {
        shapes.push_back(entry.identifier);
    }
    return {
        {"a", "100,000 stitches, 2048 x 2048", {100000, kExtent, 0.0, 1, {}}, squarePicture(2048)},
        {"b", "20,000 stitches, 1024 x 1024", {20000, kExtent, 0.0, 2, {}}, squarePicture(1024)},
        {"c", "100,000 stitches, 256 x 256 thumbnail", {100000, kExtent, 0.0, 3, {}}, squarePicture(256)},
        {"d", "20,000 stitches, sequin runs of every built-in shape, 1024 x 1024", {20000, kExtent, 0.6, 4, shapes},
         squarePicture(1024)},
    };
}

PictureSetup fitPicture(const std::vector<VStitch>& stitches, double unitsPerMillimetre, int longestSide)
{
    const double unitsPerMm = unitsPerMillimetre > 0.0 ? unitsPerMillimetre : 10.0;
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    // Starting from the first stitch rather than from zero keeps a design far from the origin from
    // being stretched to include it. With no stitches the extent stays a point at the origin, and
    // the margins alone give a view 2 mm square.
    if (!stitches.empty()) {
        minX = maxX = stitches.front().xval();
        minY = maxY = stitches.front().yval();
    }
    for (const VStitch& stitch : stitches) {
        minX = std::min<double>(minX, stitch.xval());
        maxX = std::max<double>(maxX, stitch.xval());
        minY = std::min<double>(minY, stitch.yval());
        maxY = std::max<double>(maxY, stitch.yval());
    }
    const double margin = unitsPerMm;
    const double spanX = maxX - minX + 2.0 * margin;
    const double spanY = maxY - minY + 2.0 * margin;
    // The longer span sets the scale for both axes. A 100 x 50 mm design at 10 units per
    // millimetre spans 1020 x 520 with margins; at a longest side of 1024 that is about 1.004
    // pixels per unit, hence 1024 x 522 pixels.
    const double pixelsPerUnit = longestSide / std::max(spanX, spanY);
    PictureSetup setup;
    setup.width = std::max(1, static_cast<int>(std::lround(spanX * pixelsPerUnit)));
    setup.height = std::max(1, static_cast<int>(std::lround(spanY * pixelsPerUnit)));
    setup.xMin = minX - margin;
    setup.yMin = minY - margin;
    // The far edges come from the rounded pixel counts, not from the spans, so that both axes keep
    // exactly the same scale.
    setup.xMax = setup.xMin + setup.width / pixelsPerUnit;
    setup.yMax = setup.yMin + setup.height / pixelsPerUnit;
    setup.threadWidth = 0.4 * unitsPerMm;
    return setup;
}

void renderWithDraw3d(BenchDesign& design, const PictureSetup& setup, DrawBuffer& picture)
{
    const RendererFixture<> renderer(setup, picture);
    // When the fixture holds no renderer, nothing is drawn and the picture stays as it was.
    if (renderer) {
        renderer->drawStitches(design.pointers.data(), static_cast<int>(design.pointers.size()), &design.palette, 0);
    }
}

void renderInBands(BenchDesign& design, const PictureSetup& setup, DrawBuffer& picture, int threads,
                   DrawingThreads* crew)
{
    _DRAW3DPARAM param = setup.param(picture);
    Draw3DModes modes;
    modes.maskMode = setup.maskMode;
    modes.ghostMode = setup.ghostMode;
    drawStitchesInBands(&param, modes, design.pointers.data(), static_cast<int>(design.pointers.size()),
                        design.palette, threads, crew);
}

std::uint64_t pictureChecksum(const DrawBuffer& picture)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(picture.getPixels());
    const std::size_t count = picture.pixelCount() * sizeof(_DRAWRGBAQUAD);
    for (std::size_t i = 0; i < count; ++i) {
        // The xor must come before the multiplication, and the unsigned product wraps modulo 2^64.
        // Width and height do not enter the hash, only the pixel bytes in memory order.
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
    return hash;
}
