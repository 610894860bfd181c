/*
 * Finds the colour to draw a thread in so that its shaded and toned fill comes out near the
 * thread's own colour. swatchMean draws a small fill with the renderer, lights it if asked, and
 * averages its toned pixels in linear light; chooseColour does this for one trial colour after
 * another and keeps the one that colourDifference puts nearest. realisticThreadColour stores each
 * outcome in a map guarded by a mutex, and a lit search first needs the unlit outcome. The tone
 * table, built at first use, serves both the measuring and the public tone functions, so the two
 * agree.
 */
#include "look/ThreadColours.h"

#include "look/Light.h"
#include "look/LinearLight.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "platform/DrawBuffer.h"
#include "render3d/Draw3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace draw3d {

namespace {

constexpr double kPi = 3.14159265358979323846;

double linear(unsigned char c)
{
    return LinearLight::fromByte(c) / static_cast<double>(LinearLight::kOne);
}

// The curve of CIE L*a*b*: a cube root, with a straight line near black where the root would be
// too steep. The two meet at the edge, where both give 6/29.
double labCurve(double t)
{
    constexpr double kEdge = 216.0 / 24389.0;
    return t > kEdge ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

// The swatch: a fill of rows 0.4 mm apart and stitches up to 3.5 mm, each
// row's needle points shifted by a third of a stitch, in design units of
// 0.1 mm, drawn at a pixel a unit (thread 5 pixels wide, rounded as in the
// realistic look's drawings). Its middle is measured, away from the edges,
// over enough stitches that their lightness variation averages out.
constexpr double kSwatchSide = 160.0;
// Less than the thread's width, so neighbouring rows overlap by a unit.
constexpr double kRowSpacing = 4.0;
constexpr double kStitchLength = 35.0;
constexpr double kThreadWidth = 5.0;
constexpr int kPixelsPerUnit = 1;
// Leaves 20 pixels out on every side, so that 120 by 120 pixels are measured.
constexpr int kMeasuredFrom = 20 * kPixelsPerUnit;
constexpr int kMeasuredTo = 140 * kPixelsPerUnit;

// The tone curve in linear light: gain * t^3 / (t + floor)^2, held at full
// light. Below `floor` tones fall fast toward black; the gain lets the
// brightest threads, which the shading darkens, come out as bright as they are.
constexpr double kToneFloor = 0.1;
constexpr double kToneGain = 2.0;

struct ToneTable {
    ToneTable()
    {
        for (int c = 0; c < 256; ++c) {
            const double t = linear(static_cast<unsigned char>(c));
            const double d = t + kToneFloor;
            // Linear 0.1 comes out at 0.05 and 0.5 at about 0.69; from about 0.67 up the curve
            // passes 1.0 and toByte holds it at 255.
            tone[static_cast<std::size_t>(c)] = LinearLight::toByte(kToneGain * t * t * t / (d * d));
            // Taken from the rounded byte and not from the curve, so that a mean is made of the
            // light the toned pixels really have.
            toneLinear[static_cast<std::size_t>(c)] = linear(tone[static_cast<std::size_t>(c)]);
        }
    }
    std::array<unsigned char, 256> tone;
    std::array<double, 256> toneLinear;
};

const ToneTable& toneTable()
{
    // A local static is built once even when several threads arrive together, and is only read
    // afterwards.
    static const ToneTable table;
    return table;
}

// The mean linear light of the swatch's middle when drawn in `drawn` and toned. Each call renders
// a whole swatch, which makes it the costly step of the search.
LinearColour swatchMean(GColor drawn, bool lit)
{
    const int side = static_cast<int>(kSwatchSide) * kPixelsPerUnit;
    DrawBuffer buffer(side, side);
    _DRAW3DPARAM param;
    param.buffer = &buffer;
    param.xMin = 0.0;
    param.yMin = 0.0;
    param.xMax = kSwatchSide;
    param.yMax = kSwatchSide;
    param.threadWidth = kThreadWidth;
    std::vector<VStitch> stitches;
    const auto stitch = [&stitches](double x, double y) {
        stitches.emplace_back(static_cast<short>(std::lround(x)), static_cast<short>(std::lround(y)));
    };
    bool forward = true;
    int row = 0;
    // Forty rows, from y = 2 to y = 158, run alternately right and left as one continuous path.
    for (double y = kRowSpacing * 0.5; y < kSwatchSide; y += kRowSpacing, ++row) {
        const double shift = (row % 3) * kStitchLength / 3.0;
        const double start = forward ? 0.0 : kSwatchSide;
        const double step = forward ? kStitchLength : -kStitchLength;
        stitch(start, y);
        // Row 0 has its points at x = 0, 35, 70, 105, 140 and 160; row 1 comes back through 160,
        // 113, 78, 43, 8 and 0, its shift counted from the right.
        for (double x = (forward ? shift : kSwatchSide - shift) + step; forward ? x < kSwatchSide : x > 0.0; x += step) {
            stitch(x, y);
        }
        // Ends the row at the far edge, the x where the next row starts in the other direction.
        stitch(kSwatchSide - start, y);
        forward = !forward;
    }
    // Collected only once all stitches are in place, since a growing vector moves its elements and
    // would leave earlier pointers dangling.
    std::vector<VStitch*> pointers;
    for (VStitch& s : stitches) {
        pointers.push_back(&s);
    }
    // Starts without directions, so that a pixel the renderer gives no sample is left alone by the
    // light.
    std::vector<ThreadSample> samples(lit ? buffer.pixelCount() : 0, ThreadSample{kNoDirection, 0});
    Draw3DModes modes;
    modes.threadSamples = lit ? samples.data() : nullptr;
    const ThreadPalette palette(std::vector<GColor>{drawn});
    if (drawStitchesInBands(&param, modes, pointers.data(), static_cast<int>(pointers.size()), palette, 1) != 0) {
        // If the drawing fails, the colour stands for its own fill. Should every drawing fail, the
        // search then ends at the thread's own colour.
        return LinearColour{linear(drawn.red()), linear(drawn.green()), linear(drawn.blue())};
    }
    if (lit) {
        // Where its rows meet, in the contact shadow as the realistic look's drawings have it.
        const Contact contact{kThreadWidth * kPixelsPerUnit};
        // No tones are passed here, because the sums below apply them; passing them would tone the
        // pixels twice.
        lightThread(buffer, samples.data(), Light{}, nullptr, &contact);
    }
    const ToneTable& tones = toneTable();
    double sum[3] = {0.0, 0.0, 0.0};
    int count = 0;
    for (int y = kMeasuredFrom; y < kMeasuredTo; ++y) {
        const _DRAWRGBAQUAD* p = buffer.getPixels() + static_cast<std::size_t>(y) * side;
        for (int x = kMeasuredFrom; x < kMeasuredTo; ++x) {
            // Bare ground is left out, so the mean is that of the thread alone.
            if (p[x].alpha == 0) {
                continue;
            }
            sum[0] += tones.toneLinear[p[x].red];
            sum[1] += tones.toneLinear[p[x].green];
            sum[2] += tones.toneLinear[p[x].blue];
            ++count;
        }
    }
    if (count == 0) {
        return LinearColour{0.0, 0.0, 0.0};
    }
    return LinearColour{sum[0] / count, sum[1] / count, sum[2] / count};
}

// A drawn colour with the difference its fill shows from the thread. The channels are ints so that
// a step may pass 0 or 255 before it is clamped.
struct Candidate {
    int channel[3];
    double difference;
};

double differenceOf(const int channel[3], const LabColour& target, bool lit)
{
    const LinearColour mean = swatchMean(
        GColor(static_cast<unsigned char>(channel[0]), static_cast<unsigned char>(channel[1]),
               static_cast<unsigned char>(channel[2])),
        lit);
    return colourDifference(labOfLinear(mean.red, mean.green, mean.blue), target);
}

Candidate candidateOf(const double drawn[3], const LabColour& target, bool lit)
{
    Candidate c{};
    for (int i = 0; i < 3; ++i) {
        c.channel[i] = LinearLight::toByte(std::min(1.0, std::max(0.0, drawn[i])));
    }
    c.difference = differenceOf(c.channel, target, lit);
    return c;
}

// The shading's rules change at lightnesses 10, 30 and 121, so that the
// fill's lightness does not follow the drawn colour's everywhere: first the
// thread's colour scaled in linear light over a wide range, and its
// channels drawn together toward and away from grey; then each channel
// scaled by how far its fill falls short of the thread; then the channels
// walked a byte step at a time, alone and together, while the fill comes nearer.
// Lit, the search goes on from the unlit colour, which lies near: the
// light takes from one side of a thread what it gives the other.
GColor chooseColour(GColor thread, bool lit, const GColor* unlit)
{
    const double target[3] = {linear(thread.red()), linear(thread.green()), linear(thread.blue())};
    const LabColour targetLab = labOf(thread);
    const double grey = (target[0] + target[1] + target[2]) / 3.0;
    // The huge difference lets the first measured candidate replace this unmeasured start.
    Candidate best{{thread.red(), thread.green(), thread.blue()}, 1e300};
    if (unlit != nullptr) {
        best.channel[0] = unlit->red();
        best.channel[1] = unlit->green();
        best.channel[2] = unlit->blue();
        best.difference = differenceOf(best.channel, targetLab, lit);
    }
    // Twelve scales from 0.25 to about 10.1, each at two saturations: 24 swatches, all skipped
    // when an unlit colour is given.
    for (double scale = 0.25; unlit == nullptr && scale < 12.0; scale *= 1.4) {
        for (double saturation : {0.6, 1.0}) {
            double drawn[3];
            for (int i = 0; i < 3; ++i) {
                // At saturation 0.6 a channel of 0.5 with grey at 0.3 becomes 0.42 before scaling;
                // at 1.0 it is unchanged.
                drawn[i] = (grey + (target[i] - grey) * saturation) * scale;
            }
            const Candidate c = candidateOf(drawn, targetLab, lit);
            if (c.difference < best.difference) {
                best = c;
            }
        }
    }
    double drawn[3] = {linear(static_cast<unsigned char>(best.channel[0])),
                       linear(static_cast<unsigned char>(best.channel[1])),
                       linear(static_cast<unsigned char>(best.channel[2]))};
    for (int round = 0; round < (unlit != nullptr ? 2 : 4); ++round) {
        const LinearColour mean = swatchMean(GColor(static_cast<unsigned char>(LinearLight::toByte(drawn[0])),
                                                    static_cast<unsigned char>(LinearLight::toByte(drawn[1])),
                                                    static_cast<unsigned char>(LinearLight::toByte(drawn[2]))),
                                             lit);
        const double got[3] = {mean.red, mean.green, mean.blue};
        for (int i = 0; i < 3; ++i) {
            // A channel drawn at 0.3 whose fill gives 0.1 where 0.2 is wanted goes to 0.6. With
            // almost no light in the fill the ratio would blow up, so the target is added instead.
            // The value may pass 1.0, as both uses hold it at full light.
            drawn[i] = got[i] > 1e-6 ? drawn[i] * target[i] / got[i] : drawn[i] + target[i];
        }
        const Candidate c = candidateOf(drawn, targetLab, lit);
        // The rounds go on from the corrected channels even when they came out worse; `best`
        // changes only on a gain.
        if (c.difference < best.difference) {
            best = c;
        }
    }
    static const int moves[][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},   {0, -1, 0},
                                   {0, 0, 1}, {0, 0, -1}, {1, 1, 1},   {-1, -1, -1}};
    // Several dark lightnesses shade alike: the wider steps cross such flats.
    for (int step : {16, 6, 2, 1}) {
        // Each sweep tries all the moves, every one starting from the best so far. Only a strictly
        // smaller difference is taken, so the walk cannot circle; a sweep without gain ends this
        // step size.
        for (int tries = 0; tries < 24; ++tries) {
            bool better = false;
            for (const auto& move : moves) {
                Candidate c = best;
                bool moved = false;
                for (int i = 0; i < 3; ++i) {
                    c.channel[i] = std::min(255, std::max(0, c.channel[i] + move[i] * step));
                    moved = moved || c.channel[i] != best.channel[i];
                }
                // At 0 or 255 the clamp can cancel a move; skipping it spares drawing a swatch
                // already measured.
                if (!moved) {
                    continue;
                }
                c.difference = differenceOf(c.channel, targetLab, lit);
                if (c.difference < best.difference) {
                    best = c;
                    better = true;
                }
            }
            if (!better) {
                break;
            }
        }
    }
    return GColor(static_cast<unsigned char>(best.channel[0]), static_cast<unsigned char>(best.channel[1]),
                  static_cast<unsigned char>(best.channel[2]));
}

}  // namespace

// Linear sRGB to CIE XYZ, divided by the D65 white, then to L*a*b*. White's y is already 1, so
// only x and z need dividing; full light in all channels gives l near 100 and a and b near 0.
LabColour labOfLinear(double red, double green, double blue)
{
    const double x = (0.4124564 * red + 0.3575761 * green + 0.1804375 * blue) / 0.95047;
    const double y = 0.2126729 * red + 0.7151522 * green + 0.0721750 * blue;
    const double z = (0.0193339 * red + 0.1191920 * green + 0.9503041 * blue) / 1.08883;
    const double fx = labCurve(x);
    const double fy = labCurve(y);
    const double fz = labCurve(z);
    return LabColour{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

LabColour labOf(GColor colour)
{
    return labOfLinear(linear(colour.red()), linear(colour.green()), linear(colour.blue()));
}

// The CIEDE2000 difference with all its weights at 1. It is 0 for equal colours and follows the
// eye more closely than plain distance in L*a*b*.
double colourDifference(const LabColour& x, const LabColour& y)
{
    const double c1 = std::hypot(x.a, x.b);
    const double c2 = std::hypot(y.a, y.b);
    const double meanC = (c1 + c2) * 0.5;
    const double meanC7 = std::pow(meanC, 7.0);
    // Near grey g approaches 0.5, which stretches a by half; for strong colours it falls toward 0
    // and a stays as it is.
    const double g = 0.5 * (1.0 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * x.a;
    const double a2 = (1.0 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b);
    const double cp2 = std::hypot(a2, y.b);
    const auto hue = [](double b, double a) {
        // A grey has no hue; 0 is given here, and the steps below rely on that.
        if (b == 0.0 && a == 0.0) {
            return 0.0;
        }
        const double h = std::atan2(b, a) * 180.0 / kPi;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(x.b, a1);
    const double h2 = hue(y.b, a2);
    const double dL = y.l - x.l;
    const double dC = cp2 - cp1;
    double dh = 0.0;
    if (cp1 * cp2 != 0.0) {
        dh = h2 - h1;
        // Takes the short way round the circle: from 350 to 10 the difference is -340, which
        // becomes 20.
        if (dh > 180.0) {
            dh -= 360.0;
        } else if (dh < -180.0) {
            dh += 360.0;
        }
    }
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh * kPi / 360.0);
    const double meanL = (x.l + y.l) * 0.5;
    const double meanCp = (cp1 + cp2) * 0.5;
    double meanH = h1 + h2;
    if (cp1 * cp2 != 0.0) {
        // Hues of 340 and 10 sum to 350, become 710 and halve to 355, not to 175 on the far side.
        // With a grey the sum is not halved: its hue is 0, so the sum is already the other
        // colour's hue.
        if (std::fabs(h1 - h2) > 180.0) {
            meanH += meanH < 360.0 ? 360.0 : -360.0;
        }
        meanH *= 0.5;
    }
    const double rad = kPi / 180.0;
    const double t = 1.0 - 0.17 * std::cos((meanH - 30.0) * rad) + 0.24 * std::cos(2.0 * meanH * rad) +
                     0.32 * std::cos((3.0 * meanH + 6.0) * rad) - 0.20 * std::cos((4.0 * meanH - 63.0) * rad);
    const double l50 = (meanL - 50.0) * (meanL - 50.0);
    const double sL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sC = 1.0 + 0.045 * meanCp;
    const double sH = 1.0 + 0.015 * meanCp * t;
    const double meanCp7 = std::pow(meanCp, 7.0);
    const double rC = 2.0 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7.0)));
    const double dTheta = 30.0 * std::exp(-((meanH - 275.0) / 25.0) * ((meanH - 275.0) / 25.0));
    // Couples the chroma and hue differences; it counts mostly for strong colours with hues around
    // 275, the blues.
    const double rT = -std::sin(2.0 * dTheta * rad) * rC;
    const double l = dL / sL;
    const double c = dC / sC;
    const double h = dH / sH;
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

unsigned char threadTone(unsigned char channel)
{
    return toneTable().tone[channel];
}

const unsigned char* threadTones()
{
    // Points at 256 bytes that live as long as the program; the caller must not free them.
    return toneTable().tone.data();
}

LinearColour realisticFillMean(GColor drawnColour, bool lit)
{
    return swatchMean(drawnColour, lit);
}

GColor realisticThreadColour(GColor thread)
{
    return realisticThreadColour(thread, true);
}

GColor realisticThreadColour(GColor thread, bool lit)
{
    static std::mutex lock;
    static std::map<unsigned long, GColor> chosen;
    // Bit 24 keeps the lit and unlit outcomes of a thread in separate entries.
    const unsigned long key = static_cast<unsigned long>(thread) | (lit ? 1ul << 24 : 0ul);
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto found = chosen.find(key);
        if (found != chosen.end()) {
            return found->second;
        }
    }
    // The lock must be free here: the inner call takes the same mutex, which is not recursive, and
    // the search is too long to hold others up. The inner call asks for the unlit colour, so it
    // goes no deeper.
    const GColor unlit = lit ? realisticThreadColour(thread, false) : GColor();
    const GColor colour = chooseColour(thread, lit, lit ? &unlit : nullptr);
    const std::lock_guard<std::mutex> hold(lock);
    // Two threads may have searched for the same key meanwhile; emplace keeps the entry that came
    // first, and both return it.
    return chosen.emplace(key, colour).first->second;
}

}  // namespace draw3d
