#pragma once

#include "platform/ThreadPalette.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/DeferredCoverage.h"
#include "render3d/Draw3D.h"
#include "render3d/Draw3DCallback.h"
#include "render3d/DrawingThreads.h"
#include "shading/TileClaims.h"
#include "stitchstate/StitchDrawState.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace draw3d {

// The pieces of drawStitchesInBands (render3d/Draw3D.h): the bands of rows
// the picture is cut into, the parts the stitch list is cut into with the
// state each starts from, and the threads that note the parts and draw the
// bands.

// A renderer built from the record and set as the modes say; null when its
// own memory cannot be had.
std::unique_ptr<BufferDraw3D> buildRenderer(_DRAW3DPARAM* param, const Draw3DModes& modes);
// The same in a place of its own, over whatever renderer was there.
void buildRendererIn(std::optional<BufferDraw3D>& place, _DRAW3DPARAM* param, const Draw3DModes& modes);

// Where the bands of rows lie, so that each weighs about as much as the
// others: a band's time follows the stitch points in it (every few are
// counted), for the notes that reach it, and its rows, for the thread left
// showing there, about equally: a row weighs as many points as a row holds
// on average. Where the bands part changes no pixel. Every band has a row
// at least.
class BandPlan {
public:
    // At most `bands` bands (and no more than the rows) of a picture
    // `height` rows high in the record's view.
    BandPlan(const _DRAW3DPARAM& param, VStitch** stitches, int count, int height, int bands);
    BandPlan() = default;
    // The same in the memory held already.
    void make(const _DRAW3DPARAM& param, VStitch** stitches, int count, int height, int bands);

    int bands() const { return static_cast<int>(edges_.size()) - 1; }
    int firstRow(int band) const { return edges_[static_cast<std::size_t>(band)]; }
    int endRow(int band) const { return edges_[static_cast<std::size_t>(band) + 1]; }
    // The band of each row of the picture.
    const std::vector<std::uint32_t>& bandOfRow() const { return bandOfRow_; }

private:
    std::vector<int> edges_;  // bands + 1 rows: where each starts, then the height
    std::vector<std::uint32_t> bandOfRow_;
    std::vector<double> weight_;  // each row's, while the plan is made
};

// A part of the stitch list run through an interpreter and a renderer of
// its own, its coverings noted for the bands to carry out.
class NotedPart {
public:
    // The stitches a part started from its lead-in reads ahead of its first
    // stitch, to come to the state the interpreter and the renderer are in there.
    static constexpr int kLeadIn = 256;

    // A part whose notes take at most `budget` bytes.
    NotedPart(_DRAW3DPARAM* record, const Draw3DModes& modes, const ThreadPalette& palette, std::size_t budget);

    NotedPart(const NotedPart&) = delete;
    NotedPart& operator=(const NotedPart&) = delete;

    // As if made again with these, in the memory it holds (its notes' where
    // they fit the budget).
    void restart(_DRAW3DPARAM* record, const Draw3DModes& modes, const ThreadPalette& palette, std::size_t budget);

    // Whether it can note at all (it had the memory for its renderer and notes).
    bool ready() const { return notes_ && notes_->noting(); }

    // Where it starts: at the start of the list, as one renderer draws it;
    void startAtListStart(VStitch** stitches);
    // where `before` stopped, in the state it ended in, with nothing noted yet;
    void startWhereEnded(const NotedPart& before);
    // or at stitch `at`, in the state the kLeadIn stitches before it leave a
    // fresh interpreter and renderer in, which is kept as its start.
    void startFromLeadIn(VStitch** stitches, int at);
    // Whether a part started from its lead-in started in the state `before`
    // ended in, so that its notes are those of the list drawn straight on.
    bool startMatchesEnd(const NotedPart& before) const;

    // Stitches first to end - 1, or fewer when the notes fill: `end()` is
    // where it stopped.
    void noteStitches(VStitch** stitches, int first, int end);
    int end() const { return end_; }

    // The notes each band of the plan carries out, once noting is done.
    void listByBand(const BandPlan& plan);
    // Carries out the notes that reach the band through a band renderer's
    // direct coverage and claims (DeferredCoverage::carryOutInto).
    void drawBand(int band, DirectCoverage& target, TileClaims& claims) const;

private:
    int run(VStitch** stitches, int first, int end);
    void start(_DRAW3DPARAM* record, const Draw3DModes& modes, std::size_t budget);

    std::optional<BufferDraw3D> renderer_;
    ThreadPalette palette_;
    Draw3DCallback adapter_;
    std::optional<DeferredCoverage> notes_;
    std::optional<BufferDraw3D::Diverted> noting_;
    std::optional<StitchDrawState> interpreter_;
    RendererState leadInState_{};
    std::optional<StitchDrawState> leadInInterpreter_;
    int end_ = 0;
    std::vector<std::vector<std::uint32_t>> byBand_;
};

class BandRenderer;

// The parts and band renderers of one banded drawing, kept for the next one
// drawn on the same crew (DrawingThreads::bandPool), so that a picture after
// the first takes no memory for them and touches no fresh pages. Used
// between a crew's tasks only.
class BandedDrawingPool {
public:
    BandedDrawingPool();
    ~BandedDrawingPool();
    BandedDrawingPool(const BandedDrawingPool&) = delete;
    BandedDrawingPool& operator=(const BandedDrawingPool&) = delete;

    // Up to `count` of those kept (the rest null), to be started afresh.
    std::vector<std::unique_ptr<NotedPart>> takeParts(std::size_t count);
    std::vector<std::unique_ptr<BandRenderer>> takeBands(std::size_t count);
    // Kept for the next drawing; null ones are left out.
    void keep(std::vector<std::unique_ptr<NotedPart>>& parts);
    void keep(std::vector<std::unique_ptr<BandRenderer>>& bands);

    std::size_t partsKept() const { return parts_.size(); }
    std::size_t bandsKept() const { return bands_.size(); }
    // Where the bands lie, made again for each drawing.
    BandPlan& plan() { return plan_; }

private:
    BandPlan plan_;
    std::vector<std::unique_ptr<NotedPart>> parts_;
    std::vector<std::unique_ptr<BandRenderer>> bands_;
};

// The stitch list a stretch at a time: each stretch cut into a part a
// thread, noted at once, all but the first part from their lead-ins; then
// the parts' starts confirmed in order (a part that started elsewhere than
// where the part before ended is noted again from there), and the stretch
// ends where the first part stopped short (its notes full).
class ListParts {
public:
    // `parts` parts a stretch, each of at most `partStitches` stitches and
    // notes of `budget` bytes, from the record, modes and palette.
    // The parts come from the pool and go back to it.
    ListParts(_DRAW3DPARAM* record, const Draw3DModes& modes, const ThreadPalette& palette, VStitch** stitches,
              int count, int parts, int partStitches, std::size_t budget, BandedDrawingPool& pool);
    ~ListParts();
    ListParts(const ListParts&) = delete;
    ListParts& operator=(const ListParts&) = delete;

    int parts() const { return parts_; }
    // Cuts what is left of the list into the next stretch's parts: false
    // when the list is done. The last part confirmed before is kept, for the
    // first part of the stretch to go on from.
    bool cutNextStretch();
    // Notes part p (from the thread of its own): false when it could not
    // have the memory for its notes.
    bool notePart(int p);
    // The part's notes listed by band (BandPlan), for drawBand.
    void listPartByBand(int p, const BandPlan& plan);
    // On one thread, once every part is noted and listed: the starts
    // confirmed, and parts noted again where they differ.
    void confirmStarts(const BandPlan& plan);
    // Whether the list is done with this stretch.
    bool listDone() const { return stretchStart_ >= count_; }
    // The stretch's confirmed notes that reach the band, the last part first.
    void drawBand(int band, DirectCoverage& target, TileClaims& claims) const;

private:
    _DRAW3DPARAM* record_;
    const Draw3DModes& modes_;
    const ThreadPalette& palette_;
    VStitch** stitches_;
    int count_;
    int parts_;
    int partStitches_;
    std::size_t budget_;
    BandedDrawingPool& pool_;
    std::vector<std::unique_ptr<NotedPart>> list_;
    // Parts not in use now, one a place of the list (and the last for the
    // place of the part kept from the stretch before), started afresh when
    // they are taken.
    std::vector<std::unique_ptr<NotedPart>> spare_;
    std::vector<int> partStart_;  // parts + 1: where each part starts, then where the last ends
    int confirmedParts_ = 0;      // the parts whose notes are drawn
    std::unique_ptr<NotedPart> lastConfirmed_;  // the stretch before's last part
    int stretchStart_ = 0;
};

// A band of rows: a renderer whose writer draws those rows only, and the
// pixels taken in them so far while the notes are carried out last first.
class BandRenderer {
public:
    // Throws std::bad_alloc without the memory for its renderer or claims.
    BandRenderer(_DRAW3DPARAM* record, const Draw3DModes& modes, int width, int first, int end);
    BandRenderer(const BandRenderer&) = delete;
    BandRenderer& operator=(const BandRenderer&) = delete;
    // As if made again with these, in the memory it holds where it is enough.
    void restart(_DRAW3DPARAM* record, const Draw3DModes& modes, int width, int first, int end);
    // The band's pixels of a stretch, over those of the stretches before.
    void drawStretch(const ListParts& parts, int band);

private:
    std::optional<BufferDraw3D> renderer_;
    TileClaims claims_;
    int first_;
    int end_;
};

// Holds each of a number of threads at wait() until all have come to it.
class ThreadBarrier {
public:
    explicit ThreadBarrier(int count) : count_(count) {}

    void wait();

private:
    const int count_;
    std::atomic<int> arrived_{0};
    std::atomic<unsigned> round_{0};
    WaitPoint met_;
};

}  // namespace draw3d
