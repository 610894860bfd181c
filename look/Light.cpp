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

// The contact shadow's reach from where stitches meet, a share of the
// thread's width, and how much of the light it takes there at most.
constexpr double kContactReach = 0.35;
constexpr double kContactDarkness = 0.6;
// At a meeting, a stitch cut short by the one over it (its own edge hidden)
// darkens fully; one whose own edge lies there, as the stitch on top or
// beside it, is in the shade of a crevice, this share.
constexpr double kCrevice = 0.35;
// Neighbours of one stitch have its direction, within these steps of the
// samples' 255 (rounding), and places across within one pixel's step of the
// thread's and this slack.
constexpr int kDirectionSlack = 2;
constexpr int kAcrossSlack = 10;
// The light kept, in 1 / 256.
constexpr int kKeepShift = 8;
constexpr int kKeepAll = 1 << kKeepShift;

// The contact shadow's shade at each pixel, 0 (none) to 255.
class ContactShadow {
public:
    ContactShadow(const DrawBuffer& drawing, const ThreadSample* samples, const Contact& contact)
        : width_(drawing.getWidth()), height_(drawing.getHeight())
    {
        const std::size_t cells = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
        const double step = contact.threadPixels > 0.0 ? 254.0 / contact.threadPixels : 254.0;
        const int mostStep = static_cast<int>(std::min(254.0, step)) + kAcrossSlack;
        const double reach = kContactReach * contact.threadPixels;
        // A pixel's middle lies half a pixel beyond the meeting at its edge
        // and each next one a pixel further: the shade falls off alike at every scale.
        const int fade = reach > 0.5 ? static_cast<int>(std::ceil(255.0 / reach)) : 256;
        const int atMeeting = reach > 0.5 ? static_cast<int>(std::lround(256.0 * (1.0 - 0.5 / reach))) : 0;
        for (int v = 0; v < 256; ++v) {
            const double share = v / 255.0;
            keepOf_[v] = static_cast<std::uint16_t>(std::lround(kKeepAll * (1.0 - kContactDarkness * share * share)));
        }
        const int crevice = static_cast<int>(std::lround(255.0 * kCrevice));

        // The picture pixels' directions and places across, apart and wide,
        // so that the comparisons of a row run several at once.
        std::vector<std::int16_t> direction(cells);
        std::vector<std::int16_t> across(cells);
        const _DRAWRGBAQUAD* pixels = drawing.getPixels();
        for (std::size_t c = 0; c < cells; ++c) {
            const bool thread = pixels[c].alpha != 0;
            direction[c] = thread ? samples[c].direction : kNoDirection;
            across[c] = thread ? samples[c].across : 0;
        }
        // Of two neighbours: 1 if one stitch goes on through both, 2 if two meet there, 0 if either is no stitch's.
        const auto relation = [mostStep](int da, int db, int aa, int ab) {
            const int valid = static_cast<int>(da != kNoDirection) & static_cast<int>(db != kNoDirection);
            int turn = std::abs(da - db);
            turn = std::min(turn, static_cast<int>(kNoDirection) - turn);
            const int same =
                static_cast<int>(turn <= kDirectionSlack) & static_cast<int>(std::abs(aa - ab) <= mostStep);
            return valid * (2 - same);
        };
        const std::size_t w = static_cast<std::size_t>(width_);
        std::vector<std::uint8_t> goesOn(cells);  // 1: the stitch goes on to the right, 2: on below
        std::vector<std::uint8_t> meets(cells, 0);
        std::vector<std::uint8_t> right(w);
        std::vector<std::uint8_t> below(w);
        for (int y = 0; y < height_; ++y) {
            const std::size_t first = static_cast<std::size_t>(y) * w;
            const std::int16_t* d = direction.data() + first;
            const std::int16_t* a = across.data() + first;
            for (std::size_t x = 0; x + 1 < w; ++x) {
                right[x] = static_cast<std::uint8_t>(relation(d[x], d[x + 1], a[x], a[x + 1]));
            }
            right[w - 1] = 0;
            if (y + 1 < height_) {
                for (std::size_t x = 0; x < w; ++x) {
                    below[x] = static_cast<std::uint8_t>(relation(d[x], d[x + w], a[x], a[x + w]));
                }
            } else {
                std::fill(below.begin(), below.end(), std::uint8_t{0});
            }
            std::uint8_t* on = goesOn.data() + first;
            std::uint8_t* meet = meets.data() + first;
            for (std::size_t x = 0; x < w; ++x) {
                on[x] = static_cast<std::uint8_t>((right[x] == 1 ? 1 : 0) | (below[x] == 1 ? 2 : 0));
                meet[x] = static_cast<std::uint8_t>(meet[x] | (right[x] >> 1) | (below[x] >> 1) |
                                                    (x > 0 ? right[x - 1] >> 1 : 0));
            }
            if (y + 1 < height_) {
                for (std::size_t x = 0; x < w; ++x) {
                    meet[x + w] = static_cast<std::uint8_t>(below[x] >> 1);
                }
            }
        }

        // The shade of each picture pixel: where stitches meet, full for one
        // cut short there and a crevice's for one whose edge lies there;
        // fading through its own stitch (not past another meeting) with the
        // distance, first from the left and above, then from the right and below.
        shade_.resize(cells);
        for (std::size_t c = 0; c < cells; ++c) {
            const int cut = 127 - std::min(127, std::abs(static_cast<int>(across[c])));
            const int weight = crevice + (255 - crevice) * cut / 127;
            shade_[c] = static_cast<std::uint8_t>(meets[c] * (weight * atMeeting >> 8));
        }
        for (int y = 0; y < height_; ++y) {
            const std::size_t first = static_cast<std::size_t>(y) * w;
            int left = 0;  // from the pixel to the left, when its stitch goes on here
            for (std::size_t c = first; c < first + w; ++c) {
                int shade = std::max<int>(shade_[c], left);
                if (y > 0) {
                    shade = std::max(shade, (goesOn[c - w] & 2) != 0 ? shade_[c - w] - fade : 0);
                }
                shade_[c] = static_cast<std::uint8_t>(shade);
                left = (goesOn[c] & 1) != 0 ? shade - fade : 0;
            }
        }
        for (int y = height_; y-- > 0;) {
            const std::size_t first = static_cast<std::size_t>(y) * w;
            const bool last = y + 1 == height_;
            int next = 0;  // from the pixel to the right, when this one's stitch goes on there
            for (std::size_t c = first + w; c-- > first;) {
                const std::uint8_t on = goesOn[c];
                int shade = std::max<int>(shade_[c], (on & 1) != 0 ? next : 0);
                if (!last) {
                    shade = std::max(shade, (on & 2) != 0 ? shade_[c + w] - fade : 0);
                }
                shade_[c] = static_cast<std::uint8_t>(shade);
                next = shade - fade;
            }
        }
    }

    // The shades of row y, and the light a shade keeps, in 1 / kKeepAll.
    const std::uint8_t* row(int y) const { return shade_.data() + static_cast<std::size_t>(y) * width_; }
    int keep(std::uint8_t shade) const { return keepOf_[shade]; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> shade_;
    std::uint16_t keepOf_[256];
};

// One row of the drawing lit, each pixel under its shade of `shades` (none: no contact shadow).
void lightRow(_DRAWRGBAQUAD* p, const ThreadSample* samples, int width, const LightTable& table, const Tables& t,
              bool toned, const std::uint8_t* shades, const ContactShadow* contact)
{
    const LightStep* const steps = table.steps.data();
    const std::int32_t* const decode = t.decode;
    const unsigned char* const encode = t.encode.data();
    const unsigned char* const tone = t.tone;
    const auto lit = [decode, encode](unsigned char c, std::int32_t scale, std::int32_t white) {
        const std::int32_t v = ((decode[c] * scale + (1 << (kScaleShift - 1))) >> kScaleShift) + white;
        return encode[std::min<std::int32_t>(LinearLight::kOne, std::max<std::int32_t>(0, v))];
    };
    for (int x = 0; x < width; ++x) {
        const _DRAWRGBAQUAD here = p[x];
        if (here.alpha == 0) {
            continue;
        }
        const ThreadSample s = samples[x];
        if (s.direction == kNoDirection) {
            if (toned) {
                p[x] = _DRAWRGBAQUAD{tone[here.blue], tone[here.green], tone[here.red], here.alpha};
            }
            continue;
        }
        const LightStep step =
            steps[static_cast<std::size_t>(s.direction) * kAcross + static_cast<std::size_t>((s.across + 127) >> 1)];
        std::int32_t scale = step.scale;
        std::int32_t white = step.white;
        if (shades != nullptr) {
            const std::int32_t keep = contact->keep(shades[x]);
            scale = (scale * keep) >> kKeepShift;
            white = (white * keep) >> kKeepShift;
        }
        p[x] = _DRAWRGBAQUAD{lit(here.blue, scale, white), lit(here.green, scale, white), lit(here.red, scale, white),
                             here.alpha};
    }
}

}  // namespace

void lightThread(DrawBuffer& drawing, const ThreadSample* samples, const Light& light, const unsigned char* tones,
                 const Contact* contact)
{
    const int width = drawing.getWidth();
    const int height = drawing.getHeight();
    const std::shared_ptr<const LightTable> held = tableFor(light);
    const std::shared_ptr<const Tables> heldTables = tablesFor(tones);
    const std::unique_ptr<const ContactShadow> shadow =
        contact != nullptr && width > 0 && height > 0
            ? std::make_unique<const ContactShadow>(drawing, samples, *contact)
            : nullptr;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        lightRow(drawing.getPixels() + row, samples + row, width, *held, *heldTables, tones != nullptr,
                 shadow ? shadow->row(y) : nullptr, shadow.get());
    }
}

}  // namespace draw3d
