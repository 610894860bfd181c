#include "look/Light.h"

#include "look/LinearLight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace draw3d {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The light's height above the cloth.
constexpr double kElevation = 45.0 * kPi / 180.0;
// How much lighter the lit edge of a thread is than its middle (and the far edge darker).
constexpr double kSideLight = 0.3;
// The sheen: its strength in the thread's colour and in white, its width
// across the thread (a share of the half width) and how sharply it fades as
// the stitch turns toward the light.
constexpr double kSheen = 0.6;
constexpr double kWhiteSheen = 0.02;
constexpr double kSheenWidth = 0.35;
constexpr double kSheenFalloff = 12.0;

// Places across the thread the table tells apart: every second of the
// samples' -127 to 127, so that the table stays in the processor's cache.
constexpr int kAcross = 128;
// The scale's fixed point.
constexpr int kScaleShift = 12;

// For each direction and place across the thread: what the linear light of
// the pixel is multiplied by (in 1 / 4096) and the linear light added.
struct LightStep {
    std::int16_t scale;
    std::int16_t white;
};

struct LightTable {
    explicit LightTable(const Light& light) : steps(static_cast<std::size_t>(kNoDirection) * kAcross)
    {
        const double a = light.angle * kPi / 180.0;
        // Toward the light, in the picture (y runs down) and above it.
        const double lx = std::cos(a) * std::cos(kElevation);
        const double ly = -std::sin(a) * std::cos(kElevation);
        const double lz = std::sin(kElevation);
        // Halfway between the light and the eye, which looks straight down.
        const double hl = std::sqrt(lx * lx + ly * ly + (lz + 1.0) * (lz + 1.0));
        const double hx = lx / hl;
        const double hy = ly / hl;
        const double hz = (lz + 1.0) / hl;
        // The sheen of each direction first, then each less the mean over
        // every direction: a stitch across the light shines, one along it
        // is duller, and a thread seen in every direction keeps its colour.
        std::vector<double> sheen(static_cast<std::size_t>(kNoDirection) * kAcross);
        std::vector<double> side(kNoDirection);
        double mean = 0.0;
        for (int d = 0; d < kNoDirection; ++d) {
            const double theta = d * kPi / kNoDirection;
            const double tx = std::cos(theta);
            const double ty = std::sin(theta);
            // The side of the thread a positive across lies on.
            const double bx = ty;
            const double by = -tx;
            const double along = tx * hx + ty * hy;
            const double anisotropy = std::pow(std::max(0.0, 1.0 - along * along), kSheenFalloff * 0.5);
            // Where on the round of the thread the half vector's normal lies.
            const double px = hx - along * tx;
            const double py = hy - along * ty;
            const double pLength = std::sqrt(px * px + py * py + hz * hz);
            const double peak = std::max(-0.9, std::min(0.9, (px * bx + py * by) / pLength));
            side[static_cast<std::size_t>(d)] = (lx * bx + ly * by) / std::cos(kElevation);
            for (int i = 0; i < kAcross; ++i) {
                const double u = (2 * i - 127) / 127.0;
                const double off = (u - peak) / kSheenWidth;
                const double v = anisotropy * std::exp(-off * off);
                sheen[static_cast<std::size_t>(d) * kAcross + static_cast<std::size_t>(i)] = v;
                mean += v;
            }
        }
        mean /= static_cast<double>(sheen.size());
        for (int d = 0; d < kNoDirection; ++d) {
            for (int i = 0; i < kAcross; ++i) {
                const double u = (2 * i - 127) / 127.0;
                const std::size_t at = static_cast<std::size_t>(d) * kAcross + static_cast<std::size_t>(i);
                const double s = sheen[at] - mean;
                const double scale =
                    std::max(0.0, 1.0 + kSideLight * u * side[static_cast<std::size_t>(d)] + kSheen * s);
                steps[at] = LightStep{static_cast<std::int16_t>(std::lround(std::min(7.9, scale) * (1 << kScaleShift))),
                                      static_cast<std::int16_t>(std::lround(kWhiteSheen * s * LinearLight::kOne))};
            }
        }
    }
    std::vector<LightStep> steps;
};

// The linear-light tables, held here so that the pass over the pixels reads them directly.
struct Tables {
    explicit Tables(const unsigned char* tones) : encode(LinearLight::kOne + 1)
    {
        for (int c = 0; c < 256; ++c) {
            decode[c] = static_cast<std::int32_t>(LinearLight::fromByte(static_cast<unsigned char>(c)));
        }
        for (int v = 0; v <= LinearLight::kOne; ++v) {
            const unsigned char c = LinearLight::toByte(static_cast<std::uint16_t>(v));
            encode[static_cast<std::size_t>(v)] = tones != nullptr ? tones[c] : c;
        }
        for (int c = 0; c < 256; ++c) {
            tone[c] = tones != nullptr ? tones[c] : static_cast<unsigned char>(c);
        }
    }
    std::int32_t decode[256];
    std::vector<unsigned char> encode;  // and then through the tones
    unsigned char tone[256];
};

// The tables of the tones last asked for.
std::shared_ptr<const Tables> tablesFor(const unsigned char* tones)
{
    static std::mutex lock;
    static std::shared_ptr<const Tables> last;
    static const unsigned char* lastTones = nullptr;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (last && lastTones == tones) {
            return last;
        }
    }
    auto made = std::make_shared<const Tables>(tones);
    const std::lock_guard<std::mutex> hold(lock);
    last = made;
    lastTones = tones;
    return made;
}

inline unsigned char lit(const Tables& t, unsigned char c, LightStep step)
{
    const std::int32_t v = ((t.decode[c] * step.scale + (1 << (kScaleShift - 1))) >> kScaleShift) + step.white;
    return t.encode[static_cast<std::size_t>(std::min<std::int32_t>(LinearLight::kOne, std::max<std::int32_t>(0, v)))];
}

// The table of the light last asked for: drawings in a row are mostly lit alike.
std::shared_ptr<const LightTable> tableFor(const Light& light)
{
    static std::mutex lock;
    static std::shared_ptr<const LightTable> last;
    static double lastAngle = 0.0;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (last && lastAngle == light.angle) {
            return last;
        }
    }
    auto table = std::make_shared<const LightTable>(light);
    const std::lock_guard<std::mutex> hold(lock);
    last = table;
    lastAngle = light.angle;
    return table;
}

}  // namespace

void lightThread(DrawBuffer& drawing, const ThreadSample* samples, const Light& light, const unsigned char* tones)
{
    const std::shared_ptr<const LightTable> held = tableFor(light);
    const LightTable& table = *held;
    const std::shared_ptr<const Tables> heldTables = tablesFor(tones);
    const Tables& t = *heldTables;
    _DRAWRGBAQUAD* p = drawing.getPixels();
    for (std::size_t i = 0, n = drawing.pixelCount(); i < n; ++i) {
        if (p[i].alpha == 0) {
            continue;
        }
        const ThreadSample s = samples[i];
        if (s.direction == kNoDirection) {
            if (tones != nullptr) {
                p[i].blue = t.tone[p[i].blue];
                p[i].green = t.tone[p[i].green];
                p[i].red = t.tone[p[i].red];
            }
            continue;
        }
        const LightStep step =
            table.steps[static_cast<std::size_t>(s.direction) * kAcross + static_cast<std::size_t>((s.across + 127) >> 1)];
        p[i].blue = lit(t, p[i].blue, step);
        p[i].green = lit(t, p[i].green, step);
        p[i].red = lit(t, p[i].red, step);
    }
}

}  // namespace draw3d
