#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/Draw3D.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// One band's drawing: a renderer of its own, with its own palette, that
// writes rows first to end - 1 only.
int drawBand(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
             const ThreadPalette& palette, int first, int end)
{
    std::unique_ptr<BufferDraw3D> renderer(new (std::nothrow) BufferDraw3D(param));
    if (!renderer) {
        return 1;
    }
    renderer->writer.setRows(first, end);
    if (modes.setMaskColor) {
        renderer->setMaskColor(modes.maskColor);
    }
    if (modes.setGhostColor) {
        renderer->setGhostColor(modes.ghostColor);
    }
    renderer->setMaskMode(modes.maskMode);
    renderer->setGhostMode(modes.ghostMode);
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
    const int height = param->buffer != nullptr ? param->buffer->getHeight() : 0;
    const int bands = param->repeatableVariation ? std::clamp(threads, 1, std::max(height, 1)) : 1;
    if (bands == 1) {
        return drawBand(param, modes, stitches, count, palette, 0, height);
    }
    // Each band's renderer reads the record while it is built; the caller's
    // record may be gone once this returns, so a copy is shared.
    _DRAW3DPARAM record = *param;
    const std::vector<int> edges = bandEdges(record, stitches, count, height, bands);
    std::vector<int> results(static_cast<std::size_t>(bands), 0);
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&](int band) {
        try {
            const std::size_t at = static_cast<std::size_t>(band);
            results[at] = drawBand(&record, modes, stitches, count, palette, edges[at], edges[at + 1]);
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
    return *std::max_element(results.begin(), results.end());
}
