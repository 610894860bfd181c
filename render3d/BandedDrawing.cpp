#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/DeferredCoverage.h"
#include "render3d/Draw3D.h"
#include "render3d/StitchRecording.h"
#include "shading/TileClaims.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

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

// One band of the picture drawing recordings: a renderer of its own that
// writes rows first to end - 1 only. As a stitch list drawn back to front
// (render3d/DeferredCoverage.h), the steps are carried out last first, each
// in the state the list's renderer draws it in, and a pixel is shaded only
// by the first step that reaches it; a segment whose pixels in the band are
// all taken is neither set up nor covered.
class BandDrawing {
public:
    BandDrawing(std::unique_ptr<BufferDraw3D> renderer, int first, int end)
        : renderer_(std::move(renderer)), claims_(renderer_->width, renderer_->height), first_(first), end_(end)
    {
        renderer_->writer.setRows(first, end);
        renderer_->writer.setClaims(&claims_);
        start_ = renderer_->shading;
    }

    const BufferDraw3D& renderer() const { return *renderer_; }

    void draw(const StitchRecording& recording)
    {
        colors_.clear();
        for (const unsigned long color : recording.colors) {
            renderer_->setColor(color);
            colors_.push_back({renderer_->shading.color, renderer_->shading.colorHLS});
        }
        claims_.clear();
        const std::vector<RecordedStep>& steps = recording.steps;
        for (std::size_t i = steps.size(); i-- > 0;) {
            const RecordedStep& step = steps[i];
            if (step.low > step.high || step.high < first_ || step.low >= end_) {
                continue;
            }
            switch (step.kind) {
            case RecordedStep::Kind::Segment:
                if (coveredAlready(claims_, coverageBox(start_.threadPixels, step.x0, step.y0, step.x1, step.y1),
                                   renderer_->width, first_, end_)) {
                    break;
                }
                setUp(recording, step);
                // A NaN length fails the inclusive test and covers nothing.
                if (renderer_->shading.segmentLength <= renderer_->maxStitchPixels) {
                    renderer_->coverThickSegment(step.x0, step.y0, step.x1, step.y1);
                }
                break;
            case RecordedStep::Kind::Circle:
                shadeAfter(recording, step);
                renderer_->drawCircle(step.x0, step.y0, step.x1);
                break;
            case RecordedStep::Kind::ThinLine:
                shadeAfter(recording, step);
                renderer_->drawThinSegment(step.x0, step.y0, step.x1, step.y1);
                break;
            case RecordedStep::Kind::Stitch:
            case RecordedStep::Kind::Outside:
                break;
            }
        }
    }

private:
    struct Color {
        _DRAWRGBAQUAD rgb;
        _DRAWHLSAQUAD hls;
    };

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
        if (step.value < 0) {
            renderer_->shading = start_;
            setColor(step.color);
            renderer_->shading.segmentHLS = renderer_->shading.colorHLS;
            return;
        }
        setUp(recording, recording.steps[static_cast<std::size_t>(step.value)]);
        setColor(step.color);
    }

    std::unique_ptr<BufferDraw3D> renderer_;
    TileClaims claims_;
    int first_;
    int end_;
    // The state before any segment is set up, with the thread, modes and mask colour.
    ShadingState start_;
    // The recording's colours as the renderer's thread colour takes them.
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

// Runs draw(band) for every band at once, band 0 on the caller's thread.
template <typename Draw>
void onEveryBand(int bands, Draw draw)
{
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&](int band) {
        try {
            draw(band);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock);
            failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    std::vector<int> leftOver;
    helpers.reserve(static_cast<std::size_t>(bands));
    leftOver.reserve(static_cast<std::size_t>(bands));
    for (int band = 1; band < bands; ++band) {
        try {
            helpers.emplace_back(run, band);
        } catch (const std::system_error&) {
            leftOver.push_back(band);  // no thread to be had: drawn here
        }
    }
    run(0);
    for (const int band : leftOver) {
        run(band);
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace

int drawStitchesInBands(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                        const ThreadPalette& palette, int threads)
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
    const int bands = std::clamp(threads, 1, height);
    const std::vector<int> edges = bandEdges(record, stitches, count, height, bands);
    // Each band's renderer is built on the band's own thread.
    std::vector<std::unique_ptr<BandDrawing>> drawings(static_cast<std::size_t>(bands));
    std::vector<int> results(static_cast<std::size_t>(bands), 0);
    const auto drawBand = [&](int band, const StitchRecording& recording) {
        const std::size_t at = static_cast<std::size_t>(band);
        if (!drawings[at] && results[at] == 0) {
            std::unique_ptr<BufferDraw3D> renderer = buildRenderer(&record, modes);
            if (!renderer) {
                results[at] = 1;
                return;
            }
            drawings[at] = std::make_unique<BandDrawing>(std::move(renderer), edges[at], edges[at + 1]);
        }
        if (drawings[at]) {
            drawings[at]->draw(recording);
        }
    };
    // The list is interpreted once, a stretch at a time that takes about the
    // memory the notes of one renderer would (a step and two points each);
    // the clip of its segments is shared out, and every band draws it.
    const std::size_t capacity =
        std::max<std::size_t>(coverageBudget(width, height) / (sizeof(RecordedStep) + 4 * sizeof(double)), 1);
    StitchRecording recording;
    StitchRecorder recorder(*settings, &palette, stitches, count, recording);
    while (recorder.recordNext(capacity)) {
        const std::size_t steps = recording.steps.size();
        onEveryBand(bands, [&](int band) {
            const std::size_t part = static_cast<std::size_t>(band);
            const std::size_t parts = static_cast<std::size_t>(bands);
            recorder.place(steps * part / parts, steps * (part + 1) / parts);
        });
        recorder.linkSetUps();
        onEveryBand(bands, [&](int band) { drawBand(band, recording); });
    }
    return *std::max_element(results.begin(), results.end());
}
