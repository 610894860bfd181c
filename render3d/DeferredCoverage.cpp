#include "render3d/DeferredCoverage.h"

#include "raster/ThickThread.h"
#include "render3d/BufferDraw3D.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

namespace {

constexpr std::size_t kLeastBudget = std::size_t{2} << 20;
constexpr std::size_t kMostBudget = std::size_t{64} << 20;

}  // namespace

std::size_t coverageBudget(int width, int height)
{
    const std::size_t pixels =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    return std::clamp(pixels * sizeof(_DRAWRGBAQUAD) / 2, kLeastBudget, kMostBudget);
}

DeferredCoverage::DeferredCoverage(BufferDraw3D& renderer, std::size_t budget)
    : renderer_(renderer), claims_(0, 0)
{
    const std::size_t pixels =
        static_cast<std::size_t>(std::max(renderer.width, 0)) * static_cast<std::size_t>(std::max(renderer.height, 0));
    if (pixels == 0 || renderer.pixels == nullptr || renderer.deferredCoverage != nullptr) {
        return;
    }
    if (budget == 0) {
        budget = coverageBudget(renderer.width, renderer.height);
    }
    const std::size_t capacity = std::max<std::size_t>(budget / (sizeof(Note) + sizeof(ShadingState)), 1);
    try {
        notes_.reserve(capacity);
        states_.reserve(capacity);
        claims_ = TileClaims(renderer.width, renderer.height);
    } catch (const std::bad_alloc&) {
        return;
    }
    capacity_ = capacity;
    renderer_.deferredCoverage = this;
}

DeferredCoverage::~DeferredCoverage()
{
    if (capacity_ == 0) {
        return;
    }
    try {
        carryOut();
    } catch (const std::bad_alloc&) {
        // Unwinding from an earlier failure: what was noted last stays undrawn.
    }
    renderer_.deferredCoverage = nullptr;
}

void DeferredCoverage::finish()
{
    if (capacity_ != 0) {
        carryOut();
    }
}

void DeferredCoverage::rows(int first, int step, const int* lows, const int* highs, int count)
{
    for (int j = 0; j < count; ++j) {
        row(lows[j], highs[j], first + j * step);
    }
}

void DeferredCoverage::columns(int first, int step, const int* lows, const int* highs, int count)
{
    for (int j = 0; j < count; ++j) {
        column(first + j * step, lows[j], highs[j]);
    }
}

// Whether a covering cannot write any row the writer draws, so that it
// need not be noted: the rows of a row, column or point, or the rows the
// thick segment's grown box reaches (as in hidden).
bool DeferredCoverage::outsideRows(Kind kind, double a, double b, double c, double d) const
{
    const int first = renderer_.writer.firstRow();
    const int end = renderer_.writer.endRow();
    switch (kind) {
    case Kind::Segment: {
        const CoverageBox box = coverageBox(renderer_.shading.threadPixels, a, b, c, d);
        const double y0 = std::max(std::floor(box.low), static_cast<double>(first));
        const double y1 = std::min(std::ceil(box.high), end - 1.0);
        return y0 > y1;
    }
    case Kind::Row:
        return c < first || c >= end;
    case Kind::Column:
        return c < first || b >= end;
    case Kind::Point:
        return b < first || b >= end;
    }
    return false;
}

void DeferredCoverage::note(Kind kind, double a, double b, double c, double d)
{
    if (outsideRows(kind, a, b, c, d)) {
        return;
    }
    renderer_.makeHeldSetUp();
    if (notes_.size() == capacity_) {
        carryOut();
    }
    if (states_.empty() || renderer_.shading != states_.back()) {
        states_.push_back(renderer_.shading);
    }
    notes_.push_back({a, b, c, d, static_cast<std::uint32_t>(states_.size() - 1), kind});
}

CoverageBox coverageBox(double threadPixels, double x0, double y0, double x1, double y1)
{
    const raster::ThickThread::Reach grown = raster::ThickThread::reach(threadPixels, x0, y0, x1, y1);
    return {std::min(x0, x1) - grown.x, std::max(x0, x1) + grown.x, std::min(y0, y1) - grown.y,
            std::max(y0, y1) + grown.y};
}

bool coveredAlready(const TileClaims& claims, const CoverageBox& box, int width, int first, int end)
{
    constexpr double kLargestBox = 256.0;
    if (!(box.right - box.left <= kLargestBox && box.high - box.low <= kLargestBox)) {
        return false;
    }
    // Clamped to the rows drawn before they become ints: a small box may
    // still lie far beyond the range of int.
    const double x0 = std::max(std::floor(box.left), 0.0);
    const double x1 = std::min(std::ceil(box.right), width - 1.0);
    const double y0 = std::max(std::floor(box.low), static_cast<double>(first));
    const double y1 = std::min(std::ceil(box.high), end - 1.0);
    return x0 > x1 || y0 > y1 ||
           claims.allClaimed(static_cast<int>(x0), static_cast<int>(x1), static_cast<int>(y0), static_cast<int>(y1));
}

bool DeferredCoverage::hidden(const Note& note, double threadPixels) const
{
    return coveredAlready(claims_, coverageBox(threadPixels, note.a, note.b, note.c, note.d), renderer_.width,
                          renderer_.writer.firstRow(), renderer_.writer.endRow());
}

// The notes are carried out with the renderer's own coverings and its pixel
// writer, which leaves alone the pixels already claimed; meanwhile the
// renderer notes nothing.
void DeferredCoverage::carryOut()
{
    if (notes_.empty()) {
        return;
    }
    const ShadingState now = renderer_.shading;
    claims_.clear();
    PixelWriter& writer = renderer_.writer;
    renderer_.deferredCoverage = nullptr;
    writer.setClaims(&claims_);
    const auto done = [&] {
        writer.setClaims(nullptr);
        renderer_.deferredCoverage = this;
        renderer_.shading = now;
        notes_.clear();
        states_.clear();
    };
    try {
        // A run of points in one state (a circle's) shares one queue.
        std::optional<PixelWriter::HeldQueue> pointQueue;
        std::size_t restored = states_.size();
        for (auto note = notes_.rbegin(); note != notes_.rend(); ++note) {
            if (note->state != restored || note->kind != Kind::Point) {
                pointQueue.reset();
            }
            if (note->state != restored) {
                renderer_.shading = states_[note->state];
                restored = note->state;
            }
            const auto whole = [](double v) { return static_cast<int>(v); };
            switch (note->kind) {
            case Kind::Segment:
                if (!hidden(*note, states_[note->state].threadPixels)) {
                    renderer_.coverThickSegment(note->a, note->b, note->c, note->d);
                }
                break;
            case Kind::Row:
                writer.row(whole(note->a), whole(note->b), whole(note->c));
                break;
            case Kind::Column:
                writer.column(whole(note->a), whole(note->b), whole(note->c));
                break;
            case Kind::Point:
                if (!pointQueue) {
                    pointQueue.emplace(writer);
                }
                writer.point(whole(note->a), whole(note->b));
                break;
            }
        }
    } catch (...) {
        done();
        throw;
    }
    done();
}

int BufferDraw3D::drawStitches(VStitch** stitches, int count, ThreadPalette* palette, int unused)
{
    DeferredCoverage deferred(*this);
    const int result = StitchDraw3D::drawStitches(stitches, count, palette, unused);
    makeHeldSetUp();
    deferred.finish();
    return result;
}
