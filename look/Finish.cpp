#include "look/LinearLight.h"
#include "look/Look.h"
#include "look/ThreadColours.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace draw3d {

namespace {

double linear(unsigned char c)
{
    return LinearLight::fromByte(c) / static_cast<double>(LinearLight::kOne);
}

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

// The ground (opaque or transparent, as the grounds here are) darkened by
// the shadow: opaque ground darker in linear light, a transparent one black
// with the shadow's opacity.
_DRAWRGBAQUAD shaded(_DRAWRGBAQUAD ground, unsigned shadow)
{
    if (ground.alpha == 0) {
        return _DRAWRGBAQUAD{0, 0, 0, static_cast<unsigned char>(shadow)};
    }
    const unsigned keep = 255 - shadow;
    const auto channel = [keep](unsigned char c) {
        return LinearLight::toByte(static_cast<std::uint16_t>((LinearLight::fromByte(c) * keep + 127) / 255));
    };
    return _DRAWRGBAQUAD{channel(ground.blue), channel(ground.green), channel(ground.red), 255};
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
        for (unsigned s = 0; s < 256; ++s) {
            shadedFlat_[s] = s == 0 ? flat_ : shaded(flat_, s);
        }
    }

    bool flat() const { return tile_.getWidth() == 0; }
    // The flat ground under each opacity of shadow.
    const _DRAWRGBAQUAD* shadedFlat() const { return shadedFlat_; }
    _DRAWRGBAQUAD flatPixel() const { return flat_; }
    // The row of the tile for picture row y; pixel x of the row is row[x & mask()].
    const _DRAWRGBAQUAD* tileRow(int y) const
    {
        return tile_.getPixels() + static_cast<std::size_t>(y & mask()) * tile_.getWidth();
    }
    int mask() const { return tile_.getWidth() - 1; }

private:
    _DRAWRGBAQUAD flat_;
    DrawBuffer tile_;
    _DRAWRGBAQUAD shadedFlat_[256];
};

}  // namespace

DrawBuffer finishPicture(DrawBuffer drawing, const Finish& finish)
{
    if (finish.supersample < 1 || finish.supersample > kMaxSupersample) {
        throw std::invalid_argument("supersampling is 1 to 4");
    }
    const bool lit = finish.light && finish.pictureSamples != nullptr;
    if (finish.threadTone && !lit) {
        const unsigned char* const tones = threadTones();
        _DRAWRGBAQUAD* p = drawing.getPixels();
        for (std::size_t i = 0, n = drawing.pixelCount(); i < n; ++i) {
            if (p[i].alpha != 0) {
                p[i].blue = tones[p[i].blue];
                p[i].green = tones[p[i].green];
                p[i].red = tones[p[i].red];
            }
        }
    }
    DrawBuffer picture = finish.supersample > 1 ? averageBlocks(drawing, finish.supersample) : std::move(drawing);
    if (lit) {
        const Contact contact{finish.threadPixels};
        lightThread(picture, finish.pictureSamples, *finish.light, finish.threadTone ? threadTones() : nullptr,
                    &contact);
    }
    const std::vector<std::uint8_t> shadow =
        finish.shadow ? shadowOpacity(picture, *finish.shadow) : std::vector<std::uint8_t>();
    const Ground ground(finish);
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        _DRAWRGBAQUAD* pixels = picture.getPixels() + row;
        const std::uint8_t* shadows = shadow.empty() ? nullptr : shadow.data() + row;
        const _DRAWRGBAQUAD* tile = ground.flat() ? nullptr : ground.tileRow(y);
        if (shadows == nullptr) {
            // Without a shadow most pixels are wholly thread or wholly ground.
            for (int x = 0; x < width; ++x) {
                _DRAWRGBAQUAD& p = pixels[x];
                const _DRAWRGBAQUAD under = tile != nullptr ? tile[x & ground.mask()] : ground.flatPixel();
                if (static_cast<unsigned>(p.alpha) - 1u < 254u) {
                    p = mix(p, under, 0);
                } else {
                    p = p.alpha != 0 ? p : under;
                }
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            _DRAWRGBAQUAD& p = pixels[x];
            if (p.alpha == 255) {
                continue;
            }
            const _DRAWRGBAQUAD under = tile != nullptr ? tile[x & ground.mask()] : ground.flatPixel();
            const unsigned s = shadows[x];
            if (p.alpha != 0) {
                p = mix(p, under, s);
            } else if (s != 0) {
                p = tile != nullptr ? shaded(under, s) : ground.shadedFlat()[s];
            } else {
                p = under;
            }
        }
    }
    return picture;
}

}  // namespace draw3d
