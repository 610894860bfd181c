#include "io/png/PngWriter.h"

#include "io/png/StripDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>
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

// What the receiver of the file's bytes threw, carried past the encoder's own failures.
struct PngOutputError {
    std::exception_ptr cause;
};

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
// started here), each taking the next strip left and handing it to done(i)
// once compressed. A failure on any thread stops them all; the first is
// thrown here once all have stopped, an encoder's as the encoder's failure.
void compressStrips(std::vector<Strip>& strips, const RowBytes& rows, int height, Settings settings, int threads,
                    DrawingThreads* crew, const std::function<void(std::size_t)>& done)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&](int) {
        try {
            StripCompressor compressor(rows, height, settings);
            for (std::size_t i = next++; i < strips.size() && !failed; i = next++) {
                compressor.compress(strips[i]);
                done(i);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!failed.exchange(true)) {
                failure = std::current_exception();
            }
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
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const PngOutputError&) {
            throw;
        } catch (...) {
            throw std::runtime_error("the PNG encoder failed");
        }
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

// The file, handed on in order: the header and the physical size when known
// at once, one IDAT chunk a strip (the zlib header before the first, the
// Adler-32 after the last) as soon as the strip and those before it are
// compressed, whichever thread compressed it, then the end.
class ChunkWriter {
public:
    ChunkWriter(const PngBytes& put, std::vector<Strip>& strips, int level)
        : put_(put), strips_(strips), done_(strips.size())
    {
        // The window is 32 KiB; the level hint is the one zlib itself writes.
        const int levelHint = level == 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
        const unsigned cmf = 0x78;
        unsigned flg = static_cast<unsigned>(levelHint) << 6;
        flg += (31 - (cmf * 256 + flg) % 31) % 31;
        header_[0] = static_cast<unsigned char>(cmf);
        header_[1] = static_cast<unsigned char>(flg);
    }

    void writeHead(int width, int height, bool opaque, std::optional<PixelsPerMetre> density)
    {
        chunk_.assign(kSignature, kSignature + sizeof kSignature);
        std::vector<unsigned char> fields;
        appendBigEndian(fields, static_cast<std::uint32_t>(width));
        appendBigEndian(fields, static_cast<std::uint32_t>(height));
        // 8 bits a channel; deflate, the adaptive filters, no interlacing.
        const unsigned char rest[5] = {8, opaque ? kColourTypeRgb : kColourTypeRgba, 0, 0, 0};
        fields.insert(fields.end(), rest, rest + sizeof rest);
        appendChunk(chunk_, "IHDR", {{fields.data(), fields.size()}});
        if (density) {
            fields.clear();
            appendBigEndian(fields, density->x);
            appendBigEndian(fields, density->y);
            fields.push_back(kUnitMetre);
            appendChunk(chunk_, "pHYs", {{fields.data(), fields.size()}});
        }
        put(chunk_);
    }

    // From the thread that compressed strip i: it and every strip after it
    // that is done go out now, unless another thread is writing, which then
    // writes them.
    void stripDone(std::size_t i)
    {
        done_[i].store(true);
        while (!stopped_.load() && written_.load() < strips_.size() && done_[written_.load()].load()) {
            std::unique_lock<std::mutex> writing(writing_, std::try_to_lock);
            if (!writing.owns_lock()) {
                return;
            }
            for (std::size_t at = written_.load(); !stopped_.load() && at < strips_.size() && done_[at].load();
                 at = written_.load()) {
                writeStrip(at);
                written_.store(at + 1);
            }
            // A strip done after the last look but before the unlock is
            // written on the next round of this loop.
        }
    }

    // Once every strip is done: those no thread wrote (a lock may be
    // refused for no reason now and then), then the end.
    void writeEnd()
    {
        for (std::size_t at = written_.load(); at < strips_.size(); ++at) {
            writeStrip(at);
        }
        written_.store(strips_.size());
        chunk_.clear();
        appendChunk(chunk_, "IEND", {});
        put(chunk_);
    }

private:
    void writeStrip(std::size_t i)
    {
        Strip& strip = strips_[i];
        adler_ = adler32_combine(adler_, strip.adler, static_cast<z_off_t>(strip.length));
        const bool first = i == 0;
        const bool last = i + 1 == strips_.size();
        const unsigned char trailer[4] = {static_cast<unsigned char>(adler_ >> 24),
                                          static_cast<unsigned char>(adler_ >> 16),
                                          static_cast<unsigned char>(adler_ >> 8), static_cast<unsigned char>(adler_)};
        chunk_.clear();
        appendChunk(chunk_, "IDAT",
                    {{header_, first ? 2 : 0}, {strip.deflated.data(), strip.deflated.size()}, {trailer, last ? 4 : 0}});
        std::vector<unsigned char>().swap(strip.deflated);
        put(chunk_);
    }

    void put(const std::vector<unsigned char>& bytes)
    {
        try {
            put_(bytes.data(), bytes.size());
        } catch (...) {
            // Nothing more goes out after a failed write.
            stopped_.store(true);
            throw PngOutputError{std::current_exception()};
        }
    }

    const PngBytes& put_;
    std::vector<Strip>& strips_;
    std::vector<std::atomic<bool>> done_;
    std::atomic<std::size_t> written_{0};
    std::atomic<bool> stopped_{false};
    std::mutex writing_;
    unsigned char header_[2];
    uLong adler_ = 1;
    std::vector<unsigned char> chunk_;
};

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

void encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density, const PngOptions& options,
               const PngBytes& put)
{
    encodePngWith(picture, density, options, defaultDeflateEngine(), put);
}

std::vector<unsigned char> encodePngWith(const DrawBuffer& picture, std::optional<PixelsPerMetre> density,
                                         const PngOptions& options, DeflateEngine engine)
{
    std::vector<unsigned char> out;
    encodePngWith(picture, density, options, engine,
                  [&out](const unsigned char* bytes, std::size_t length) { out.insert(out.end(), bytes, bytes + length); });
    return out;
}

void encodePngWith(const DrawBuffer& picture, std::optional<PixelsPerMetre> density, const PngOptions& options,
                   DeflateEngine engine, const PngBytes& put)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    if (width < 1 || height < 1) {
        throw std::runtime_error("cannot write an empty picture");
    }
    const Settings settings = settingsFor(options.compression, availableEngine(engine));
    const bool opaque = !options.alpha && everyPixelOpaque(picture);
    try {
        const RowBytes rows(picture, opaque);
        std::vector<Strip> strips = cutStrips(height, rows.length());
        ChunkWriter writer(put, strips, settings.level);
        writer.writeHead(width, height, opaque, density);
        compressStrips(strips, rows, height, settings, options.threads, options.crew,
                       [&writer](std::size_t i) { writer.stripDone(i); });
        writer.writeEnd();
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("the PNG encoder ran out of memory");
    } catch (const PngOutputError& error) {
        std::rethrow_exception(error.cause);
    }
}

}  // namespace draw3d
