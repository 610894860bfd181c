#include "render3d/BandedDrawing.h"

#include "platform/DrawBuffer.h"
#include "platform/VStitch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace draw3d {

namespace {

void setModes(BufferDraw3D* renderer, const Draw3DModes& modes)
{
    if (modes.setMaskColor) {
        renderer->setMaskColor(modes.maskColor);
    }
    if (modes.setGhostColor) {
        renderer->setGhostColor(modes.ghostColor);
    }
    renderer->setMaskMode(modes.maskMode);
    renderer->setGhostMode(modes.ghostMode);
    renderer->direct.writer.setSamples(modes.threadSamples, modes.threadSampleBlock);
    renderer->direct.writer.setShades(modes.shadeSamples);
}

}  // namespace

std::unique_ptr<BufferDraw3D> buildRenderer(_DRAW3DPARAM* param, const Draw3DModes& modes)
{
    std::unique_ptr<BufferDraw3D> renderer(new (std::nothrow) BufferDraw3D(param));
    if (renderer) {
        setModes(renderer.get(), modes);
    }
    return renderer;
}

void buildRendererIn(std::optional<BufferDraw3D>& place, _DRAW3DPARAM* param, const Draw3DModes& modes)
{
    raster::ThickThread::Spans kept;
    if (place) {
        kept = place->direct.thick.releaseSpans();
    }
    place.reset();
    place.emplace(param, std::move(kept));
    setModes(&*place, modes);
}

BandPlan::BandPlan(const _DRAW3DPARAM& param, VStitch** stitches, int count, int height, int bands)
{
    make(param, stitches, count, height, bands);
}

void BandPlan::make(const _DRAW3DPARAM& param, VStitch** stitches, int count, int height, int bands)
{
    const double rowWeight = static_cast<double>(count) / height;
    std::vector<double>& weight = weight_;
    weight.assign(static_cast<std::size_t>(height), rowWeight);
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
    bands = std::min(bands, height);
    edges_.clear();
    edges_.reserve(static_cast<std::size_t>(bands) + 1);
    edges_.push_back(0);
    double sum = 0.0;
    for (int row = 0; row < height && static_cast<int>(edges_.size()) < bands; ++row) {
        sum += weight[static_cast<std::size_t>(row)];
        const int band = static_cast<int>(edges_.size());
        // Rows enough left for a row a band after this one.
        if (sum >= total * band / bands || height - (row + 1) == bands - band) {
            edges_.push_back(row + 1);
        }
    }
    edges_.push_back(height);
    bandOfRow_.resize(static_cast<std::size_t>(height));
    for (std::size_t b = 0; b + 1 < edges_.size(); ++b) {
        std::fill(bandOfRow_.begin() + edges_[b], bandOfRow_.begin() + edges_[b + 1], static_cast<std::uint32_t>(b));
    }
}

NotedPart::NotedPart(_DRAW3DPARAM* record, const Draw3DModes& modes, const ThreadPalette& palette,
                     std::size_t budget)
    : palette_(palette), adapter_(nullptr, &palette_)
{
    start(record, modes, budget);
}

void NotedPart::restart(_DRAW3DPARAM* record, const Draw3DModes& modes, const ThreadPalette& palette,
                        std::size_t budget)
{
    palette_ = palette;
    start(record, modes, budget);
}

void NotedPart::start(_DRAW3DPARAM* record, const Draw3DModes& modes, std::size_t budget)
{
    // What refers to the renderer goes before it is made again in its place.
    interpreter_.reset();
    leadInInterpreter_.reset();
    noting_.reset();
    buildRendererIn(renderer_, record, modes);
    adapter_.draw3d = &*renderer_;
    if (notes_) {
        notes_->restart(budget);
    } else {
        notes_.emplace(renderer_->direct, budget, DeferredCoverage::WhenFull::Keep);
    }
    if (notes_->noting()) {
        noting_.emplace(*renderer_, *notes_);
    }
    interpreter_.emplace(interpreterFor(*renderer_, &adapter_));
    leadInState_ = RendererState{};
    end_ = 0;
}

void NotedPart::startAtListStart(VStitch** stitches)
{
    // A missing first stitch names no colour: it starts in entry 0, like an index beyond the palette.
    renderer_->setColor(Draw3DCallback::paletteColor(&palette_, stitches[0] != nullptr ? stitches[0]->getColor() : 0));
}

void NotedPart::startWhereEnded(const NotedPart& before)
{
    notes_->discard();
    renderer_->state = before.renderer_->state;
    interpreter_ = *before.interpreter_;
    interpreter_->setCallBack(&adapter_);
}

void NotedPart::startFromLeadIn(VStitch** stitches, int at)
{
    const int leadIn = std::max(at - kLeadIn, 0);
    renderer_->setColor(
        Draw3DCallback::paletteColor(&palette_, stitches[leadIn] != nullptr ? stitches[leadIn]->getColor() : 0));
    run(stitches, leadIn, at);
    notes_->discard();
    leadInState_ = renderer_->state;
    leadInInterpreter_ = *interpreter_;
}

bool NotedPart::startMatchesEnd(const NotedPart& before) const
{
    return leadInState_.drawsAs(before.renderer_->state) && leadInInterpreter_->continuesAs(*before.interpreter_);
}

void NotedPart::noteStitches(VStitch** stitches, int first, int end)
{
    end_ = run(stitches, first, end);
}

void NotedPart::listByBand(const BandPlan& plan)
{
    byBand_.resize(static_cast<std::size_t>(plan.bands()));
    notes_->listByBand(plan.bandOfRow(), byBand_);
}

void NotedPart::drawBand(int band, DirectCoverage& target, TileClaims& claims) const
{
    notes_->carryOutInto(target, claims, &byBand_[static_cast<std::size_t>(band)]);
}

int NotedPart::run(VStitch** stitches, int first, int end)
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

BandedDrawingPool::BandedDrawingPool() = default;

BandedDrawingPool::~BandedDrawingPool() = default;

namespace {

template <typename Piece>
std::vector<std::unique_ptr<Piece>> takeFrom(std::vector<std::unique_ptr<Piece>>& kept, std::size_t count)
{
    // The last ones kept, in the order they were kept: a piece comes back to
    // the place it had, and what it grew to there fits it again.
    std::vector<std::unique_ptr<Piece>> taken(count);
    const std::size_t from = kept.size() - std::min(count, kept.size());
    std::move(kept.begin() + static_cast<std::ptrdiff_t>(from), kept.end(), taken.begin());
    kept.resize(from);
    return taken;
}

template <typename Piece>
void keepIn(std::vector<std::unique_ptr<Piece>>& kept, std::vector<std::unique_ptr<Piece>>& pieces)
{
    for (std::unique_ptr<Piece>& piece : pieces) {
        if (piece) {
            kept.push_back(std::move(piece));
        }
    }
}

}  // namespace

std::vector<std::unique_ptr<NotedPart>> BandedDrawingPool::takeParts(std::size_t count)
{
    return takeFrom(parts_, count);
}

std::vector<std::unique_ptr<BandRenderer>> BandedDrawingPool::takeBands(std::size_t count)
{
    return takeFrom(bands_, count);
}

void BandedDrawingPool::keep(std::vector<std::unique_ptr<NotedPart>>& parts)
{
    keepIn(parts_, parts);
}

void BandedDrawingPool::keep(std::vector<std::unique_ptr<BandRenderer>>& bands)
{
    keepIn(bands_, bands);
}

ListParts::ListParts(_DRAW3DPARAM* record, const Draw3DModes& modes, const ThreadPalette& palette,
                     VStitch** stitches, int count, int parts, int partStitches, std::size_t budget,
                     BandedDrawingPool& pool)
    : record_(record),
      modes_(modes),
      palette_(palette),
      stitches_(stitches),
      count_(count),
      parts_(parts),
      partStitches_(partStitches),
      budget_(budget),
      pool_(pool),
      list_(static_cast<std::size_t>(parts)),
      spare_(pool.takeParts(static_cast<std::size_t>(parts) + 1)),
      partStart_(static_cast<std::size_t>(parts) + 1, 0)
{
}

ListParts::~ListParts()
{
    pool_.keep(list_);
    pool_.keep(spare_);
    std::vector<std::unique_ptr<NotedPart>> last(1);
    last[0] = std::move(lastConfirmed_);
    pool_.keep(last);
}

bool ListParts::cutNextStretch()
{
    if (confirmedParts_ > 0) {
        // The part the stretch before ended with is kept; the one kept
        // before it is free to take that place.
        std::unique_ptr<NotedPart>& freed = list_[static_cast<std::size_t>(confirmedParts_) - 1];
        std::swap(lastConfirmed_, freed);
        if (!freed) {
            freed = std::move(spare_.back());
        }
    }
    if (stretchStart_ >= count_) {
        return false;
    }
    const int left = count_ - stretchStart_;
    const int each = std::min((left + parts_ - 1) / parts_, partStitches_);
    for (int p = 0; p <= parts_; ++p) {
        const long long start = stretchStart_ + static_cast<long long>(p) * each;
        partStart_[static_cast<std::size_t>(p)] = static_cast<int>(std::min<long long>(start, count_));
    }
    return true;
}

bool ListParts::notePart(int p)
{
    const std::size_t at = static_cast<std::size_t>(p);
    const int first = partStart_[at];
    const int end = partStart_[at + 1];
    std::unique_ptr<NotedPart>& slot = list_[at];
    if (!slot) {
        slot = std::move(spare_[at]);
    }
    if (first >= end) {
        spare_[at] = std::move(slot);
        return true;
    }
    if (slot) {
        slot->restart(record_, modes_, palette_, budget_);
    } else {
        slot.reset(new (std::nothrow) NotedPart(record_, modes_, palette_, budget_));
        if (!slot) {
            return false;
        }
    }
    NotedPart& part = *slot;
    if (!part.ready()) {
        return false;
    }
    if (p == 0) {
        if (lastConfirmed_) {
            part.startWhereEnded(*lastConfirmed_);
        } else {
            part.startAtListStart(stitches_);
        }
    } else {
        part.startFromLeadIn(stitches_, first);
    }
    part.noteStitches(stitches_, first, end);
    return true;
}

void ListParts::listPartByBand(int p, const BandPlan& plan)
{
    if (list_[static_cast<std::size_t>(p)]) {
        list_[static_cast<std::size_t>(p)]->listByBand(plan);
    }
}

void ListParts::confirmStarts(const BandPlan& plan)
{
    confirmedParts_ = 0;
    for (int p = 0; p < parts_ && list_[static_cast<std::size_t>(p)]; ++p) {
        NotedPart& part = *list_[static_cast<std::size_t>(p)];
        if (p > 0) {
            const NotedPart& before = *list_[static_cast<std::size_t>(p) - 1];
            // The part before stopped short: the stretch ends there.
            if (before.end() < partStart_[static_cast<std::size_t>(p)]) {
                break;
            }
            if (!part.startMatchesEnd(before)) {
                part.startWhereEnded(before);
                part.noteStitches(stitches_, partStart_[static_cast<std::size_t>(p)],
                                  partStart_[static_cast<std::size_t>(p) + 1]);
                part.listByBand(plan);
            }
        }
        confirmedParts_ = p + 1;
    }
    stretchStart_ = list_[static_cast<std::size_t>(confirmedParts_) - 1]->end();
}

void ListParts::drawBand(int band, DirectCoverage& target, TileClaims& claims) const
{
    for (int p = confirmedParts_; p-- > 0;) {
        list_[static_cast<std::size_t>(p)]->drawBand(band, target, claims);
    }
}

BandRenderer::BandRenderer(_DRAW3DPARAM* record, const Draw3DModes& modes, int width, int first, int end)
    : claims_(width, first, end), first_(first), end_(end)
{
    buildRendererIn(renderer_, record, modes);
    renderer_->direct.writer.setRows(first, end);
}

void BandRenderer::restart(_DRAW3DPARAM* record, const Draw3DModes& modes, int width, int first, int end)
{
    buildRendererIn(renderer_, record, modes);
    claims_.cover(width, first, end);
    first_ = first;
    end_ = end;
    renderer_->direct.writer.setRows(first, end);
}

void BandRenderer::drawStretch(const ListParts& parts, int band)
{
    claims_.clearRows(first_, end_);
    parts.drawBand(band, renderer_->direct, claims_);
}

void ThreadBarrier::wait()
{
    const unsigned round = round_.load();
    if (arrived_.fetch_add(1) + 1 == count_) {
        arrived_.store(0);
        round_.store(round + 1);
        met_.wake();
        return;
    }
    met_.waitUntil([&] { return round_.load() != round; });
}

namespace {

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

// The threads of one banded drawing, each running work(): a stretch at a
// time, every thread notes its own part, then one confirms the starts, then
// all draw the bands, taking the next band left; the barrier parts the
// steps. The first failure (an exception on any thread) stops them all and
// is thrown again on the caller's thread.
class BandWorkers {
public:
    BandWorkers(_DRAW3DPARAM* record, const Draw3DModes& modes, VStitch** stitches, int count,
                const ThreadPalette& palette, int threads, DrawingThreads& crew, int width, int height)
        : record_(record),
          modes_(modes),
          stitches_(stitches),
          count_(count),
          width_(width),
          height_(height),
          bands_(std::min(threads, height)),
          budget_(coverageBudget(width, height) / static_cast<std::size_t>(std::min(threads, count))),
          // A part holds about a note a stitch.
          parts_(record, modes, palette, stitches, count, std::min(threads, count),
                 static_cast<int>(std::max<std::size_t>(budget_ / 48, 1)), budget_, crew.bandPool()),
          workers_(std::min({threads, crew.threads(), std::max(parts_.parts(), bands_)})),
          barrier_(workers_),
          pool_(crew.bandPool()),
          bandRenderers_(static_cast<std::size_t>(bands_)),
          spareBands_(pool_.takeBands(static_cast<std::size_t>(bands_)))
    {
    }

    ~BandWorkers()
    {
        pool_.keep(bandRenderers_);
        pool_.keep(spareBands_);
    }

    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // Runs the drawing on the crew's threads, the caller's among them: false
    // when a part could not have the memory for its notes (what was drawn
    // so far stays).
    bool run(DrawingThreads& crew)
    {
        stretchesLeft_ = parts_.cutNextStretch();
        crew.run(workers_, [this](int worker) {
            if (worker == 0) {
                attempt([&] { planBands(); });
            }
            work(worker);
        });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return !noMemoryForNotes_;
    }

    // Whether the caller asked to stop; a band left out then is left out of a cancelled picture.
    bool cancelled() const { return modes_.cancel != nullptr && modes_.cancel->load(std::memory_order_relaxed); }

private:
    // Runs the step; its exception, if any, is kept and stops every thread.
    template <typename Step>
    void attempt(Step step)
    {
        try {
            step();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock_);
            failure_ = std::current_exception();
            failed_ = true;
        }
    }

    // Where the bands lie, found by the caller's thread once it has started
    // the others (or by whichever part ends first).
    const BandPlan& planBands()
    {
        std::call_once(planned_, [&] {
            pool_.plan().make(*record_, stitches_, count_, height_, bands_);
            plan_ = &pool_.plan();
        });
        return *plan_;
    }

    void notePart(int p)
    {
        if (!parts_.notePart(p)) {
            noMemoryForNotes_ = true;
            return;
        }
        parts_.listPartByBand(p, planBands());
    }

    // A part a thread, fixed: a thread that starts late holds up its own
    // part only, not one another thread would take twice.
    void noteOwnParts(int worker)
    {
        for (int p = worker; p < parts_.parts() && !failed_; p += workers_) {
            notePart(p);
        }
    }

    void drawBands()
    {
        for (int b = nextBand_++; b < bands_ && !failed_ && !cancelled(); b = nextBand_++) {
            std::unique_ptr<BandRenderer>& band = bandRenderers_[static_cast<std::size_t>(b)];
            std::unique_ptr<BandRenderer>& spare = spareBands_[static_cast<std::size_t>(b)];
            if (!band && spare) {
                spare->restart(record_, modes_, width_, plan_->firstRow(b), plan_->endRow(b));
                band = std::move(spare);
            } else if (!band) {
                band = std::make_unique<BandRenderer>(record_, modes_, width_, plan_->firstRow(b), plan_->endRow(b));
            }
            band->drawStretch(parts_, b);
        }
    }

    void work(int worker)
    {
        for (;;) {
            attempt([&] { noteOwnParts(worker); });
            barrier_.wait();
            if (worker == 0 && !failed_ && !noMemoryForNotes_) {
                stopped_ = cancelled();
                if (!stopped_) {
                    attempt([&] { parts_.confirmStarts(*plan_); });
                }
                nextBand_ = 0;
            }
            barrier_.wait();
            if (failed_ || noMemoryForNotes_ || stopped_) {
                return;
            }
            attempt([&] { drawBands(); });
            // The same for every thread: a failure while drawing the bands
            // is seen at the next meeting.
            if (parts_.listDone()) {
                return;
            }
            barrier_.wait();
            if (worker == 0) {
                attempt([&] { stretchesLeft_ = !failed_ && !cancelled() && parts_.cutNextStretch(); });
            }
            barrier_.wait();
            if (failed_ || !stretchesLeft_) {
                return;
            }
        }
    }

    _DRAW3DPARAM* record_;
    const Draw3DModes& modes_;
    VStitch** stitches_;
    int count_;
    int width_;
    int height_;
    int bands_;
    // The notes of all parts take what those of one renderer would.
    std::size_t budget_;
    ListParts parts_;
    int workers_;
    ThreadBarrier barrier_;
    std::once_flag planned_;
    const BandPlan* plan_ = nullptr;  // the pool's, once made
    BandedDrawingPool& pool_;
    std::vector<std::unique_ptr<BandRenderer>> bandRenderers_;
    // Those kept from drawings before, one a band, started afresh when taken.
    std::vector<std::unique_ptr<BandRenderer>> spareBands_;
    std::atomic<int> nextBand_{0};
    bool stretchesLeft_ = true;
    // Set by the caller's thread between meetings: the parts noted are not drawn.
    bool stopped_ = false;
    std::atomic<bool> noMemoryForNotes_{false};
    std::atomic<bool> failed_{false};
    std::exception_ptr failure_;
    std::mutex failureLock_;
};

}  // namespace

int drawStitchesInBands(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                        const ThreadPalette& palette, int threads)
{
    return drawStitchesInBands(param, modes, stitches, count, palette, threads, nullptr);
}

int drawStitchesInBands(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                        const ThreadPalette& palette, int threads, DrawingThreads* crew)
{
    const bool picture = param->buffer != nullptr && param->buffer->getPixels() != nullptr;
    const int height = picture ? param->buffer->getHeight() : 0;
    const int width = picture ? param->buffer->getWidth() : 0;
    if ((threads <= 1 && modes.cancel == nullptr) || !param->repeatableVariation || width <= 0 || height <= 1 ||
        stitches == nullptr || count <= 1) {
        return drawWhole(param, modes, stitches, count, palette);
    }
    // The renderers read the record while they are built; the caller's
    // record may be gone once this returns, so a copy is shared.
    _DRAW3DPARAM record = *param;
    // The list is drawn a stretch at a time (ListParts); then each band
    // carries out the notes of every part, the last first, so that a pixel
    // is shaded only by what would be drawn over it last.
    threads = std::max(threads, 1);
    std::optional<DrawingThreads> ownCrew;
    if (crew == nullptr) {
        crew = &ownCrew.emplace(threads);
    }
    BandWorkers workers(&record, modes, stitches, count, palette, threads, *crew, width, height);
    const bool noted = workers.run(*crew);
    if (workers.cancelled()) {
        return 2;
    }
    if (!noted) {
        // No memory for the notes: the list through one renderer, which
        // draws over what the stretches drew already the pixels they did.
        return drawWhole(param, modes, stitches, count, palette);
    }
    return 0;
}

}  // namespace draw3d
