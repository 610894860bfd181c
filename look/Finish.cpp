#include "look/LinearLight.h"
#include "look/Look.h"

#include <cmath>
#include <stdexcept>

namespace {

double linear(unsigned char c)
{
    return LinearLight::fromByte(c) / static_cast<double>(LinearLight::kOne);
}

// What lies under the thread at a pixel: the flat background or the fabric.
class Ground {
public:
    explicit Ground(const Finish& finish)
        : flat_(finish.background ? _DRAWRGBAQUAD{finish.background->blue(), finish.background->green(),
                                                  finish.background->red(), 255}
                                  : _DRAWRGBAQUAD{0, 0, 0, 0}),
          tile_(finish.fabric ? fabricTile(*finish.fabric) : DrawBuffer(0, 0))
    {
    }

    _DRAWRGBAQUAD at(int x, int y) const
    {
        if (tile_.getWidth() == 0) {
            return flat_;
        }
        const int side = tile_.getWidth();
        return tile_.getPixels()[(y % side) * side + x % side];
    }

private:
    _DRAWRGBAQUAD flat_;
    DrawBuffer tile_;
};

// The thread (partly covering, alpha below 255) over the ground darkened by
// the shadow, in linear light with premultiplied colour.
_DRAWRGBAQUAD mix(_DRAWRGBAQUAD thread, _DRAWRGBAQUAD ground, unsigned shadow)
{
    const double s = shadow / 255.0;
    const double groundAlpha = ground.alpha / 255.0;
    const double under = groundAlpha * (1.0 - s);  // the ground's colour weight under the shadow
    const double underAlpha = s + under;
    const double t = thread.alpha / 255.0;
    const double alpha = t + underAlpha * (1.0 - t);
    if (!(alpha > 0.0)) {
        return _DRAWRGBAQUAD{0, 0, 0, 0};
    }
    const auto channel = [&](unsigned char threadChannel, unsigned char groundChannel) {
        return LinearLight::toByte((linear(threadChannel) * t + linear(groundChannel) * under * (1.0 - t)) / alpha);
    };
    return _DRAWRGBAQUAD{channel(thread.blue, ground.blue), channel(thread.green, ground.green),
                         channel(thread.red, ground.red), static_cast<unsigned char>(std::floor(alpha * 255.0 + 0.5))};
}

}  // namespace

DrawBuffer finishPicture(const DrawBuffer& drawing, const Finish& finish)
{
    if (finish.supersample < 1 || finish.supersample > kMaxSupersample) {
        throw std::invalid_argument("supersampling is 1 to 4");
    }
    DrawBuffer picture = finish.supersample > 1 ? averageBlocks(drawing, finish.supersample) : DrawBuffer(0, 0);
    const DrawBuffer& thread = finish.supersample > 1 ? picture : drawing;
    const std::vector<std::uint8_t> shadow =
        finish.shadow ? shadowOpacity(thread, *finish.shadow) : std::vector<std::uint8_t>();
    const Ground ground(finish);
    const int width = thread.getWidth();
    const int height = thread.getHeight();
    DrawBuffer result(width, height);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const _DRAWRGBAQUAD p = thread.getPixels()[row + x];
            const unsigned s = shadow.empty() ? 0 : shadow[row + x];
            _DRAWRGBAQUAD& out = result.getPixels()[row + x];
            if (p.alpha == 255) {
                out = p;
            } else if (p.alpha == 0 && s == 0) {
                out = ground.at(x, y);
            } else {
                out = mix(p, ground.at(x, y), s);
            }
        }
    }
    return result;
}
