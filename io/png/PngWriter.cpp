#include "io/png/PngWriter.h"

#include "io/png/StripDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <utility>

namespace draw3d {

// The rows are filtered and deflated here, in strips of rows that are each
// compressed on their own into raw deflate data ended on a byte boundary,
// then joined into one zlib stream whose Adler-32 is combined from the
// strips' own. Through zlib each strip starts from the last 32 KiB of the
// filtered rows before it as its dictionary, so that joining costs little in
// size; libdeflate, which is faster, has no dictionary. The strips are cut by
// the picture alone, so the file is the same whatever number of threads
// compress them. The chunks around them are written here too, so that
// every platform's build gives a file the same but for the deflate data.

namespace {

constexpr std::size_t kStripBytes = std::size_t{1} << 18;
constexpr std::size_t kWindowBytes = std::size_t{1} << 15;

enum FilterType : unsigned char { kFilterSub = 1, kFilterUp = 2, kFilterPaeth = 4 };

struct Settings {
    int level;
    FilterType filter;
    DeflateEngine engine;
};

Settings settingsFor(PngCompression compression, DeflateEngine engine)
{
    switch (compression) {
    case PngCompression::Default:
        return Settings{6, kFilterPaeth, engine};
    case PngCompression::Small:
        // libdeflate's 9 is not always smaller than its 6; its 12 is.
        return Settings{engine == DeflateEngine::Libdeflate ? 12 : 9, kFilterPaeth, engine};
    case PngCompression::Fast:
        break;
    }
    return Settings{1, kFilterUp, engine};
}

bool everyPixelOpaque(const DrawBuffer& picture)
{
    const _DRAWRGBAQUAD* pixels = picture.getPixels();
    const std::size_t count = picture.pixelCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (pixels[i].alpha != 255) {
            return false;
        }
    }
    return true;
}

// The picture's rows in the file's byte order, one at a time.
class RowBytes {
public:
    RowBytes(const DrawBuffer& picture, bool opaque)
        : pixels_(picture.getPixels()),
          width_(static_cast<std::size_t>(picture.getWidth())),
          channels_(opaque ? 3 : 4)
    {
    }

    std::size_t channels() const { return channels_; }
    std::size_t length() const { return width_ * channels_; }

    // Whether the rows from `first` up to `end` are all alike.
    bool sameRows(int first, int end) const
    {
        const _DRAWRGBAQUAD* row = pixels_ + static_cast<std::size_t>(first) * width_;
        for (int y = first + 1; y < end; ++y) {
            const _DRAWRGBAQUAD* next = pixels_ + static_cast<std::size_t>(y) * width_;
            if (std::memcmp(row, next, width_ * sizeof *row) != 0) {
                return false;
            }
        }
        return true;
    }

    void write(int y, unsigned char* out) const
    {
        const _DRAWRGBAQUAD* source = pixels_ + static_cast<std::size_t>(y) * width_;
        if (channels_ == 3) {
            for (std::size_t x = 0; x < width_; ++x, out += 3) {
                out[0] = source[x].red;
                out[1] = source[x].green;
                out[2] = source[x].blue;
            }
        } else {
            for (std::size_t x = 0; x < width_; ++x, out += 4) {
                out[0] = source[x].red;
                out[1] = source[x].green;
                out[2] = source[x].blue;
                out[3] = source[x].alpha;
            }
        }
    }

private:
    const _DRAWRGBAQUAD* pixels_;
    std::size_t width_;
    std::size_t channels_;
};

unsigned char paeth(unsigned char left, unsigned char above, unsigned char aboveLeft)
{
    const int p = left + above - aboveLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - above);
    const int pc = std::abs(p - aboveLeft);
    if (pa <= pb && pa <= pc) {
        return left;
    }
    return pb <= pc ? above : aboveLeft;
}

// One filtered row: its filter byte, then the differences. `above` is the
// row before in file order, or null for the first row (all zero).
void filterRow(FilterType filter, const unsigned char* row, const unsigned char* above, std::size_t length, std::size_t bpp,
               unsigned char* out)
{
    out[0] = filter;
    unsigned char* d = out + 1;
    switch (filter) {
    case kFilterSub:
        for (std::size_t i = 0; i < length; ++i) {
            d[i] = static_cast<unsigned char>(row[i] - (i >= bpp ? row[i - bpp] : 0));
        }
        break;
    case kFilterUp:
        for (std::size_t i = 0; i < length; ++i) {
            d[i] = static_cast<unsigned char>(row[i] - (above != nullptr ? above[i] : 0));
        }
        break;
    case kFilterPaeth:
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char left = i >= bpp ? row[i - bpp] : 0;
            const unsigned char up = above != nullptr ? above[i] : 0;
            const unsigned char upLeft = above != nullptr && i >= bpp ? above[i - bpp] : 0;
            d[i] = static_cast<unsigned char>(row[i] - paeth(left, up, upLeft));
        }
        break;
    }
}

struct Strip {
    int firstRow;
    int endRow;
    std::vector<unsigned char> deflated;
    std::uint32_t adler = 1;
    std::size_t length = 0;  // filtered bytes
};

// What one thread holds while it compresses strips: its encoder, two rows in
// file order, the filtered rows of a strip with the window before it, and
// the last strip it found made of one row repeated.
class StripCompressor {
public:
    StripCompressor(const RowBytes& rows, int height, Settings settings)
        : rows_(rows),
          height_(height),
          settings_(settings),
          deflater_(settings.engine, settings.level),
          current_(rows.length()),
          above_(rows.length())
    {
    }

    void compress(Strip& strip)
    {
        const std::size_t filteredRow = rows_.length() + 1;
        const int windowRows =
            deflater_.usesWindow() ? static_cast<int>((kWindowBytes + filteredRow - 1) / filteredRow) : 0;
        const int first = std::max(0, strip.firstRow - windowRows);
        const bool last = strip.endRow == height_;
        // Up and Paeth turn a row like the one above into zeros, so a strip
        // (with its window) of one row repeated has the same data as any
        // other of its length and place, and is encoded once.
        const bool repeated = settings_.filter != kFilterSub && first > 0 && rows_.sameRows(first - 1, strip.endRow);
        const RepeatKey key{strip.firstRow - first, strip.endRow - strip.firstRow, last};
        if (repeated && repeatKnown_ && key == repeatKey_) {
            strip.deflated = repeatDeflated_;
            strip.adler = repeatAdler_;
            strip.length = static_cast<std::size_t>(key.rows) * filteredRow;
            return;
        }
        filtered_.resize(static_cast<std::size_t>(strip.endRow - first) * filteredRow);
        bool aboveHeld = false;
        for (int y = first; y < strip.endRow; ++y) {
            unsigned char* out = filtered_.data() + static_cast<std::size_t>(y - first) * filteredRow;
            if (y > 0 && settings_.filter != kFilterSub && rows_.sameRows(y - 1, y + 1)) {
                out[0] = settings_.filter;
                std::memset(out + 1, 0, rows_.length());
                continue;
            }
            if (y > 0 && !aboveHeld) {
                rows_.write(y - 1, above_.data());
            }
            rows_.write(y, current_.data());
            filterRow(settings_.filter, current_.data(), y > 0 ? above_.data() : nullptr, rows_.length(),
                      rows_.channels(), out);
            current_.swap(above_);
            aboveHeld = true;
        }
        const std::size_t windowStart = static_cast<std::size_t>(strip.firstRow - first) * filteredRow;
        const unsigned char* input = filtered_.data() + windowStart;
        const std::size_t length = filtered_.size() - windowStart;
        const std::size_t window = std::min(windowStart, kWindowBytes);
        deflater_.deflate(input - window, window, input, length, last, deflated_);
        strip.deflated.assign(deflated_.begin(), deflated_.end());
        strip.adler = adler32Of(input, length);
        strip.length = length;
        if (repeated) {
            repeatDeflated_ = strip.deflated;
            repeatAdler_ = strip.adler;
            repeatKey_ = key;
            repeatKnown_ = true;
        }
    }

private:
    struct RepeatKey {
        int windowRows;
        int rows;
        bool last;
        bool operator==(const RepeatKey& other) const
        {
            return windowRows == other.windowRows && rows == other.rows && last == other.last;
        }
    };

    const RowBytes& rows_;
    int height_;
    Settings settings_;
    StripDeflater deflater_;
    std::vector<unsigned char> current_;
    std::vector<unsigned char> above_;
    std::vector<unsigned char> filtered_;
    std::vector<unsigned char> deflated_;
    bool repeatKnown_ = false;
    RepeatKey repeatKey_{0, 0, false};
    std::vector<unsigned char> repeatDeflated_;
    std::uint32_t repeatAdler_ = 1;
};

std::vector<Strip> cutStrips(int height, std::size_t rowLength)
{
    const int rowsPerStrip = static_cast<int>(std::max<std::size_t>(1, kStripBytes / (rowLength + 1)));
    std::vector<Strip> strips;
    for (int y = 0; y < height; y += rowsPerStrip) {
        strips.push_back(Strip{y, std::min(height, y + rowsPerStrip), {}, 1, 0});
    }
    return strips;
}

// Compresses every strip on up to `threads` threads (the crew's, or ones
// started here), each taking the next strip left. A failure on any thread
// is thrown here once all have stopped.
void compressStrips(std::vector<Strip>& strips, const RowBytes& rows, int height, Settings settings, int threads,
                    DrawingThreads* crew)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](int) {
        try {
            StripCompressor compressor(rows, height, settings);
            for (std::size_t i = next++; i < strips.size() && !failed; i = next++) {
                compressor.compress(strips[i]);
            }
        } catch (...) {
            failed = true;
        }
    };
    const int wanted = static_cast<int>(std::min<std::size_t>(strips.size(), static_cast<std::size_t>(std::max(threads, 1))));
    if (wanted <= 1) {
        work(0);
    } else if (crew != nullptr) {
        crew->run(wanted, work);
    } else {
        DrawingThreads(wanted).run(wanted, work);
    }
    if (failed) {
        throw std::runtime_error("the PNG encoder failed");
    }
}

void appendBigEndian(std::vector<unsigned char>& out, std::uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// One chunk: its length, its type, the parts of its data one after another, its CRC.
void appendChunk(std::vector<unsigned char>& out, const char* type,
                 std::initializer_list<std::pair<const unsigned char*, std::size_t>> parts)
{
    std::size_t length = 0;
    for (const auto& part : parts) {
        length += part.second;
    }
    appendBigEndian(out, static_cast<std::uint32_t>(length));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    for (const auto& part : parts) {
        out.insert(out.end(), part.first, part.first + part.second);
    }
    appendBigEndian(out, crc32Of(out.data() + start, out.size() - start));
}

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char kColourTypeRgb = 2;
constexpr unsigned char kColourTypeRgba = 6;
constexpr unsigned char kUnitMetre = 1;

// The file: the header, the physical size when known, one IDAT chunk a
// strip (the zlib header before the first, the Adler-32 after the last), the end.
void writeChunks(int width, int height, bool opaque, std::optional<PixelsPerMetre> density,
                 const std::vector<Strip>& strips, const unsigned char* header, const unsigned char* trailer,
                 std::vector<unsigned char>& out)
{
    out.insert(out.end(), kSignature, kSignature + sizeof kSignature);
    std::vector<unsigned char> fields;
    appendBigEndian(fields, static_cast<std::uint32_t>(width));
    appendBigEndian(fields, static_cast<std::uint32_t>(height));
    // 8 bits a channel; deflate, the adaptive filters, no interlacing.
    const unsigned char rest[5] = {8, opaque ? kColourTypeRgb : kColourTypeRgba, 0, 0, 0};
    fields.insert(fields.end(), rest, rest + sizeof rest);
    appendChunk(out, "IHDR", {{fields.data(), fields.size()}});
    if (density) {
        fields.clear();
        appendBigEndian(fields, density->x);
        appendBigEndian(fields, density->y);
        fields.push_back(kUnitMetre);
        appendChunk(out, "pHYs", {{fields.data(), fields.size()}});
    }
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const bool first = i == 0;
        const bool last = i + 1 == strips.size();
        const std::vector<unsigned char>& data = strips[i].deflated;
        appendChunk(out, "IDAT",
                    {{header, first ? 2 : 0}, {data.data(), data.size()}, {trailer, last ? 4 : 0}});
    }
    appendChunk(out, "IEND", {});
}

}  // namespace

std::vector<unsigned char> encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density)
{
    return encodePng(picture, density, PngOptions{});
}

std::vector<unsigned char> encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density,
                                     const PngOptions& options)
{
    return encodePngWith(picture, density, options, defaultDeflateEngine());
}

std::vector<unsigned char> encodePngWith(const DrawBuffer& picture, std::optional<PixelsPerMetre> density,
                                         const PngOptions& options, DeflateEngine engine)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    if (width < 1 || height < 1) {
        throw std::runtime_error("cannot write an empty picture");
    }
    const Settings settings = settingsFor(options.compression, availableEngine(engine));
    const bool opaque = !options.alpha && everyPixelOpaque(picture);
    std::vector<unsigned char> out;
    try {
        const RowBytes rows(picture, opaque);
        std::vector<Strip> strips = cutStrips(height, rows.length());
        compressStrips(strips, rows, height, settings, options.threads, options.crew);
        uLong adler = 1;
        std::size_t total = 0;
        for (const Strip& strip : strips) {
            adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.length));
            total += strip.deflated.size() + 12;
        }
        // The window is 32 KiB; the level hint is the one zlib itself writes.
        const int levelHint = settings.level == 1 ? 0 : settings.level < 6 ? 1 : settings.level == 6 ? 2 : 3;
        const unsigned cmf = 0x78;
        unsigned flg = static_cast<unsigned>(levelHint) << 6;
        flg += (31 - (cmf * 256 + flg) % 31) % 31;
        const unsigned char header[2] = {static_cast<unsigned char>(cmf), static_cast<unsigned char>(flg)};
        const unsigned char trailer[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                     static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
        out.reserve(total + 128);
        writeChunks(width, height, opaque, density, strips, header, trailer, out);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("the PNG encoder ran out of memory");
    }
    return out;
}

}  // namespace draw3d
