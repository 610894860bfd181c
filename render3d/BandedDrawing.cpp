#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/DeferredCoverage.h"
#include "render3d/Draw3D.h"
#include "render3d/Draw3DCallback.h"
#include "shading/TileClaims.h"
#include "stitchstate/StitchDrawState.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The stitches a part of the list is read ahead of its start, to come to
// the state the interpreter and the renderer are in there.
constexpr int kLeadIn = 256;

// A renderer built from the record and set as the modes say; null when its
// own memory cannot be had.
std::unique_ptr<BufferDraw3D> buildRenderer(_DRAW3DPARAM* param, const Draw3DModes& modes)
{
    std::unique_ptr<BufferDraw3D> renderer(new (std::nothrow) BufferDraw3D(param));
    if (!renderer) {
        return renderer;
    }
    if (modes.setMaskColor) {
        renderer->setMaskColor(modes.maskColor);
    }
    if (modes.setGhostColor) {
        renderer->setGhostColor(modes.ghostColor);
    }
    renderer->setMaskMode(modes.maskMode);
    renderer->setGhostMode(modes.ghostMode);
    return renderer;
}

// The whole list through one renderer, with its own palette.
int drawWhole(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
              const ThreadPalette& palette)
{
    const std::unique_ptr<BufferDraw3D> renderer = buildRenderer(param, modes);
    if (!renderer) {
        return 1;
    }
    ThreadPalette threads = palette;
    return renderer->drawStitches(stitches, count, &threads, 0);
}

// Where the bands start and end (bands + 1 rows), so that each weighs about
// as much as the others: a band's time follows the stitch points in it (every
// few are counted), for the notes that reach it, and its rows, for the
// thread left showing there, about equally: a row weighs as many points as a
// row holds on average. Where the bands part changes no pixel. Every band has
// a row at least.
std::vector<int> bandEdges(const _DRAW3DPARAM& param, VStitch** stitches, int count, int height, int bands)
{
    const double rowWeight = static_cast<double>(count) / height;
    std::vector<double> weight(static_cast<std::size_t>(height), rowWeight);
    const double scale = (param.yMax - param.yMin) != 0.0 ? height / (param.yMax - param.yMin) : 0.0;
    double total = rowWeight * height;
    constexpr int kEvery = 4;
    for (int i = 0; i < count; i += kEvery) {
        if (stitches[i] == nullptr) {
            continue;
        }
        const double y = (stitches[i]->yval() - param.yMin) * scale;
        if (y >= 0.0 && y < height) {
            weight[static_cast<std::size_t>(y)] += kEvery;
            total += kEvery;
        }
    }
    std::vector<int> edges{0};
    double sum = 0.0;
    for (int row = 0; row < height && static_cast<int>(edges.size()) < bands; ++row) {
        sum += weight[static_cast<std::size_t>(row)];
        const int band = static_cast<int>(edges.size());
        // Rows enough left for a row a band after this one.
        if (sum >= total * band / bands || height - (row + 1) == bands - band) {
            edges.push_back(row + 1);
        }
    }
    edges.push_back(height);
    return edges;
}

// A part of the list run through an interpreter and a renderer of its own,
// its coverings noted for the bands to carry out.
class ListPart {
public:
    ListPart(_DRAW3DPARAM* record, const Draw3DModes& modes, const ThreadPalette& palette, std::size_t budget)
        : renderer_(buildRenderer(record, modes)), palette_(palette), adapter_(renderer_.get(), &palette_)
    {
        if (renderer_) {
            notes_.emplace(*renderer_, budget, DeferredCoverage::WhenFull::Keep);
            interpreter_.emplace(interpreterFor(*renderer_, &adapter_));
        }
    }

    // Whether it can note at all.
    bool ready() const { return notes_ && notes_->noting(); }

    // From the start of the list, as one renderer draws it.
    void startList(VStitch** stitches)
    {
        // A missing first stitch names no colour: it starts in entry 0, like an index beyond the palette.
        renderer_->setColor(Draw3DCallback::paletteColor(&palette_, stitches[0] != nullptr ? stitches[0]->getColor() : 0));
    }

    // From where another part left off, with nothing noted yet.
    void startAfter(const ListPart& before)
    {
        notes_->discard();
        renderer_->continueFrom(before.renderer_->continuation());
        interpreter_ = *before.interpreter_;
        interpreter_->setCallBack(&adapter_);
    }

    // From stitch `at`, in the state the stitches just before it leave a
    // fresh interpreter and renderer in, which is what is noted as its start.
    void startGuessing(VStitch** stitches, int at)
    {
        const int leadIn = std::max(at - kLeadIn, 0);
        renderer_->setColor(
            Draw3DCallback::paletteColor(&palette_, stitches[leadIn] != nullptr ? stitches[leadIn]->getColor() : 0));
        run(stitches, leadIn, at);
        notes_->discard();
        guessed_ = renderer_->continuation();
        guessedInterpreter_ = *interpreter_;
    }

    // Whether the state it started from is the one `before` ended in.
    bool startsWhere(const ListPart& before) const
    {
        return guessed_.drawsAs(before.renderer_->continuation()) &&
               guessedInterpreter_->continuesAs(*before.interpreter_);
    }

    // Stitches first to end - 1, or fewer when the notes fill: `end()` is
    // where it stopped.
    void note(VStitch** stitches, int first, int end)
    {
        end_ = run(stitches, first, end);
    }

    int end() const { return end_; }

    // The notes each band carries out, once noting is done.
    void listByBand(const std::vector<std::uint32_t>& bandOfRow, std::size_t bands)
    {
        byBand_.resize(bands);
        notes_->listByBand(bandOfRow, byBand_);
    }
    void carryOut(std::size_t band, BufferDraw3D& renderer, TileClaims& claims) const
    {
        notes_->carryOutThrough(renderer, claims, &byBand_[band]);
    }

private:
    int run(VStitch** stitches, int first, int end)
    {
        int next = first;
        while (next < end) {
            if (interpreter_->execute(stitches[next]) != 0) {
                ++next;
                if (notes_->full()) {
                    break;
                }
            }
        }
        return next;
    }

    std::unique_ptr<BufferDraw3D> renderer_;
    ThreadPalette palette_;
    Draw3DCallback adapter_;
    std::optional<DeferredCoverage> notes_;
    std::optional<StitchDrawState> interpreter_;
    BufferDraw3D::Continuation guessed_{};
    std::optional<StitchDrawState> guessedInterpreter_;
    int end_ = 0;
    std::vector<std::vector<std::uint32_t>> byBand_;
};

// A band of rows: a renderer that writes them only, and the pixels taken
// in them so far while the notes are carried out last first.
struct Band {
    std::unique_ptr<BufferDraw3D> renderer;
    std::optional<TileClaims> claims;
};

// Holds each of a number of threads at wait() until all have come to it.
class Meeting {
public:
    explicit Meeting(int count) : count_(count) {}

    void wait()
    {
        std::unique_lock<std::mutex> hold(lock_);
        const unsigned round = round_;
        if (++arrived_ == count_) {
            release();
            return;
        }
        met_.wait(hold, [&] { return round_ != round; });
    }

    // One thread fewer comes.
    void leave()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (--count_ == arrived_ && arrived_ > 0) {
            release();
        }
    }

private:
    void release()
    {
        arrived_ = 0;
        ++round_;
        met_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable met_;
    int count_;
    int arrived_ = 0;
    unsigned round_ = 0;
};

}  // namespace

int drawStitchesInBands(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                        const ThreadPalette& palette, int threads)
{
    const bool picture = param->buffer != nullptr && param->buffer->getPixels() != nullptr;
    const int height = picture ? param->buffer->getHeight() : 0;
    const int width = picture ? param->buffer->getWidth() : 0;
    if (threads <= 1 || !param->repeatableVariation || width <= 0 || height <= 1 || stitches == nullptr ||
        count <= 1) {
        return drawWhole(param, modes, stitches, count, palette);
    }
    // The renderers read the record while they are built; the caller's
    // record may be gone once this returns, so a copy is shared.
    _DRAW3DPARAM record = *param;
    const int parts = std::min(threads, count);
    const int bands = std::min(threads, height);
    // Where the bands lie, found by the caller's thread once it has started
    // the others (or by whichever part ends first).
    std::vector<int> edges;
    std::vector<std::uint32_t> bandOfRow;
    std::once_flag cut;
    const auto cutBands = [&] {
        edges = bandEdges(record, stitches, count, height, bands);
        bandOfRow.resize(static_cast<std::size_t>(height));
        for (std::size_t b = 0; b + 1 < edges.size(); ++b) {
            std::fill(bandOfRow.begin() + edges[b], bandOfRow.begin() + edges[b + 1], static_cast<std::uint32_t>(b));
        }
    };
    // The notes of all parts take what those of one renderer would; a part
    // holds about a note a stitch.
    const std::size_t budget = coverageBudget(width, height) / static_cast<std::size_t>(parts);
    const int partStitches = static_cast<int>(std::max<std::size_t>(budget / 48, 1));

    // The list is drawn a stretch at a time: cut into parts, each run
    // through an interpreter and a renderer of its own, all but the first
    // from the state the stitches just before it leave (checked against the
    // state the part before ends in, and run again from that when they
    // differ); then each band carries out the notes of every part, the last
    // first, so that a pixel is shaded only by what would be drawn over it
    // last.
    std::vector<std::unique_ptr<ListPart>> list(static_cast<std::size_t>(parts));
    std::vector<Band> band(static_cast<std::size_t>(bands));
    std::unique_ptr<ListPart> last;  // the stretch before's last part, whose state the next goes on from
    int stretchStart = 0;
    std::vector<int> partStart(static_cast<std::size_t>(parts) + 1, 0);
    int usedParts = 0;  // the parts whose notes are drawn
    std::atomic<bool> fallBack{false};
    std::atomic<bool> failed{false};
    std::atomic<int> nextBand{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto attempt = [&](auto step) {
        try {
            step();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock);
            failure = std::current_exception();
            failed = true;
        }
    };
    // The next stretch's parts, on the caller's thread: false when the list is done.
    const auto plan = [&] {
        if (stretchStart >= count) {
            return false;
        }
        const int left = count - stretchStart;
        const int each = std::min((left + parts - 1) / parts, partStitches);
        for (int p = 0; p <= parts; ++p) {
            const long long start = stretchStart + static_cast<long long>(p) * each;
            partStart[static_cast<std::size_t>(p)] = static_cast<int>(std::min<long long>(start, count));
        }
        return true;
    };
    const auto notePart = [&](int p) {
        const std::size_t at = static_cast<std::size_t>(p);
        const int first = partStart[at];
        const int end = partStart[at + 1];
        if (first >= end) {
            list[at].reset();
            return;
        }
        list[at] = std::make_unique<ListPart>(&record, modes, palette, budget);
        ListPart& part = *list[at];
        if (!part.ready()) {
            fallBack = true;
            return;
        }
        if (p == 0) {
            if (last) {
                part.startAfter(*last);
            } else {
                part.startList(stitches);
            }
        } else {
            part.startGuessing(stitches, first);
        }
        part.note(stitches, first, end);
        std::call_once(cut, cutBands);
        part.listByBand(bandOfRow, static_cast<std::size_t>(bands));
    };
    // On the caller's thread: the parts that started from a guess are
    // checked in turn, and run again where the guess was wrong; the stretch
    // ends where the first part stopped short.
    const auto check = [&] {
        usedParts = 0;
        for (int p = 0; p < parts && list[static_cast<std::size_t>(p)]; ++p) {
            ListPart& part = *list[static_cast<std::size_t>(p)];
            if (p > 0) {
                const ListPart& before = *list[static_cast<std::size_t>(p) - 1];
                if (before.end() < partStart[static_cast<std::size_t>(p)]) {
                    break;
                }
                if (!part.startsWhere(before)) {
                    part.startAfter(before);
                    part.note(stitches, partStart[static_cast<std::size_t>(p)],
                              partStart[static_cast<std::size_t>(p) + 1]);
                    part.listByBand(bandOfRow, static_cast<std::size_t>(bands));
                }
            }
            usedParts = p + 1;
        }
        stretchStart = list[static_cast<std::size_t>(usedParts) - 1]->end();
    };
    const auto drawBand = [&](int b) {
        Band& own = band[static_cast<std::size_t>(b)];
        const int first = edges[static_cast<std::size_t>(b)];
        const int end = edges[static_cast<std::size_t>(b) + 1];
        if (!own.renderer) {
            own.renderer = buildRenderer(&record, modes);
            if (!own.renderer) {
                throw std::bad_alloc();
            }
            own.renderer->writer.setRows(first, end);
            own.claims.emplace(width, first, end);
        }
        own.claims->clearRows(first, end);
        for (int p = usedParts; p-- > 0;) {
            list[static_cast<std::size_t>(p)]->carryOut(static_cast<std::size_t>(b), *own.renderer, *own.claims);
        }
    };

    const int workers = std::min(threads, std::max(parts, bands));
    Meeting meeting(workers);
    // The threads started; the caller's thread notes the parts of those
    // that could not be.
    std::atomic<int> started{workers};
    bool more = plan();
    const auto work = [&](int worker) {
        for (;;) {
            // A part a thread, fixed: a thread that starts late holds up
            // its own part only, not one another thread would take twice.
            attempt([&] {
                for (int p = worker; p < parts && !failed; p += workers) {
                    notePart(p);
                }
                for (int missing = started; worker == 0 && missing < workers; ++missing) {
                    for (int p = missing; p < parts && !failed; p += workers) {
                        notePart(p);
                    }
                }
            });
            meeting.wait();
            if (worker == 0 && !failed && !fallBack) {
                attempt(check);
                nextBand = 0;
            }
            meeting.wait();
            if (failed || fallBack) {
                return;
            }
            attempt([&] {
                for (int b = nextBand++; b < bands && !failed; b = nextBand++) {
                    drawBand(b);
                }
            });
            // The same for every thread: a failure while drawing the bands
            // is seen at the next meeting.
            if (stretchStart >= count) {
                return;
            }
            meeting.wait();
            if (worker == 0) {
                attempt([&] {
                    last = std::move(list[static_cast<std::size_t>(usedParts) - 1]);
                    more = !failed && plan();
                });
            }
            meeting.wait();
            if (failed || !more) {
                return;
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(workers - 1));
    for (int worker = 1; worker < workers; ++worker) {
        try {
            helpers.emplace_back(work, worker);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there are share the work.
            started = worker;
            for (int missing = worker; missing < workers; ++missing) {
                meeting.leave();
            }
            break;
        }
    }
    attempt([&] { std::call_once(cut, cutBands); });
    work(0);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (fallBack) {
        // No memory for the notes: the list through one renderer, which
        // draws over what the stretches drew already the pixels they did.
        return drawWhole(param, modes, stitches, count, palette);
    }
    return 0;
}
