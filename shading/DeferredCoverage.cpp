#include "shading/DeferredCoverage.h"

#include "render3d/BufferDraw3D.h"

#include <algorithm>
#include <cmath>
#include <new>

ShadingState ShadingState::of(const BufferDraw3D& r)
{
    ShadingState s;
    s.threadPixels = r.threadPixels;
    s.endReach = r.endReach;
    s.halfReach = r.halfReach;
    s.alongA = r.alongA;
    s.alongB = r.alongB;
    s.alongC = r.alongC;
    s.acrossA = r.acrossA;
    s.acrossB = r.acrossB;
    s.acrossC = r.acrossC;
    s.segmentLength = r.segmentLength;
    s.flat = r.flat;
    s.pointSegment = r.pointSegment;
    s.endJoined = r.endJoined;
    s.maskMode = r.maskMode;
    s.ghostMode = r.ghostMode;
    s.segmentHLS = r.segmentHLS;
    s.colorHLS = r.colorHLS;
    s.color = r.color;
    s.maskColor = r.maskColor;
    return s;
}

void ShadingState::restore(BufferDraw3D& r) const
{
    r.threadPixels = threadPixels;
    r.endReach = endReach;
    r.halfReach = halfReach;
    r.alongA = alongA;
    r.alongB = alongB;
    r.alongC = alongC;
    r.acrossA = acrossA;
    r.acrossB = acrossB;
    r.acrossC = acrossC;
    r.segmentLength = segmentLength;
    r.flat = flat;
    r.pointSegment = pointSegment;
    r.endJoined = endJoined;
    r.maskMode = maskMode;
    r.ghostMode = ghostMode;
    r.segmentHLS = segmentHLS;
    r.colorHLS = colorHLS;
    r.color = color;
    r.maskColor = maskColor;
}

namespace {

bool sameQuad(_DRAWRGBAQUAD a, _DRAWRGBAQUAD b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

bool sameQuad(_DRAWHLSAQUAD a, _DRAWHLSAQUAD b)
{
    return a.hue == b.hue && a.lightness == b.lightness && a.saturation == b.saturation && a.alpha == b.alpha;
}

// The memory the notes may take: half the picture, at least 2 MB and at
// most 64 MB (beyond that, carrying the notes out more often costs little).
constexpr std::size_t kLeastBudget = std::size_t{2} << 20;
constexpr std::size_t kMostBudget = std::size_t{64} << 20;

}  // namespace

bool ShadingState::sameAs(const ShadingState& o) const
{
    return threadPixels == o.threadPixels && endReach == o.endReach && halfReach == o.halfReach &&
           alongA == o.alongA && alongB == o.alongB && alongC == o.alongC && acrossA == o.acrossA &&
           acrossB == o.acrossB && acrossC == o.acrossC && segmentLength == o.segmentLength && flat == o.flat &&
           pointSegment == o.pointSegment && endJoined == o.endJoined && maskMode == o.maskMode &&
           ghostMode == o.ghostMode && sameQuad(segmentHLS, o.segmentHLS) && sameQuad(colorHLS, o.colorHLS) &&
           sameQuad(color, o.color) && sameQuad(maskColor, o.maskColor);
}

DeferredCoverage::DeferredCoverage(BufferDraw3D& renderer, std::size_t budget)
    : renderer_(renderer), tilesAcross_((static_cast<std::size_t>(std::max(renderer.width, 0)) + 7) / 8)
{
    const std::size_t tilesDown = (static_cast<std::size_t>(std::max(renderer.height, 0)) + 7) / 8;
    const std::size_t pixels =
        static_cast<std::size_t>(std::max(renderer.width, 0)) * static_cast<std::size_t>(std::max(renderer.height, 0));
    if (pixels == 0 || renderer.pixels == nullptr || renderer.deferredCoverage != nullptr) {
        return;
    }
    if (budget == 0) {
        budget = std::clamp(pixels * sizeof(_DRAWRGBAQUAD) / 2, kLeastBudget, kMostBudget);
    }
    const std::size_t capacity = std::max<std::size_t>(budget / (sizeof(Note) + sizeof(ShadingState)), 1);
    try {
        notes_.reserve(capacity);
        states_.reserve(capacity);
        claimed_.resize(tilesAcross_ * tilesDown);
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

bool DeferredCoverage::defer(Kind kind, double a, double b, double c, double d)
{
    if (notes_.size() == capacity_) {
        carryOut();
    }
    const ShadingState state = ShadingState::of(renderer_);
    if (states_.empty() || !state.sameAs(states_.back())) {
        states_.push_back(state);
    }
    notes_.push_back({a, b, c, d, static_cast<std::uint32_t>(states_.size() - 1), kind});
    return true;
}

// Every pixel a thick segment covers lies within its end points' box grown by
// the reach (with r half the thread width). Along the segment's main
// direction (x when |dx| >= |dy|, as the rasterizer has it) the lines written
// run from k = ceil(r) + 1 lines before the first band line to k after the
// last: within r + 2 of the end points. Across it, every value stored for a
// line is a floor or a ceil of: an end point's minor coordinate plus or minus
// at most r (the end discs and arcs, and the flat cuts, whose reach (1 / m) u
// is r aM / L); a band edge, half a line's cut w = r L / aM <= r sqrt 2 from
// the centre line, which on a band line lies between the end points, with the
// walk's step of one pixel; or those edges continued beyond the ends by
// m t < m u <= r: within (1 + sqrt 2) r + 1 of the box. Rows, columns and
// dots stay within r.
DeferredCoverage::Reach DeferredCoverage::reach(double threadPixels, double x0, double y0, double x1, double y1)
{
    const double r = threadPixels * 0.5;
    const double along = r + 2.0;
    const double across = 2.5 * r + 1.0;
    return std::fabs(x1 - x0) >= std::fabs(y1 - y0) ? Reach{along, across} : Reach{across, along};
}

// When every pixel of the grown box is taken, nothing the segment would draw
// stays visible. Boxes too large to be worth checking count as not hidden.
bool DeferredCoverage::hidden(const Note& note, double threadPixels) const
{
    const Reach grown = reach(threadPixels, note.a, note.b, note.c, note.d);
    const double left = std::min(note.a, note.c) - grown.x;
    const double right = std::max(note.a, note.c) + grown.x;
    const double low = std::min(note.b, note.d) - grown.y;
    const double high = std::max(note.b, note.d) + grown.y;
    constexpr double kLargestBox = 256.0;
    if (!(right - left <= kLargestBox && high - low <= kLargestBox)) {
        return false;
    }
    // Clamped to the buffer before they become ints: a small box may still lie
    // far beyond the range of int.
    const double x0 = std::max(std::floor(left), 0.0);
    const double x1 = std::min(std::ceil(right), renderer_.width - 1.0);
    const double y0 = std::max(std::floor(low), 0.0);
    const double y1 = std::min(std::ceil(high), renderer_.height - 1.0);
    return x0 > x1 || y0 > y1 ||
           allClaimed(static_cast<int>(x0), static_cast<int>(x1), static_cast<int>(y0), static_cast<int>(y1));
}

bool DeferredCoverage::allClaimed(int x0, int x1, int y0, int y1) const
{
    for (int row = y0 >> 3; row <= y1 >> 3; ++row) {
        const int from = std::max(y0, row * 8) & 7;
        const int to = std::min(y1, row * 8 + 7) & 7;
        const std::uint64_t rows = (~std::uint64_t{0} >> (56 - to * 8)) & (~std::uint64_t{0} << (from * 8));
        const std::uint64_t* tiles = claimed_.data() + static_cast<std::size_t>(row) * tilesAcross_;
        for (int tile = x0 >> 3; tile <= x1 >> 3; ++tile) {
            const int left = std::max(x0, tile * 8) & 7;
            const int right = std::min(x1, tile * 8 + 7) & 7;
            const std::uint64_t columns =
                ((std::uint64_t{0xFF} >> (7 - right)) & (std::uint64_t{0xFF} << left) & 0xFF) * 0x0101010101010101;
            const std::uint64_t wanted = rows & columns;
            if ((tiles[tile] & wanted) != wanted) {
                return false;
            }
        }
    }
    return true;
}

void DeferredCoverage::carryOut()
{
    if (notes_.empty()) {
        return;
    }
    const ShadingState now = ShadingState::of(renderer_);
    std::fill(claimed_.begin(), claimed_.end(), 0);
    carryingOut_ = true;
    std::size_t restored = states_.size();
    try {
        for (auto note = notes_.rbegin(); note != notes_.rend(); ++note) {
            if (note->state != restored) {
                states_[note->state].restore(renderer_);
                restored = note->state;
            }
            switch (note->kind) {
            case Kind::Segment:
                if (!hidden(*note, states_[note->state].threadPixels)) {
                    renderer_.drawThickSegment(note->a, note->b, note->c, note->d);
                }
                break;
            case Kind::Row:
                renderer_.fillRow(static_cast<int>(note->a), static_cast<int>(note->b), static_cast<int>(note->c));
                break;
            case Kind::Column:
                renderer_.fillColumn(static_cast<int>(note->a), static_cast<int>(note->b), static_cast<int>(note->c));
                break;
            case Kind::Point:
                renderer_.plotPixel(note->a, note->b);
                break;
            }
        }
    } catch (...) {
        carryingOut_ = false;
        now.restore(renderer_);
        notes_.clear();
        states_.clear();
        throw;
    }
    carryingOut_ = false;
    now.restore(renderer_);
    notes_.clear();
    states_.clear();
}

int BufferDraw3D::drawStitches(VStitch** stitches, int count, ThreadPalette* palette, int unused)
{
    DeferredCoverage deferred(*this);
    const int result = StitchDraw3D::drawStitches(stitches, count, palette, unused);
    deferred.finish();
    return result;
}
