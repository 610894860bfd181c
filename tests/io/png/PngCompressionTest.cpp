// The encoder's own choices, which the system encoder on Windows does not
// share: the colour type, the compressions and the strips deflated on
// several threads.
#include "io/png/DeflateJoin.h"
#include "io/png/PngWriter.h"
#include "io/png/StripDeflater.h"
#include "support/CommandRunner.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

constexpr int kRgb = 2;
constexpr int kRgba = 6;

// The colour type of the header chunk, which comes first.
int colourTypeOf(const std::vector<unsigned char>& png)
{
    return png.size() > 25 ? png[25] : -1;
}

// Thread-like strokes over a flat ground, with noise, so that every strip
// has both long matches and literals; tall enough for many strips.
DrawBuffer strokedPicture(int width, int height, bool opaque, unsigned seed)
{
    std::mt19937 random(seed);
    DrawBuffer picture(width, height);
    _DRAWRGBAQUAD* p = picture.getPixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto shade = static_cast<unsigned char>((x * 7 + y * 3) / 5 % 200 + random() % 8);
            const bool ground = (x + y) / 9 % 3 == 0;
            p[static_cast<std::size_t>(y) * width + x] =
                ground ? _DRAWRGBAQUAD{240, 240, 240, static_cast<unsigned char>(opaque ? 255 : 0)}
                       : _DRAWRGBAQUAD{shade, static_cast<unsigned char>(255 - shade), 90,
                                       static_cast<unsigned char>(opaque ? 255 : 128 + random() % 128)};
        }
    }
    return picture;
}

void expectSamePixels(const DrawBuffer& back, const DrawBuffer& picture, const char* what)
{
    ASSERT_EQ(back.getWidth(), picture.getWidth()) << what;
    ASSERT_EQ(back.getHeight(), picture.getHeight()) << what;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        const _DRAWRGBAQUAD a = back.getPixels()[i];
        const _DRAWRGBAQUAD e = picture.getPixels()[i];
        wrong += a.blue != e.blue || a.green != e.green || a.red != e.red || a.alpha != e.alpha;
    }
    EXPECT_EQ(wrong, 0u) << what;
}

// Mostly an empty ground with a few strokes across it: strips of one row
// repeated, before, between and after the drawn rows, the last strip too.
DrawBuffer mostlyEmptyPicture(int width, int height, bool opaque)
{
    DrawBuffer picture(width, height);
    picture.fill(_DRAWRGBAQUAD{250, 250, 250, static_cast<unsigned char>(opaque ? 255 : 0)});
    const DrawBuffer strokes = strokedPicture(width, 40, opaque, 3);
    for (int y = 0; y < 40; ++y) {
        const int at = y < 20 ? height / 3 + y : height * 2 / 3 + y;
        std::copy(strokes.getPixels() + static_cast<std::size_t>(y) * width,
                  strokes.getPixels() + static_cast<std::size_t>(y + 1) * width,
                  picture.getPixels() + static_cast<std::size_t>(at) * width);
    }
    return picture;
}

// Noise that no encoder can shorten: stored blocks.
DrawBuffer noisePicture(int width, int height)
{
    std::mt19937 random(11);
    DrawBuffer picture(width, height);
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        const auto bits = static_cast<unsigned>(random());
        picture.getPixels()[i] = _DRAWRGBAQUAD{static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                               static_cast<unsigned char>(bits >> 16), 255};
    }
    return picture;
}

// Each encoder, compression and thread count: the file decodes to the
// picture, and the threads change no byte of it.
TEST(PngCompression, EveryEncoderCompressionAndThreadCountDecodesToThePixelsAndThreadsChangeNoByte)
{
    ScratchFolder scratch;
    struct Case {
        const char* name;
        DrawBuffer picture;
        bool opaque;
    };
    // One strip, many strips, rows longer than a strip, a picture of one row,
    // rows repeated, noise.
    Case cases[] = {{"5x3", strokedPicture(5, 3, true, 5), true},
                    {"300x700", strokedPicture(300, 700, true, 300), true},
                    {"301x500 alpha", strokedPicture(301, 500, false, 301), false},
                    {"17500x9 alpha", strokedPicture(70000 / 4, 9, false, 70000 / 4), false},
                    {"1000x1", strokedPicture(1000, 1, true, 1000), true},
                    {"mostly empty", mostlyEmptyPicture(640, 2000, true), true},
                    {"mostly empty alpha", mostlyEmptyPicture(333, 1500, false), false},
                    {"noise", noisePicture(400, 300), true}};
    for (const DeflateEngine engine : {DeflateEngine::Zlib, DeflateEngine::Libdeflate}) {
        for (const PngCompression compression :
             {PngCompression::Fast, PngCompression::Default, PngCompression::Small}) {
            for (const Case& c : cases) {
                std::vector<unsigned char> oneThread;
                for (const int threads : {1, 2, 8}) {
                    const std::vector<unsigned char> bytes = encodePngWith(
                        c.picture, PixelsPerMetre{3937, 3937}, PngOptions{compression, threads}, engine);
                    const std::string what = std::string(c.name) + ", engine " +
                                             std::to_string(static_cast<int>(engine)) + ", level " +
                                             std::to_string(static_cast<int>(compression)) + ", " +
                                             std::to_string(threads) + " threads";
                    if (threads == 1) {
                        oneThread = bytes;
                        const std::string path = scratch.write("p.png", bytes);
                        expectSamePixels(readPngForTest(path), c.picture, what.c_str());
                        EXPECT_EQ(colourTypeOf(bytes), c.opaque ? kRgb : kRgba) << what;
                    } else {
                        EXPECT_TRUE(bytes == oneThread) << what;
                    }
                }
            }
        }
    }
}

// The file handed on a piece at a time as its strips are done, on threads
// started for it or on a crew kept picture after picture: the pieces make
// the very file encodePng returns, for any number of threads. A receiver
// that fails stops the encoding: what it threw comes out as it was, and
// nothing is handed on after it.
TEST(PngCompression, TheFileHandedOnAsItsStripsAreDoneIsTheSameAndAFailedWriteStopsIt)
{
    const DrawBuffer pictures[] = {strokedPicture(300, 1400, true, 8), mostlyEmptyPicture(640, 2000, false),
                                   strokedPicture(5, 3, true, 5)};
    DrawingThreads kept(4);
    for (const DrawBuffer& picture : pictures) {
        const std::vector<unsigned char> whole = encodePng(picture, PixelsPerMetre{3937, 3937}, PngOptions{});
        for (int round = 0; round < 3; ++round) {
            for (const int threads : {1, 3, 4, 8}) {
                PngOptions options{PngCompression::Fast, threads};
                options.crew = round > 0 && threads <= 4 ? &kept : nullptr;
                std::vector<unsigned char> pieces;
                std::size_t calls = 0;
                encodePng(picture, PixelsPerMetre{3937, 3937}, options,
                          [&](const unsigned char* bytes, std::size_t length) {
                              pieces.insert(pieces.end(), bytes, bytes + length);
                              ++calls;
                          });
                EXPECT_TRUE(pieces == whole) << picture.getWidth() << "x" << picture.getHeight() << ", " << threads
                                             << " threads, round " << round;
                // The header, a chunk a strip, the end.
                EXPECT_GE(calls, 3u);
            }
        }
    }
    struct WriteFailed : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    for (const int failAt : {0, 1, 5}) {
        for (const int threads : {1, 4}) {
            PngOptions options{PngCompression::Fast, threads};
            options.crew = threads > 1 ? &kept : nullptr;
            int calls = 0;
            int afterFailure = 0;
            bool failed = false;
            try {
                encodePng(pictures[0], std::nullopt, options, [&](const unsigned char*, std::size_t) {
                    afterFailure += failed ? 1 : 0;
                    if (calls++ == failAt) {
                        failed = true;
                        throw WriteFailed("disk full");
                    }
                });
                ADD_FAILURE() << "no failure came out, failing piece " << failAt;
            } catch (const WriteFailed& error) {
                EXPECT_STREQ(error.what(), "disk full");
            }
            EXPECT_EQ(afterFailure, 0) << "failing piece " << failAt << ", " << threads << " threads";
        }
    }
    // The crew goes on after the failures.
    std::vector<unsigned char> after;
    PngOptions options{PngCompression::Fast, 4};
    options.crew = &kept;
    encodePng(pictures[1], PixelsPerMetre{3937, 3937}, options,
              [&](const unsigned char* bytes, std::size_t length) { after.insert(after.end(), bytes, bytes + length); });
    EXPECT_TRUE(after == encodePng(pictures[1], PixelsPerMetre{3937, 3937}, PngOptions{}));
}

// Raw deflate streams as an encoder of whole buffers makes them, each ended
// by a final block: stored, fixed and dynamic blocks, and several blocks.
std::vector<unsigned char> wholeStream(const std::vector<unsigned char>& input, int level, int strategy)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    std::vector<unsigned char> out(deflateBound(&z, static_cast<uLong>(input.size())) + 16);
    z.next_in = const_cast<unsigned char*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

std::vector<unsigned char> inflateRaw(const std::vector<unsigned char>& stream, std::size_t expected)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    std::vector<unsigned char> out(expected + 1);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return out;
}

TEST(DeflateJoin, WholeStreamsReopenedAndJoinedInflateToTheirDataInTurn)
{
    std::mt19937 random(5);
    std::vector<unsigned char> noise(70000);
    for (unsigned char& byte : noise) {
        byte = static_cast<unsigned char>(random());
    }
    std::vector<unsigned char> text;
    for (int i = 0; text.size() < 400000; ++i) {
        const std::string word = "stitch " + std::to_string(i % 977) + (i % 5 == 0 ? "\n" : " ");
        text.insert(text.end(), word.begin(), word.end());
    }
    const std::vector<unsigned char> zeros(100000, 0);
    const std::vector<unsigned char> one(1, 42);
    const std::vector<unsigned char> none;
    const struct {
        const std::vector<unsigned char>* data;
        int level;
        int strategy;
    } pieces[] = {{&text, 1, Z_DEFAULT_STRATEGY}, {&noise, 0, Z_DEFAULT_STRATEGY}, {&one, 6, Z_FIXED},
                  {&zeros, 9, Z_DEFAULT_STRATEGY}, {&none, 1, Z_DEFAULT_STRATEGY}, {&text, 6, Z_FIXED},
                  {&noise, 1, Z_DEFAULT_STRATEGY}, {&text, 9, Z_HUFFMAN_ONLY}};
    // Every piece in turn as the one left whole at the end, so that each
    // kind of block ends a joined stream and is reopened before another.
    for (std::size_t end = 0; end < std::size(pieces); ++end) {
        std::vector<unsigned char> joined;
        std::vector<unsigned char> expected;
        for (std::size_t i = 0; i <= std::size(pieces); ++i) {
            const auto& piece = pieces[i == std::size(pieces) ? end : i];
            if (i == end) {
                continue;
            }
            std::vector<unsigned char> stream = wholeStream(*piece.data, piece.level, piece.strategy);
            if (i != std::size(pieces)) {
                makeJoinable(stream);
            }
            joined.insert(joined.end(), stream.begin(), stream.end());
            expected.insert(expected.end(), piece.data->begin(), piece.data->end());
        }
        EXPECT_TRUE(inflateRaw(joined, expected.size()) == expected) << "ending with piece " << end;
    }
}

TEST(DeflateJoin, BytesThatAreNoWholeStreamAreRefused)
{
    const std::vector<unsigned char> text(5000, 'x');
    const std::vector<unsigned char> whole = wholeStream(text, 6, Z_DEFAULT_STRATEGY);
    const std::vector<unsigned char> cases[] = {
        {},
        std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)),
        {0x07},                          // the reserved block type
        {0x01, 0x05, 0x00, 0x05, 0x00},  // a stored block whose lengths disagree
        {0x01, 0x05, 0x00, 0xFA, 0xFF},  // a stored block longer than the bytes
        {0x00, 0x00, 0x00, 0xFF, 0xFF},  // no final block
    };
    for (const std::vector<unsigned char>& bytes : cases) {
        std::vector<unsigned char> copy = bytes;
        EXPECT_THROW(makeJoinable(copy), std::runtime_error) << bytes.size() << " bytes";
    }
}

TEST(PngCompression, SmallerCompressionsGiveSmallerFiles)
{
    const DrawBuffer picture = strokedPicture(400, 400, true, 7);
    const std::size_t fast = encodePng(picture, std::nullopt, PngOptions{PngCompression::Fast, 1}).size();
    const std::size_t usual = encodePng(picture, std::nullopt, PngOptions{PngCompression::Default, 1}).size();
    const std::size_t small = encodePng(picture, std::nullopt, PngOptions{PngCompression::Small, 1}).size();
    EXPECT_LT(usual, fast);
    EXPECT_LE(small, usual);
}

}  // namespace
