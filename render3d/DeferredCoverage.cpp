#include "render3d/DeferredCoverage.h"

#include "raster/LineWalk.h"
#include "raster/ThickThread.h"
#include "shading/SegmentSetup.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

namespace {

constexpr std::size_t kLeastBudget = std::size_t{2} << 20;
constexpr std::size_t kMostBudget = std::size_t{64} << 20;
// Most notes share their state with the note before (all the segments of
// one thread, a circle's points, a shaped sequin's edges): room for a state
// every 32 notes (a design of sequin runs takes one every 36 or so); when
// they run out sooner, the notes are carried out sooner.
constexpr std::size_t kNotesPerState = 32;

}  // namespace

std::size_t coverageBudget(int width, int height)
{
    const std::size_t pixels =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    return std::clamp(pixels * sizeof(_DRAWRGBAQUAD) / 2, kLeastBudget, kMostBudget);
}

DeferredCoverage::DeferredCoverage(DirectCoverage& direct, std::size_t budget, WhenFull whenFull)
    : direct_(direct), whenFull_(whenFull), claims_(0, 0)
{
    allot(budget);
}

void DeferredCoverage::restart(std::size_t budget)
{
    discard();
    capacity_ = 0;
    stateCapacity_ = 0;
    allot(budget);
}

void DeferredCoverage::allot(std::size_t budget)
{
    if (!direct_.drawable()) {
        return;
    }
    if (budget == 0) {
        budget = coverageBudget(direct_.width, direct_.height);
    }
    const std::size_t capacity =
        std::max<std::size_t>(budget / (sizeof(Note) + sizeof(ShadingState) / kNotesPerState), 1);
    const std::size_t stateCapacity = std::max<std::size_t>(capacity / kNotesPerState, 1);
    // Memory kept from a larger picture is let go rather than held idle.
    if (notes_.capacity() > 2 * capacity) {
        std::vector<Note>().swap(notes_);
    }
    if (states_.capacity() > 2 * stateCapacity) {
        std::vector<ShadingState>().swap(states_);
    }
    try {
        notes_.reserve(capacity);
        states_.reserve(stateCapacity);
        if (whenFull_ == WhenFull::CarryOut) {
            claims_.cover(direct_.width, 0, direct_.height);
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    capacity_ = capacity;
    stateCapacity_ = stateCapacity;
}

DeferredCoverage::~DeferredCoverage()
{
    if (capacity_ == 0 || whenFull_ == WhenFull::Keep) {
        return;
    }
    try {
        carryOutAndForget();
    } catch (const std::bad_alloc&) {
        // Unwinding from an earlier failure: what was noted last stays undrawn.
    }
}

void DeferredCoverage::finish()
{
    if (capacity_ != 0) {
        carryOutAndForget();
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

// A row, column or point that cannot write any row the writer draws need
// not be noted.
bool DeferredCoverage::outsideRows(Kind kind, double b, double c) const
{
    const int first = direct_.writer.firstRow();
    const int end = direct_.writer.endRow();
    switch (kind) {
    case Kind::Row:
        return c < first || c >= end;
    case Kind::Column:
        return c < first || b >= end;
    case Kind::Point:
        return b < first || b >= end;
    case Kind::Segment:
        break;
    }
    return false;
}

void DeferredCoverage::note(Kind kind, double a, double b, double c, double d)
{
    if (kind != Kind::Segment && outsideRows(kind, b, c)) {
        return;
    }
    const ShadingState& now = direct_.shading;
    const bool newState = states_.empty() || (kind == Kind::Segment ? !sameThread(now, states_.back())
                                                                     : now != states_.back());
    if (whenFull_ == WhenFull::CarryOut &&
        (notes_.size() == capacity_ || (newState && states_.size() == stateCapacity_))) {
        carryOutAndForget();
    }
    if (states_.empty() || newState) {
        states_.push_back(now);
    }
    notes_.push_back(
        {a, b, c, d, static_cast<std::uint32_t>(states_.size() - 1), kind, now.endJoined, now.segmentHLS.lightness, now.variation});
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
    // Columns floor(left) to ceil(right) and rows floor(low) to ceil(high),
    // clamped to the picture's columns and rows first to end - 1 (a row at
    // least): none are left when the box lies beyond them.
    if (box.left >= width || box.right <= -1.0 || box.low >= end || box.high <= first - 1.0) {
        return true;
    }
    // Otherwise the small box reaches the picture, and its bounds are ints.
    return claims.allClaimed(std::max(raster::floorIndex(box.left), 0), std::min(raster::ceilIndex(box.right), width - 1),
                             std::max(raster::floorIndex(box.low), first), std::min(raster::ceilIndex(box.high), end - 1));
}

void DeferredCoverage::discard()
{
    notes_.clear();
    states_.clear();
}

void DeferredCoverage::carryOutInto(DirectCoverage& target, TileClaims& claims,
                                    const std::vector<std::uint32_t>* only) const
{
    PixelWriter& writer = target.writer;
    writer.setClaims(&claims);
    try {
        carryOutNotes(target, claims, only);
    } catch (...) {
        writer.setClaims(nullptr);
        throw;
    }
    writer.setClaims(nullptr);
}

// The notes are carried out through the direct coverage they were made for,
// whose writer leaves alone the pixels already claimed; then its state is
// the one the renderer draws on in.
void DeferredCoverage::carryOutAndForget()
{
    if (notes_.empty()) {
        return;
    }
    const ShadingState now = direct_.shading;
    claims_.clear();
    const auto done = [&] {
        direct_.shading = now;
        discard();
    };
    try {
        carryOutInto(direct_, claims_);
    } catch (...) {
        done();
        throw;
    }
    done();
}

bool DeferredCoverage::rowsOf(const Note& note, int rows, int& low, int& high) const
{
    const double last = static_cast<double>(rows) - 1.0;
    double from = note.b;
    double to = note.b;
    if (note.kind == Kind::Segment) {
        const CoverageBox box = coverageBox(states_[note.state].threadPixels, note.a, note.b, note.c, note.d);
        from = std::floor(box.low);
        to = std::ceil(box.high);
        // Rows not a number may be any row.
        if (std::isnan(from) || std::isnan(to)) {
            from = 0.0;
            to = last;
        }
    } else if (note.kind == Kind::Row) {
        from = to = note.c;
    } else if (note.kind == Kind::Column) {
        to = note.c;
    }
    if (to < 0.0 || from > last || from > to) {
        return false;
    }
    low = static_cast<int>(std::max(from, 0.0));
    high = static_cast<int>(std::min(to, last));
    return true;
}

void DeferredCoverage::listByBand(const std::vector<std::uint32_t>& bandOfRow,
                                  std::vector<std::vector<std::uint32_t>>& lists) const
{
    // Room for a band's share and a quarter more (for the notes that reach
    // two bands), so that the lists seldom grow; lists kept from a drawing
    // before keep what they grew to.
    const std::size_t share = notes_.size() / std::max<std::size_t>(lists.size(), 1);
    for (std::vector<std::uint32_t>& list : lists) {
        list.clear();
        list.reserve(share + share / 4 + 16);
    }
    const int rows = static_cast<int>(bandOfRow.size());
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        int low = 0;
        int high = 0;
        if (!rowsOf(notes_[i], rows, low, high)) {
            continue;
        }
        const std::uint32_t last = bandOfRow[static_cast<std::size_t>(high)];
        for (std::uint32_t band = bandOfRow[static_cast<std::size_t>(low)]; band <= last; ++band) {
            lists[band].push_back(static_cast<std::uint32_t>(i));
        }
    }
}

void DeferredCoverage::carryOutNotes(DirectCoverage& target, const TileClaims& claims,
                                     const std::vector<std::uint32_t>* only) const
{
    PixelWriter& writer = target.writer;
    // Whether everything the noted thick segment could cover is taken already.
    const auto hidden = [&](const Note& note, double threadPixels) {
        return coveredAlready(claims, coverageBox(threadPixels, note.a, note.b, note.c, note.d), target.width,
                              writer.firstRow(), writer.endRow());
    };
    // A run of points in one state (a circle's) shares one queue.
    std::optional<PixelWriter::HeldQueue> pointQueue;
    // The state the renderer shades in, whole or (after a segment's
    // set-up was made again over it) its thread only.
    std::size_t restored = states_.size();
    bool threadOnly = false;
    const auto restore = [&](std::uint32_t state) {
        target.shading = states_[state];
        restored = state;
        threadOnly = false;
    };
    const std::size_t count = only != nullptr ? only->size() : notes_.size();
    for (std::size_t i = count; i-- > 0;) {
        const Note* note = &notes_[only != nullptr ? (*only)[i] : i];
        if (note->state != restored || note->kind != Kind::Point) {
            pointQueue.reset();
        }
        if (note->kind == Kind::Segment) {
            if (!hidden(*note, states_[note->state].threadPixels)) {
                if (note->state != restored) {
                    restore(note->state);
                }
                ShadingState& shading = target.shading;
                setUpLine(shading, note->a, note->b, note->c, note->d);
                shading.endJoined = note->endJoined;
                shading.segmentHLS = shading.colorHLS;
                shading.segmentHLS.lightness = note->lightness;
                shading.variation = note->variation;
                threadOnly = true;
                target.thickSegment(note->a, note->b, note->c, note->d);
            }
            continue;
        }
        if (note->state != restored || threadOnly) {
            restore(note->state);
        }
        const auto whole = [](double v) { return static_cast<int>(v); };
        if (note->kind == Kind::Row) {
            writer.row(whole(note->a), whole(note->b), whole(note->c));
        } else if (note->kind == Kind::Column) {
            writer.column(whole(note->a), whole(note->b), whole(note->c));
        } else {
            if (!pointQueue) {
                pointQueue.emplace(writer);
            }
            writer.point(whole(note->a), whole(note->b));
        }
    }
}
