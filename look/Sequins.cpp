/*
 * Paints shaded metal into the fully transparent pixels of a finished drawing. shineSequins bounds
 * each sequin with a box clipped to the drawing, tests every pixel of it, and writes the colour
 * that metal works out in linear light. A shaped sequin is tested against the mask from enclosed,
 * a flood fill over the drawing's alpha, so its outline must already be drawn. Painted pixels turn
 * opaque: where sequins overlap, the earlier in the list keeps the pixel, and its metal blocks the
 * flood fill of a later one.
 */
#include "look/Sequins.h"

#include "look/LinearLight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace draw3d {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The metal: its light falls from the middle toward the rim, a bright spot
// lies toward the light, and a ring at the rim is darker.
constexpr double kCentreLight = 1.15;
constexpr double kRimLight = 0.6;
constexpr double kRimWidth = 0.14;
constexpr double kSpotOffset = 0.4;
constexpr double kSpotWidth = 0.32;
constexpr double kSpotWhite = 0.55;
// A sequin's hole when the design gives none, a share of its radius.
constexpr double kLeastHole = 0.12;
// The largest sequin filled inside its outline, pixels across.
constexpr int kMostShapedSide = 4096;

double linear(unsigned char c)
{
    return LinearLight::fromByte(c) / static_cast<double>(LinearLight::kOne);
}

// The metal's colour at (u, v), the place in the disc (its rim at distance 1).
_DRAWRGBAQUAD metal(const double base[3], double u, double v, double lx, double ly)
{
    const double d = std::sqrt(u * u + v * v);
    // Falls with the square of the distance, from 1.15 in the middle to 1.0 at distance 1; halfway
    // out it is 1.1125.
    double light = kCentreLight - (kCentreLight - 1.0) * d * d;
    if (d > 1.0 - kRimWidth) {
        // Blends toward kRimLight over the outer 0.14: at d = 0.93, t is 0.5 and the light about
        // 0.81. The cap at 1 matters for shaped sequins, whose pixels can lie beyond distance 1.
        const double t = std::min(1.0, (d - (1.0 - kRimWidth)) / kRimWidth);
        light = light * (1.0 - t) + kRimLight * t;
    }
    const double su = (u - lx * kSpotOffset) / kSpotWidth;
    const double sv = (v - ly * kSpotOffset) / kSpotWidth;
    const double spot = kSpotWhite * std::exp(-(su * su + sv * sv));
    // The spot adds the same amount to each channel, so the highlight pales toward white whatever
    // the thread's colour.
    const auto channel = [&](double c) { return LinearLight::toByte(std::min(1.0, c * light + spot)); };
    return _DRAWRGBAQUAD{channel(base[2]), channel(base[1]), channel(base[0]), 255};
}

// The pixels of the box that the outline closes off: transparent pixels no
// path of transparent pixels joins to the box's edge.
std::vector<bool> enclosed(const DrawBuffer& drawing, int x0, int y0, int x1, int y1)
{
    const int w = x1 - x0 + 1;
    const int h = y1 - y0 + 1;
    std::vector<bool> outside(static_cast<std::size_t>(w) * h, false);
    std::vector<int> stack;
    const auto open = [&](int x, int y) {
        const std::size_t at = static_cast<std::size_t>(y) * w + x;
        if (!outside[at] && drawing.getPixels()[static_cast<std::size_t>(y + y0) * drawing.getWidth() + (x + x0)].alpha == 0) {
            // Marked when pushed, not when popped, so that no pixel enters the stack twice.
            outside[at] = true;
            stack.push_back(static_cast<int>(at));
        }
    };
    for (int x = 0; x < w; ++x) {
        open(x, 0);
        open(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        open(0, y);
        open(w - 1, y);
    }
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int x = at % w;
        const int y = at / w;
        // Only the four direct neighbours are followed, so an outline whose pixels touch just at
        // their corners still closes its region.
        if (x > 0) open(x - 1, y);
        if (x + 1 < w) open(x + 1, y);
        if (y > 0) open(x, y - 1);
        if (y + 1 < h) open(x, y + 1);
    }
    std::vector<bool> inside(outside.size());
    for (std::size_t i = 0; i < outside.size(); ++i) {
        // The outline's own pixels count as inside too; the caller passes over them by their
        // alpha.
        inside[i] = !outside[i];
    }
    return inside;
}

}  // namespace

void shineSequins(DrawBuffer& drawing, const std::vector<SequinDisc>& sequins, double lightAngle,
                  const unsigned char* tones)
{
    const double a = lightAngle * kPi / 180.0;
    const double lx = std::cos(a);
    // Negated because rows grow downward: 135 degrees gives about (-0.71, -0.71), the upper left.
    const double ly = -std::sin(a);
    const int width = drawing.getWidth();
    const int height = drawing.getHeight();
    for (const SequinDisc& s : sequins) {
        const double reach = std::max(s.xRadius, s.yRadius) * (s.shaped ? 1.5 : 1.0);
        // Written as a negation so that a reach that is NaN is skipped as well.
        if (!(reach >= 1.0) || !std::isfinite(s.x) || !std::isfinite(s.y)) {
            continue;
        }
        const int x0 = std::max(0, static_cast<int>(std::floor(s.x - reach)) - 1);
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(s.x + reach)) + 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(s.y - reach)) - 1);
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(s.y + reach)) + 1);
        if (x0 > x1 || y0 > y1 || (s.shaped && (x1 - x0 >= kMostShapedSide || y1 - y0 >= kMostShapedSide))) {
            continue;
        }
        const double base[3] = {linear(s.colour.red()), linear(s.colour.green()), linear(s.colour.blue())};
        // A hole smaller than the least share is widened to it: with radii of 10 pixels it is
        // never under 1.2.
        const double hole = std::max(s.holeRadius, kLeastHole * std::min(s.xRadius, s.yRadius));
        const std::vector<bool> inside = s.shaped ? enclosed(drawing, x0, y0, x1, y1) : std::vector<bool>();
        // Dividing by 1.5 gives back the larger radius, so the widened search box does not stretch
        // the shading.
        const double rx = s.shaped ? reach / 1.5 : s.xRadius;
        for (int y = y0; y <= y1; ++y) {
            _DRAWRGBAQUAD* row = drawing.getPixels() + static_cast<std::size_t>(y) * width;
            for (int x = x0; x <= x1; ++x) {
                if (row[x].alpha != 0) {
                    continue;
                }
                const double dx = x - s.x;
                const double dy = y - s.y;
                if (dx * dx + dy * dy < hole * hole) {
                    continue;
                }
                const double u = dx / rx;
                const double v = dy / rx;
                if (s.shaped) {
                    if (!inside[static_cast<std::size_t>(y - y0) * (x1 - x0 + 1) + (x - x0)]) {
                        continue;
                    }
                } else if (u * u + v * v > 1.0) {
                    continue;
                }
                _DRAWRGBAQUAD m = metal(base, std::max(-1.0, std::min(1.0, u)), std::max(-1.0, std::min(1.0, v)), lx, ly);
                if (tones != nullptr) {
                    m = _DRAWRGBAQUAD{tones[m.blue], tones[m.green], tones[m.red], 255};
                }
                row[x] = m;
            }
        }
    }
}

}  // namespace draw3d
