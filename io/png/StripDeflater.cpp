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

// An encoder of whole strips: the loop around it (the room for the most a
// strip can take, the call, the check) is StripDeflater's, the same for both.
class StripDeflater::Engine {
public:
    virtual ~Engine() = default;
    virtual bool usesWindow() const = 0;
    // The most bytes the deflate data of `length` bytes can take.
    virtual std::size_t bound(std::size_t length) = 0;
    // The strip's deflate data into out[0 .. room - 1]: the bytes written, 0 on failure.
    virtual std::size_t compress(const unsigned char* window, std::size_t windowLength, const unsigned char* input,
                                 std::size_t length, bool last, unsigned char* out, std::size_t room) = 0;
    // What a strip that another follows needs after its data, to be joined.
    virtual void makeFollowable(std::vector<unsigned char>&) {}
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

    std::size_t bound(std::size_t length) override { return deflateBound(&z_, static_cast<uLong>(length)) + 16; }

    // A strip that another follows ends with a sync flush, on a byte boundary.
    std::size_t compress(const unsigned char* window, std::size_t windowLength, const unsigned char* input,
                         std::size_t length, bool last, unsigned char* out, std::size_t room) override
    {
        if (deflateReset(&z_) != Z_OK) {
            return 0;
        }
        if (windowLength > 0) {
            deflateSetDictionary(&z_, window, static_cast<uInt>(windowLength));
        }
        z_.next_in = const_cast<unsigned char*>(input);
        z_.avail_in = static_cast<uInt>(length);
        z_.next_out = out;
        z_.avail_out = static_cast<uInt>(room);
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        const int result = ::deflate(&z_, flush);
        if ((flush == Z_FINISH && result != Z_STREAM_END) || (flush == Z_SYNC_FLUSH && result != Z_OK) ||
            z_.avail_in != 0 || z_.avail_out == 0) {
            return 0;
        }
        return room - z_.avail_out;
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

    std::size_t bound(std::size_t length) override
    {
        return libdeflate_deflate_compress_bound(compressor_, length) + 8;
    }

    std::size_t compress(const unsigned char*, std::size_t, const unsigned char* input, std::size_t length, bool,
                         unsigned char* out, std::size_t room) override
    {
        return libdeflate_deflate_compress(compressor_, input, length, out, room);
    }

    void makeFollowable(std::vector<unsigned char>& out) override { makeJoinable(out); }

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
    out.resize(engine_->bound(length));
    const std::size_t written = engine_->compress(window, windowLength, input, length, last, out.data(), out.size());
    if (written == 0) {
        throw std::runtime_error("the PNG encoder failed");
    }
    out.resize(written);
    if (!last) {
        engine_->makeFollowable(out);
    }
}

#ifndef DRAW3D_PNG_LIBDEFLATE
namespace {

// zlib's checksums take at most a uInt of bytes a call.
template <typename Update>
std::uint32_t inPieces(Update update, const unsigned char* data, std::size_t length)
{
    uLong sum = update(0, nullptr, 0);
    while (length > 0) {
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(length, 1u << 30));
        sum = update(sum, data, piece);
        data += piece;
        length -= piece;
    }
    return static_cast<std::uint32_t>(sum);
}

}  // namespace
#endif

std::uint32_t adler32Of(const unsigned char* data, std::size_t length)
{
#ifdef DRAW3D_PNG_LIBDEFLATE
    return libdeflate_adler32(1, data, length);
#else
    return inPieces(adler32, data, length);
#endif
}

std::uint32_t crc32Of(const unsigned char* data, std::size_t length)
{
#ifdef DRAW3D_PNG_LIBDEFLATE
    return libdeflate_crc32(0, data, length);
#else
    return inPieces(crc32, data, length);
#endif
}

}  // namespace draw3d
