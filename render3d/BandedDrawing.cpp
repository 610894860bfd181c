#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/Draw3D.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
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

// The whole list through one renderer, with its own palette; with a band
// (rows first to end - 1), the renderer writes those rows only.
struct Band {
    int first, end;
};
int drawThrough(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                const ThreadPalette& palette, const Band* band)
{
    const std::unique_ptr<BufferDraw3D> renderer = buildRenderer(param, modes);
    if (!renderer) {
        return 1;
    }
    if (band != nullptr) {
        renderer->writer.setRows(band->first, band->end);
    }
    ThreadPalette threads = palette;
    return renderer->drawStitches(stitches, count, &threads, 0);
}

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

}  // namespace

int drawStitchesInBands(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                        const ThreadPalette& palette, int threads)
{
    const bool picture = param->buffer != nullptr && param->buffer->getPixels() != nullptr;
    const int height = picture ? param->buffer->getHeight() : 0;
    const int width = picture ? param->buffer->getWidth() : 0;
    if (threads <= 1 || !param->repeatableVariation || width <= 0 || height <= 1 || stitches == nullptr ||
        count <= 0) {
        return drawThrough(param, modes, stitches, count, palette, nullptr);
    }
    // The renderers read the record while they are built; the caller's
    // record may be gone once this returns, so a copy is shared.
    const _DRAW3DPARAM record = *param;
    // A band a thread: each runs the whole list through the interpreter and
    // the pipeline, which costs every band the same, so more bands than
    // threads would only add to it.
    const int bands = std::min(threads, height);
    const std::vector<int> edges = bandEdges(record, stitches, count, height, bands);
    std::vector<int> results(static_cast<std::size_t>(bands), 0);
    std::atomic<int> nextBand{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        for (int band = nextBand++; band < bands; band = nextBand++) {
            try {
                _DRAW3DPARAM own = record;
                const Band rows{edges[static_cast<std::size_t>(band)], edges[static_cast<std::size_t>(band) + 1]};
                results[static_cast<std::size_t>(band)] = drawThrough(&own, modes, stitches, count, palette, &rows);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(bands - 1));
    for (int helper = 1; helper < bands; ++helper) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones there are share the bands
        }
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return *std::max_element(results.begin(), results.end());
}
