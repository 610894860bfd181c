#include "look/Light.h"

#include "look/LinearLight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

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
constexpr double kContactReach = 0.3;
constexpr double kContactDarkness = 0.45;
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

// What of the light each pixel of the picture keeps under the contact shadow.
class ContactShadow {
public:
    ContactShadow(const DrawBuffer& drawing, const ThreadSample* samples, const Contact& contact)
        : width_(drawing.getWidth() / contact.block), height_(drawing.getHeight() / contact.block)
    {
        const std::size_t cells = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
        // Each picture pixel's sample: that of the drawing's pixel in the middle of its block.
        std::vector<ThreadSample> cell(cells);
        const int middle = contact.block / 2;
        const std::size_t stride = static_cast<std::size_t>(drawing.getWidth());
        const _DRAWRGBAQUAD* pixels = drawing.getPixels();
        for (int y = 0; y < height_; ++y) {
            const std::size_t row = static_cast<std::size_t>(y * contact.block + middle) * stride;
            for (int x = 0; x < width_; ++x) {
                const std::size_t at = row + static_cast<std::size_t>(x * contact.block + middle);
                cell[static_cast<std::size_t>(y) * width_ + x] =
                    pixels[at].alpha != 0 ? samples[at] : ThreadSample{kNoDirection, 0};
            }
        }
        const double step = contact.threadPixels > 0.0 ? 254.0 / contact.threadPixels * contact.block : 254.0;
        const int mostStep = static_cast<int>(std::min(254.0, step)) + kAcrossSlack;
        const double reach = kContactReach * contact.threadPixels / contact.block;
        const int fade = static_cast<int>(std::ceil(255.0 / (reach + 1.0)));
        std::uint8_t weight[128];
        for (int a = 0; a < 128; ++a) {
            const double w = kCrevice + (1.0 - kCrevice) * (1.0 - std::min(1.0, a / 127.0));
            weight[a] = static_cast<std::uint8_t>(std::lround(255.0 * w));
        }
        for (int v = 0; v < 256; ++v) {
            const double share = v / 255.0;
            keepOf_[v] = static_cast<std::uint16_t>(std::lround(kKeepAll * (1.0 - kContactDarkness * share * share)));
        }
        const auto weightOf = [&weight](ThreadSample s) { return weight[std::abs(static_cast<int>(s.across)) & 127]; };
        // Of two neighbours: 1 if one stitch goes on through both, 2 if they meet there, 0 if either is no stitch's.
        const auto relation = [mostStep](ThreadSample a, ThreadSample b) {
            if (a.direction == kNoDirection || b.direction == kNoDirection) {
                return 0;
            }
            int turn = std::abs(static_cast<int>(a.direction) - static_cast<int>(b.direction));
            turn = std::min(turn, static_cast<int>(kNoDirection) - turn);
            return turn <= kDirectionSlack && std::abs(static_cast<int>(a.across) - static_cast<int>(b.across)) <= mostStep
                       ? 1
                       : 2;
        };

        // The shade of each picture pixel, 255 where stitches meet, fading
        // through its own stitch (not past another meeting) with the distance.
        // First the meetings and the fading from the left and above, then from
        // the right and below.
        std::vector<std::uint8_t> goesOn(cells, 0);  // 1: on to the right, 2: on below
        shade_.assign(cells, 0);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const std::size_t c = static_cast<std::size_t>(y) * width_ + x;
                const ThreadSample here = cell[c];
                const int right = x + 1 < width_ ? relation(here, cell[c + 1]) : 0;
                const int below = y + 1 < height_ ? relation(here, cell[c + width_]) : 0;
                goesOn[c] = static_cast<std::uint8_t>((right == 1 ? 1 : 0) | (below == 1 ? 2 : 0));
                int shade = shade_[c];
                if (right == 2) {
                    shade = std::max<int>(shade, weightOf(here));
                    shade_[c + 1] = std::max(shade_[c + 1], weightOf(cell[c + 1]));
                }
                if (below == 2) {
                    shade = std::max<int>(shade, weightOf(here));
                    shade_[c + width_] = std::max(shade_[c + width_], weightOf(cell[c + width_]));
                }
                if (x > 0 && (goesOn[c - 1] & 1) != 0) {
                    shade = std::max(shade, shade_[c - 1] - fade);
                }
                if (y > 0 && (goesOn[c - width_] & 2) != 0) {
                    shade = std::max(shade, shade_[c - width_] - fade);
                }
                shade_[c] = static_cast<std::uint8_t>(shade);
            }
        }
        for (std::size_t c = cells; c-- > 0;) {
            int shade = shade_[c];
            if ((goesOn[c] & 1) != 0) {
                shade = std::max(shade, shade_[c + 1] - fade);
            }
            if ((goesOn[c] & 2) != 0) {
                shade = std::max(shade, shade_[c + width_] - fade);
            }
            shade_[c] = static_cast<std::uint8_t>(shade);
        }
    }

    // The light kept by the pixels of picture row y, in 1 / kKeepAll, through keep(shade).
    const std::uint8_t* row(int y) const { return shade_.data() + static_cast<std::size_t>(y) * width_; }
    int keep(std::uint8_t shade) const { return keepOf_[shade]; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> shade_;
    std::uint16_t keepOf_[256];
};

// One row of the drawing lit, `block` pixels to each shade of `shades` (none: no contact shadow).
void lightRow(_DRAWRGBAQUAD* p, const ThreadSample* samples, int width, const LightTable& table, const Tables& t,
              bool toned, const std::uint8_t* shades, const ContactShadow* contact, int block)
{
    const LightStep* const steps = table.steps.data();
    const std::int32_t* const decode = t.decode;
    const unsigned char* const encode = t.encode.data();
    const unsigned char* const tone = t.tone;
    const auto lit = [decode, encode](unsigned char c, std::int32_t scale, std::int32_t white) {
        const std::int32_t v = ((decode[c] * scale + (1 << (kScaleShift - 1))) >> kScaleShift) + white;
        return encode[std::min<std::int32_t>(LinearLight::kOne, std::max<std::int32_t>(0, v))];
    };
    // The shade of pixel x is shades[cell], `inBlock` pixels into it.
    int cell = 0;
    int inBlock = -1;
    for (int x = 0; x < width; ++x) {
        if (++inBlock == block) {
            inBlock = 0;
            ++cell;
        }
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
            const std::int32_t keep = contact->keep(shades[cell]);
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
    const int block = contact != nullptr ? contact->block : 1;
    if (block < 1 || width % block != 0 || height % block != 0) {
        throw std::invalid_argument("the contact shadow's block divides both sides of the drawing");
    }
    const std::shared_ptr<const LightTable> held = tableFor(light);
    const std::shared_ptr<const Tables> heldTables = tablesFor(tones);
    const std::unique_ptr<const ContactShadow> shadow =
        contact != nullptr && width > 0 && height > 0 ? std::make_unique<const ContactShadow>(drawing, samples, *contact)
                                                      : nullptr;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        lightRow(drawing.getPixels() + row, samples + row, width, *held, *heldTables, tones != nullptr,
                 shadow ? shadow->row(y / block) : nullptr, shadow.get(), block);
    }
}
