#include "io/png/StripDeflater.h"

#include "io/png/DeflateJoin.h"

#include <zlib.h>
#ifdef DRAW3D_PNG_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <new>
#include <stdexcept>

namespace draw3d {

class StripDeflater::Engine {
public:
    virtual ~Engine() = default;
    virtual bool usesWindow() const = 0;
    virtual void deflate(const unsigned char* window, std::size_t windowLength, const unsigned char* input,
                         std::size_t length, bool last, std::vector<unsigned char>& out) = 0;
};

namespace {

// One raw deflate stream, reset for each strip rather than made again.
class ZlibEngine : public StripDeflater::Engine {
public:
    explicit ZlibEngine(int level)
    {
        if (deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~ZlibEngine() override { deflateEnd(&z_); }
    ZlibEngine(const ZlibEngine&) = delete;
    ZlibEngine& operator=(const ZlibEngine&) = delete;

    bool usesWindow() const override { return true; }

    void deflate(const unsigned char* window, std::size_t windowLength, const unsigned char* input,
                 std::size_t length, bool last, std::vector<unsigned char>& out) override
    {
        if (deflateReset(&z_) != Z_OK) {
            throw std::runtime_error("the PNG encoder failed");
        }
        if (windowLength > 0) {
            deflateSetDictionary(&z_, window, static_cast<uInt>(windowLength));
        }
        out.resize(deflateBound(&z_, static_cast<uLong>(length)) + 16);
        z_.next_in = const_cast<unsigned char*>(input);
        z_.avail_in = static_cast<uInt>(length);
        z_.next_out = out.data();
        z_.avail_out = static_cast<uInt>(out.size());
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        const int result = ::deflate(&z_, flush);
        if ((flush == Z_FINISH && result != Z_STREAM_END) || (flush == Z_SYNC_FLUSH && result != Z_OK) ||
            z_.avail_in != 0 || z_.avail_out == 0) {
            throw std::runtime_error("the PNG encoder failed");
        }
        out.resize(out.size() - z_.avail_out);
    }

private:
    z_stream z_{};
};

#ifdef DRAW3D_PNG_LIBDEFLATE
// Whole-buffer compression; a strip that another follows has its final
// block reopened (see DeflateJoin.h).
class LibdeflateEngine : public StripDeflater::Engine {
public:
    explicit LibdeflateEngine(int level) : compressor_(libdeflate_alloc_compressor(level))
    {
        if (compressor_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~LibdeflateEngine() override { libdeflate_free_compressor(compressor_); }
    LibdeflateEngine(const LibdeflateEngine&) = delete;
    LibdeflateEngine& operator=(const LibdeflateEngine&) = delete;

    bool usesWindow() const override { return false; }

    void deflate(const unsigned char*, std::size_t, const unsigned char* input, std::size_t length, bool last,
                 std::vector<unsigned char>& out) override
    {
        out.resize(libdeflate_deflate_compress_bound(compressor_, length) + 8);
        const std::size_t written = libdeflate_deflate_compress(compressor_, input, length, out.data(), out.size());
        if (written == 0) {
            throw std::runtime_error("the PNG encoder failed");
        }
        out.resize(written);
        if (!last) {
            makeJoinable(out);
        }
    }

private:
    libdeflate_compressor* compressor_;
};
#endif

std::unique_ptr<StripDeflater::Engine> makeEngine(DeflateEngine engine, int level)
{
#ifdef DRAW3D_PNG_LIBDEFLATE
    if (engine == DeflateEngine::Libdeflate) {
        return std::make_unique<LibdeflateEngine>(level);
    }
#else
    static_cast<void>(engine);
#endif
    return std::make_unique<ZlibEngine>(level);
}

}  // namespace

DeflateEngine defaultDeflateEngine()
{
#ifdef DRAW3D_PNG_LIBDEFLATE
    return DeflateEngine::Libdeflate;
#else
    return DeflateEngine::Zlib;
#endif
}

DeflateEngine availableEngine(DeflateEngine wanted)
{
    return wanted == DeflateEngine::Libdeflate ? defaultDeflateEngine() : DeflateEngine::Zlib;
}

StripDeflater::StripDeflater(DeflateEngine engine, int level) : engine_(makeEngine(engine, level)) {}

StripDeflater::~StripDeflater() = default;

bool StripDeflater::usesWindow() const
{
    return engine_->usesWindow();
}

void StripDeflater::deflate(const unsigned char* window, std::size_t windowLength, const unsigned char* input,
                            std::size_t length, bool last, std::vector<unsigned char>& out)
{
    engine_->deflate(window, windowLength, input, length, last, out);
}

std::uint32_t adler32Of(const unsigned char* data, std::size_t length)
{
#ifdef DRAW3D_PNG_LIBDEFLATE
    return libdeflate_adler32(1, data, length);
#else
    uLong adler = adler32(0, nullptr, 0);
    while (length > 0) {
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(length, 1u << 30));
        adler = adler32(adler, data, piece);
        data += piece;
        length -= piece;
    }
    return static_cast<std::uint32_t>(adler);
#endif
}

std::uint32_t crc32Of(const unsigned char* data, std::size_t length)
{
#ifdef DRAW3D_PNG_LIBDEFLATE
    return libdeflate_crc32(0, data, length);
#else
    uLong crc = crc32(0, nullptr, 0);
    while (length > 0) {
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(length, 1u << 30));
        crc = crc32(crc, data, piece);
        data += piece;
        length -= piece;
    }
    return static_cast<std::uint32_t>(crc);
#endif
}

}  // namespace draw3d
