#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/BandedDrawing.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/DeferredCoverage.h"
#include "render3d/Draw3D.h"
#include "render3d/StitchRecording.h"
#include "shading/TileClaims.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Bands of rows a thread draws, one after another.
constexpr int kBandsPerThread = 2;
// Parts of a stretch's steps a thread places, one after another.
constexpr int kPartsPerThread = 4;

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

// The steps of a stretch that reach each band: for every part of the steps
// placed on its own, a list per band, in drawing order.
using BandLists = std::vector<std::vector<std::vector<std::uint32_t>>>;

// The bands, those that most steps reach first: taken in turn in this
// order, the last bands taken are small ones, which the threads end nearly
// together on.
std::vector<std::size_t> largestFirst(const BandLists& lists)
{
    const std::size_t bands = lists.empty() ? 0 : lists.front().size();
    std::vector<std::size_t> steps(bands, 0);
    for (const std::vector<std::vector<std::uint32_t>>& part : lists) {
        for (std::size_t band = 0; band < bands; ++band) {
            steps[band] += part[band].size();
        }
    }
    std::vector<std::size_t> order(bands);
    for (std::size_t band = 0; band < bands; ++band) {
        order[band] = band;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return steps[a] > steps[b]; });
    return order;
}

// A thread's drawing of bands of the picture from recordings: a renderer of
// its own that writes the band's rows only. As a stitch list drawn back to
// front (render3d/DeferredCoverage.h), the steps that reach the band are
// carried out last first, each in the state the list's renderer draws it
// in, and a pixel is shaded only by the first step that reaches it; a
// segment whose pixels in the band are all taken is neither set up nor
// covered.
class BandDrawing {
public:
    explicit BandDrawing(std::unique_ptr<BufferDraw3D> renderer)
        : renderer_(std::move(renderer)), claims_(renderer_->width, renderer_->height)
    {
        renderer_->writer.setClaims(&claims_);
        start_ = renderer_->shading;
    }

    // The recording's colours as the renderer's thread colour takes them.
    void takeColors(const StitchRecording& recording)
    {
        colors_.clear();
        for (const unsigned long color : recording.colors) {
            renderer_->setColor(color);
            colors_.push_back({renderer_->shading.color, renderer_->shading.colorHLS});
        }
    }

    // Band `band`, rows first to end - 1, of a recording whose colours are taken.
    void draw(const StitchRecording& recording, const BandLists& lists, std::size_t band, int first, int end)
    {
        renderer_->writer.setRows(first, end);
        claims_.clearRows(first, end);
        for (std::size_t part = lists.size(); part-- > 0;) {
            const std::vector<std::uint32_t>& steps = lists[part][band];
            for (std::size_t i = steps.size(); i-- > 0;) {
                carryOut(recording, recording.steps[steps[i]], first, end);
            }
        }
    }

private:
    struct Color {
        _DRAWRGBAQUAD rgb;
        _DRAWHLSAQUAD hls;
    };

    void carryOut(const StitchRecording& recording, const RecordedStep& step, int first, int end)
    {
        switch (step.kind) {
        case RecordedStep::Kind::Segment:
            if (coveredAlready(claims_, coverageBox(start_.threadPixels, step.x0, step.y0, step.x1, step.y1),
                               renderer_->width, first, end)) {
                return;
            }
            setUp(recording, step);
            // A NaN length fails the inclusive test and covers nothing.
            if (renderer_->shading.segmentLength <= renderer_->maxStitchPixels) {
                renderer_->coverThickSegment(step.x0, step.y0, step.x1, step.y1);
            }
            return;
        case RecordedStep::Kind::Circle:
            shadeAfter(recording, step);
            renderer_->drawCircle(step.x0, step.y0, step.x1);
            return;
        case RecordedStep::Kind::ThinLine:
            shadeAfter(recording, step);
            renderer_->drawThinSegment(step.x0, step.y0, step.x1, step.y1);
            return;
        case RecordedStep::Kind::Stitch:
        case RecordedStep::Kind::Outside:
            return;
        }
    }

    void setColor(int color)
    {
        const Color& c = colors_[static_cast<std::size_t>(color)];
        renderer_->shading.color = c.rgb;
        renderer_->shading.colorHLS = c.hls;
    }

    // The state the segment's own set-up leaves, in its colour.
    void setUp(const StitchRecording& recording, const RecordedStep& segment)
    {
        ShadingState& shading = renderer_->shading;
        shading = start_;
        setColor(segment.color);
        setUpLine(shading, segment.x0, segment.y0, segment.x1, segment.y1);
        const std::size_t ring = static_cast<std::size_t>(segment.ring + 1 - BufferDraw3D::kRecentPoints);
        shading.endJoined = endJoinsRecent(shading, renderer_->view(), recording.pointX.data() + ring,
                                           recording.pointY.data() + ring, segment.endX, segment.endY);
        shading.segmentHLS = variedColor(shading.colorHLS, shading, renderer_->flatWhenThin, segment.value);
    }

    // The state of a circle or thin line: the set-up of the segment before
    // it (none yet: the renderer's first, in the thread colour), in its colour.
    void shadeAfter(const StitchRecording& recording, const RecordedStep& step)
    {
        const int segment = setUpBefore(recording, static_cast<std::size_t>(step.value + 1));
        if (segment < 0) {
            renderer_->shading = start_;
            setColor(step.color);
            renderer_->shading.segmentHLS = renderer_->shading.colorHLS;
            return;
        }
        setUp(recording, recording.steps[static_cast<std::size_t>(segment)]);
        setColor(step.color);
    }

    std::unique_ptr<BufferDraw3D> renderer_;
    TileClaims claims_;
    // The state before any segment is set up, with the thread, modes and mask colour.
    ShadingState start_;
    std::vector<Color> colors_;
};

// Where the bands start and end (bands + 1 rows), so that each holds about
// as many stitch points as the others: a thread's time follows the stitches
// that reach its rows more than the rows themselves. Where the bands part
// changes no pixel. Every band has a row at least.
std::vector<int> bandEdges(const _DRAW3DPARAM& param, VStitch** stitches, int count, int height, int bands)
{
    std::vector<double> weight(static_cast<std::size_t>(height), 1.0);
    const double scale = (param.yMax - param.yMin) != 0.0 ? height / (param.yMax - param.yMin) : 0.0;
    double total = height;
    for (int i = 0; i < count; ++i) {
        if (stitches[i] == nullptr) {
            continue;
        }
        const double y = (stitches[i]->yval() - param.yMin) * scale;
        if (y >= 0.0 && y < height) {
            weight[static_cast<std::size_t>(y)] += 1.0;
            total += 1.0;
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

// Runs work(thread) on `threads` threads at once, thread 0 the caller's;
// the work meets at the meeting, which counts only the threads there are.
template <typename Work>
void onThreads(int threads, Meeting& meeting, Work work)
{
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads));
    for (int thread = 1; thread < threads; ++thread) {
        try {
            helpers.emplace_back(work, thread);
        } catch (const std::system_error&) {
            meeting.leave();  // no thread to be had: the others share its work
        }
    }
    work(0);
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace

int drawStitchesInBands(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                        const ThreadPalette& palette, int threads)
{
    // On one thread nothing shares the recording: one renderer draws the
    // list straight through its notes, which costs about a third less.
    if (threads <= 1) {
        return drawWhole(param, modes, stitches, count, palette);
    }
    // A stretch takes about the memory the notes of one renderer would.
    const int width = param->buffer != nullptr ? param->buffer->getWidth() : 0;
    const int height = param->buffer != nullptr ? param->buffer->getHeight() : 0;
    const std::size_t stretch =
        coverageBudget(width, height) / (sizeof(RecordedStroke) + sizeof(RecordedStep) + 4 * sizeof(double));
    return drawInStretches(param, modes, stitches, count, palette, threads, stretch);
}

int drawInStretches(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                    const ThreadPalette& palette, int threads, std::size_t stretch)
{
    const bool picture = param->buffer != nullptr && param->buffer->getPixels() != nullptr;
    const int height = picture ? param->buffer->getHeight() : 0;
    const int width = picture ? param->buffer->getWidth() : 0;
    if (!param->repeatableVariation || width <= 0 || height <= 0 || stitches == nullptr || count <= 0) {
        return drawWhole(param, modes, stitches, count, palette);
    }
    // The renderers read the record while they are built; the caller's
    // record may be gone once this returns, so a copy is shared.
    _DRAW3DPARAM record = *param;
    std::unique_ptr<BufferDraw3D> settings = buildRenderer(&record, modes);
    if (!settings) {
        return 1;
    }
    const int workers = std::clamp(threads, 1, height);
    // More bands than threads, taken in turn, so that a band that costs more
    // than the others (or a thread the machine runs less) holds up little.
    const int bands = workers == 1 ? 1 : std::min(height, workers * kBandsPerThread);
    // Where the bands lie, found while the first stretch is interpreted
    // (or, with no thread for that, before it is placed).
    std::vector<int> edges;
    std::vector<std::size_t> bandOfRow;
    std::once_flag cut;
    const auto cutBands = [&] {
        edges = bandEdges(record, stitches, count, height, bands);
        bandOfRow.resize(static_cast<std::size_t>(height));
        for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
            std::fill(bandOfRow.begin() + edges[band], bandOfRow.begin() + edges[band + 1], band);
        }
    };
    // Each thread's renderer is built on the thread itself, while the first
    // stretch is recorded.
    std::vector<std::unique_ptr<BandDrawing>> drawings(static_cast<std::size_t>(workers));
    std::vector<int> results(static_cast<std::size_t>(workers), 0);
    // The steps are placed in parts, taken in turn as the bands are.
    const int parts = workers == 1 ? 1 : workers * kPartsPerThread;
    BandLists lists(static_cast<std::size_t>(parts),
                    std::vector<std::vector<std::uint32_t>>(static_cast<std::size_t>(bands)));
    // The list is interpreted once, a stretch at a time; the clip of its
    // segments is shared out, then the bands.
    const std::size_t capacity = std::max<std::size_t>(stretch, 1);
    StitchRecording recording;
    StrokeRecorder recorder(*settings, &palette, stitches, count, recording);
    bool recorded = false;
    std::atomic<int> nextPart{0};
    std::atomic<int> nextBand{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto attempt = [&](auto step) {
        try {
            step();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock);
            failure = std::current_exception();
        }
    };
    const auto place = [&](std::size_t part) {
        const std::size_t steps = recording.strokes.size();
        const std::size_t begin = steps * part / static_cast<std::size_t>(parts);
        const std::size_t end = steps * (part + 1) / static_cast<std::size_t>(parts);
        recorder.place(begin, end);
        std::vector<std::vector<std::uint32_t>>& reach = lists[part];
        for (std::vector<std::uint32_t>& list : reach) {
            list.clear();
        }
        for (std::size_t i = begin; i < end; ++i) {
            const RecordedStep& step = recording.steps[i];
            const bool drawn = step.kind == RecordedStep::Kind::Segment || step.kind == RecordedStep::Kind::Circle ||
                               step.kind == RecordedStep::Kind::ThinLine;
            if (!drawn || step.low > step.high || step.high < 0 || step.low >= height) {
                continue;
            }
            const std::size_t last = bandOfRow[static_cast<std::size_t>(std::min(step.high, height - 1))];
            for (std::size_t band = bandOfRow[static_cast<std::size_t>(std::max(step.low, 0))]; band <= last;
                 ++band) {
                reach[band].push_back(static_cast<std::uint32_t>(i));
            }
        }
    };
    Meeting meeting(workers);
    onThreads(workers, meeting, [&](int worker) {
        const std::size_t at = static_cast<std::size_t>(worker);
        if (worker == 1) {
            attempt([&] { std::call_once(cut, cutBands); });
        }
        if (worker != 0) {
            attempt([&] {
                std::unique_ptr<BufferDraw3D> renderer = buildRenderer(&record, modes);
                if (renderer) {
                    drawings[at] = std::make_unique<BandDrawing>(std::move(renderer));
                } else {
                    results[at] = 1;
                }
            });
        }
        for (;;) {
            if (worker == 0) {
                // Meanwhile the others wait: the stretch is interpreted here.
                // A stretch cut short by a failure is not drawn.
                recorded = false;
                attempt([&] {
                    recorded = !failure && recorder.recordNext(capacity);
                    nextPart = 0;
                    nextBand = 0;
                });
            }
            meeting.wait();
            if (!recorded) {
                return;
            }
            attempt([&] {
                std::call_once(cut, cutBands);
                for (int part = nextPart++; part < parts; part = nextPart++) {
                    place(static_cast<std::size_t>(part));
                }
            });
            meeting.wait();
            attempt([&] {
                if (!drawings[at] && results[at] == 0) {
                    std::unique_ptr<BufferDraw3D> renderer = buildRenderer(&record, modes);
                    if (!renderer) {
                        results[at] = 1;
                        return;
                    }
                    drawings[at] = std::make_unique<BandDrawing>(std::move(renderer));
                }
                if (!drawings[at] || bandOfRow.empty()) {
                    return;
                }
                drawings[at]->takeColors(recording);
                const std::vector<std::size_t> order = largestFirst(lists);
                for (int next = nextBand++; next < bands; next = nextBand++) {
                    const std::size_t b = order[static_cast<std::size_t>(next)];
                    drawings[at]->draw(recording, lists, b, edges[b], edges[b + 1]);
                }
            });
            meeting.wait();
        }
    });
    if (failure) {
        std::rethrow_exception(failure);
    }
    return *std::max_element(results.begin(), results.end());
}
