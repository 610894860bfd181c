#include "shading/LightnessVariation.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLeastLightness = 40;
constexpr int kMostLightness = 240;

// |r| mod n, defined for every r (also the most negative int).
int stepIndex(int r, int n)
{
    return std::abs(r % n);
}

unsigned char raisedLightness(unsigned char l)
{
    return std::max<unsigned char>(l, kLeastLightness);
}

unsigned char withStep(int l, int step)
{
    return static_cast<unsigned char>(std::min(l + step, kMostLightness));
}

}  // namespace

unsigned char varyLightness(unsigned char lightness, int pattern, int r)
{
    const int l = raisedLightness(lightness);
    int step = 0;
    switch (pattern) {
    case 0:
        step = stepIndex(r, 10) * l / 20;
        break;
    case 1:
        step = (5 - stepIndex(r, 10)) * l / 40;
        break;
    case 2:
    case 4:
        step = -(stepIndex(r, 5) * l / 30);
        break;
    case 3:
        step = -(stepIndex(r, 5) * l / 20);
        break;
    default:
        break;
    }
    return withStep(l, step);
}

unsigned char varyLightnessStrong(unsigned char lightness, int pattern, int r, bool flatSegment)
{
    const int l = raisedLightness(lightness);
    int step = 0;
    switch (pattern) {
    case 0:
        step = stepIndex(r, 10) * l / 10;
        break;
    case 1:
        step = (5 - stepIndex(r, 10)) * l / 20;
        break;
    case 2:
        step = -(stepIndex(r, 5) * l / 15);
        break;
    case 3:
        step = (2 - stepIndex(r, 5)) * l / 15;
        break;
    case 4:
        step = flatSegment ? -(stepIndex(r, 10) * l / 20) : -(stepIndex(r, 5) * l / 15);
        break;
    default:
        break;
    }
    return withStep(l, step);
}
