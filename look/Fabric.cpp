#include "look/LinearLight.h"
#include "look/Look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace draw3d {

namespace {

// Threads across the tile at the default pitch; a tile's side is a power of
// two (a pixel's place is a mask away) holding a whole number of threads.
constexpr int kThreads = 16;

struct Weaving {
    explicit Weaving(double wantedPitch)
    {
        const double wanted = std::max(kLeastFabricPitch, std::min(kMostFabricPitch, wantedPitch));
        side = 1;
        while (side < kThreads * wanted) {
            side *= 2;
        }
        pitch = static_cast<double>(side) / std::max(1L, std::lround(side / wanted));
    }
    int side;
    double pitch;
};

// A fixed number from 0 to 1 for each integer and stream.
double noise(std::uint32_t n, std::uint32_t stream)
{
    std::uint32_t h = n * 0x9E3779B1u ^ stream * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

// Noise that varies smoothly over cells of `cell` pixels and repeats over the tile.
double smoothNoise(int x, int y, double cell, std::uint32_t stream, int side)
{
    const int cells = std::max(1, static_cast<int>(side / cell));
    const double fx = (x + 0.5) / cell;
    const double fy = (y + 0.5) / cell;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const double tx = fx - x0;
    const double ty = fy - y0;
    const auto at = [&](int i, int j) {
        return noise(static_cast<std::uint32_t>(((j % cells + cells) % cells) * cells + (i % cells + cells) % cells),
                     stream);
    };
    const double sx = tx * tx * (3.0 - 2.0 * tx);
    const double sy = ty * ty * (3.0 - 2.0 * ty);
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// A thread seen from above: brightest along its middle, darker where it
// turns down beside its neighbours.
double roundThread(double across)
{
    const double t = 2.0 * across;
    return 0.72 + 0.28 * std::sqrt(std::max(0.0, 1.0 - t * t));
}

// The brightness of the woven ground at a pixel of the tile, about 1.
double wovenLight(int x, int y, bool twill, const Weaving& w)
{
    const int warp = static_cast<int>(x / w.pitch);  // the thread running down the tile
    const int weft = static_cast<int>(y / w.pitch);  // the thread running across
    const double u = (x - warp * w.pitch + 0.5) / w.pitch - 0.5;
    const double v = (y - weft * w.pitch + 0.5) / w.pitch - 0.5;
    const double cell = 4.0 * w.pitch;
    const bool warpOnTop = twill ? (warp + weft) % 4 < 2 : (warp + weft) % 2 == 0;
    // Each thread a little lighter or darker than the next, with slubs along it.
    if (warpOnTop) {
        const double thread = 0.95 + 0.08 * noise(static_cast<std::uint32_t>(warp), 1);
        return thread * roundThread(u) * (0.97 + 0.05 * smoothNoise(x, y, cell, 3, w.side)) * (1.0 - 0.10 * v * v * 4.0);
    }
    const double thread = 0.95 + 0.08 * noise(static_cast<std::uint32_t>(weft), 2);
    return thread * roundThread(v) * (0.97 + 0.05 * smoothNoise(x, y, cell, 4, w.side)) * (1.0 - 0.10 * u * u * 4.0);
}

// Pressed fibres: soft blotches with a fine grain.
double feltLight(int x, int y, const Weaving& w)
{
    const double blotches =
        0.6 * smoothNoise(x, y, 4.0 * w.pitch, 5, w.side) + 0.4 * smoothNoise(x, y, 2.0 * w.pitch, 6, w.side);
    const double grain = noise(static_cast<std::uint32_t>(y * w.side + x), 7);
    return 0.90 + 0.08 * blotches + 0.04 * grain;
}

}  // namespace

GColor defaultFabricColour(Weave weave)
{
    switch (weave) {
    case Weave::Twill:
        return GColor(205, 210, 218);
    case Weave::Felt:
        return GColor(222, 216, 206);
    case Weave::Linen:
        break;
    }
    return GColor(233, 226, 212);
}

DrawBuffer fabricTile(const Fabric& fabric)
{
    const Weaving weaving(fabric.pitch);
    const int side = weaving.side;
    DrawBuffer tile(side, side);
    const double blue = LinearLight::fromByte(fabric.colour.blue()) / static_cast<double>(LinearLight::kOne);
    const double green = LinearLight::fromByte(fabric.colour.green()) / static_cast<double>(LinearLight::kOne);
    const double red = LinearLight::fromByte(fabric.colour.red()) / static_cast<double>(LinearLight::kOne);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double light = fabric.weave == Weave::Felt ? feltLight(x, y, weaving)
                                                             : wovenLight(x, y, fabric.weave == Weave::Twill, weaving);
            tile.getPixels()[y * side + x] = _DRAWRGBAQUAD{LinearLight::toByte(blue * light),
                                                            LinearLight::toByte(green * light),
                                                            LinearLight::toByte(red * light), 255};
        }
    }
    return tile;
}

}  // namespace draw3d
