/*
 * Converts pixels between RGB bytes and hue, lightness and saturation in integer arithmetic,
 * mostly rounding by adding half the divisor first. Pure red (255, 0, 0) becomes hue 0, lightness
 * 120, saturation 240, and converts back to the same bytes.
 */
#include "platform/PixelFormat.h"

#include <algorithm>

namespace {

constexpr int kScale = 240;  // M: the HLS scale
constexpr int kMaxChannel = 255;  // C: the RGB scale

int hueToChannel(int n1, int n2, int hue)
{
    // One wrap is enough: callers pass a hue byte shifted by at most 80 either way.
    if (hue < 0) {
        hue += kScale;
    }
    if (hue > kScale) {
        hue -= kScale;
    }
    // The channel climbs from n1 to n2 over 0..40, holds to 120, falls back by 160 and then rests
    // at n1.
    if (hue < 40) {
        return n1 + ((n2 - n1) * hue + 20) / 40;
    }
    if (hue < 120) {
        return n2;
    }
    if (hue < 160) {
        return n1 + ((n2 - n1) * (160 - hue) + 20) / 40;
    }
    return n1;
}

unsigned char toChannel(int value)
{
    // The division of a negative sum truncates toward zero, so clamp afterwards.
    return static_cast<unsigned char>(std::clamp(value, 0, kMaxChannel));
}

}  // namespace

_DRAWHLSAQUAD RGBtoHLS(_DRAWRGBAQUAD rgb)
{
    const int r = rgb.red;
    const int g = rgb.green;
    const int b = rgb.blue;
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});

    _DRAWHLSAQUAD hls{};
    hls.alpha = rgb.alpha;
    const int l = ((mx + mn) * kScale + kMaxChannel) / (2 * kMaxChannel);
    hls.lightness = static_cast<unsigned char>(l);
    // Greys must leave here: d below would be 0, and so would sum for black and rest for white.
    if (mx == mn) {
        hls.saturation = 0;
        hls.hue = 160;
        return hls;
    }

    const int sum = mx + mn;
    int s;
    if (l <= 120) {
        s = ((mx - mn) * kScale + sum / 2) / sum;
    } else {
        const int rest = 2 * kMaxChannel - mx - mn;
        s = ((mx - mn) * kScale + rest / 2) / rest;
    }

    const int d = mx - mn;
    const int rd = ((mx - r) * 40 + d / 2) / d;
    const int gd = ((mx - g) * 40 + d / 2) / d;
    const int bd = ((mx - b) * 40 + d / 2) / d;
    int h;
    if (r == mx) {
        h = bd - gd;
    } else if (g == mx) {
        h = 80 + rd - bd;
    } else {
        h = 160 + gd - rd;
    }
    // Magenta (255, 0, 255) gives 0 - 40 = -40, which wraps to 200.
    if (h < 0) {
        h += kScale;
    }
    if (h > kScale) {
        h -= kScale;
    }
    hls.hue = static_cast<unsigned char>(h);
    hls.saturation = static_cast<unsigned char>(s);
    return hls;
}

_DRAWRGBAQUAD HLStoRGB(_DRAWHLSAQUAD hls)
{
    const int h = hls.hue;
    const int l = hls.lightness;
    const int s = hls.saturation;

    _DRAWRGBAQUAD rgb{};
    rgb.alpha = hls.alpha;
    if (s == 0) {
        // This division truncates: grey 128 has lightness 120 and returns as 127.
        const unsigned char grey = toChannel(l * kMaxChannel / kScale);
        rgb.red = rgb.green = rgb.blue = grey;
        return rgb;
    }

    // m2 and m1 are the highest and lowest channel levels, with lightness midway between them.
    const int m2 = l <= 120 ? (l * (kScale + s) + 120) / kScale : l + s - (l * s + 120) / kScale;
    const int m1 = 2 * l - m2;
    rgb.red = toChannel((hueToChannel(m1, m2, h + 80) * kMaxChannel + 120) / kScale);
    rgb.green = toChannel((hueToChannel(m1, m2, h) * kMaxChannel + 120) / kScale);
    rgb.blue = toChannel((hueToChannel(m1, m2, h - 80) * kMaxChannel + 120) / kScale);
    return rgb;
}
