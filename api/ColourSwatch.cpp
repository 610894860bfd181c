/*
 * Measures the colour a thread takes on once drawn. colourSwatch sews a square of back-and-forth
 * rows in one thread, and swatchMean renders it with the caller's settings, framed on the middle,
 * and averages the pixels in linear light.
 */
#include "api/ColourSwatch.h"

#include "api/Render.h"
#include "look/LinearLight.h"

#include <cmath>

namespace draw3d {

namespace {

constexpr double kSide = 200.0;
constexpr double kRow = 4.0;
constexpr double kStitch = 35.0;
constexpr double kMeasuredMargin = 20.0;

}  // namespace

Design colourSwatch(GColor thread, double angleDegrees)
{
    Design design;
    design.threads.emplace_back(thread);
    const double c = std::cos(angleDegrees * 3.14159265358979323846 / 180.0);
    const double s = std::sin(angleDegrees * 3.14159265358979323846 / 180.0);
    // Turned about the swatch's middle.
    const auto stitch = [&](double x, double y) {
        const double u = x - kSide * 0.5;
        const double v = y - kSide * 0.5;
        design.stitches.emplace_back(static_cast<short>(std::lround(u * c - v * s + kSide * 0.5)),
                                     static_cast<short>(std::lround(u * s + v * c + kSide * 0.5)));
    };
    bool forward = true;
    int row = 0;
    for (double y = kRow * 0.5; y < kSide; y += kRow, ++row) {
        // Counted from the side the row starts on, in a cycle of three: 0, 11.67 and 23.33 units.
        // Row 0 has points at 0, 35, 70 and so on to 175, then 200; the strict bound keeps the
        // edge from being sewn twice.
        const double shift = (row % 3) * kStitch / 3.0;
        if (forward) {
            stitch(0.0, y);
            for (double x = shift + kStitch; x < kSide; x += kStitch) {
                stitch(x, y);
            }
            stitch(kSide, y);
        } else {
            stitch(kSide, y);
            for (double x = kSide - shift - kStitch; x > 0.0; x -= kStitch) {
                stitch(x, y);
            }
            stitch(0.0, y);
        }
        forward = !forward;
    }
    return design;
}

LinearColour swatchMean(GColor thread, const RenderSettings& settings, double pixelsPerMillimetre,
                        double angleDegrees)
{
    Design design = colourSwatch(thread, angleDegrees);
    RenderSettings measured = settings;
    // The margin keeps the swatch's edges and turning points out of the mean: the view runs from
    // 20 to 180 units on both axes.
    measured.view = View{kMeasuredMargin, kMeasuredMargin, kSide - kMeasuredMargin, kSide - kMeasuredMargin};
    measured.width.reset();
    measured.height.reset();
    measured.pixelsPerMillimetre = pixelsPerMillimetre;
    const Picture picture = renderDesign(design, measured);
    double sum[3] = {0.0, 0.0, 0.0};
    const std::size_t count = picture.pixels.pixelCount();
    for (std::size_t i = 0; i < count; ++i) {
        const _DRAWRGBAQUAD p = picture.pixels.getPixels()[i];
        // Bytes are converted before summing, because a mean of the stored values would not be the
        // mean of the light. Alpha is left out.
        sum[0] += LinearLight::fromByte(p.red);
        sum[1] += LinearLight::fromByte(p.green);
        sum[2] += LinearLight::fromByte(p.blue);
    }
    const double scale = 1.0 / (static_cast<double>(count) * LinearLight::kOne);
    return LinearColour{sum[0] * scale, sum[1] * scale, sum[2] * scale};
}

}  // namespace draw3d
