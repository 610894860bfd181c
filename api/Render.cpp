#include "api/Render.h"

#include "api/DesignMeasure.h"
#include "api/MemoryBudget.h"
#include "api/MessageText.h"
#include "api/Paths.h"
#include "look/Sequins.h"
#include "look/ThreadColours.h"
#include "io/threads/Palette.h"
#include "render3d/ContinuedDrawing.h"
#include "render3d/Draw3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace draw3d {

namespace {

// The runtime's rand is the one source of the non-repeatable variation: one
// design at a time may draw with it, so that a seed gives the same picture
// whatever else runs beside it.
std::mutex gRandomVariation;

// Picture sides stay doubles until they are known to fit.
double roundedPixels(double pixels)
{
    return std::max(1.0, std::floor(pixels + 0.5));
}

View extentView(const DesignMeasure& extent, double margin)
{
    return View{extent.minX - margin, extent.minY - margin, extent.maxX + margin, extent.maxY + margin};
}

// Widens the shorter side of the view about its centre to the picture's shape.
View fittedView(View view, int width, int height)
{
    const double w = view.x1 - view.x0;
    const double h = view.y1 - view.y0;
    const double aspect = static_cast<double>(width) / height;
    if (w / h < aspect) {
        const double grow = (h * aspect - w) * 0.5;
        view.x0 -= grow;
        view.x1 += grow;
    } else {
        const double grow = (w / aspect - h) * 0.5;
        view.y0 -= grow;
        view.y1 += grow;
    }
    return view;
}

void checkSize(double width, double height, const char* what = "the picture")
{
    if (!(width <= kMaxPictureSide && height <= kMaxPictureSide && width * height <= kMaxPicturePixels)) {
        char size[64];
        std::snprintf(size, sizeof size, "%.0fx%.0f", width, height);
        throw RenderError(std::string(what) + " would be " + size + " pixels, more than can be held (at most " +
                              withThousands(kMaxPictureSide) + " a side and " + withThousands(kMaxPicturePixels) +
                              " pixels in all)",
                          RenderError::Cause::TooLarge);
    }
}

double unitsPerMillimetre(const Design& design)
{
    if (!(design.unitsPerMillimetre > 0.0)) {
        throw RenderError("--scale needs the design's units, which the file does not give",
                          RenderError::Cause::Settings);
    }
    return design.unitsPerMillimetre;
}

// The size for a view when --size does not give it.
void sizeForView(Frame& frame, const Design& design, const RenderSettings& settings, double defaultPixelsPerUnit)
{
    const double w = frame.view.x1 - frame.view.x0;
    const double h = frame.view.y1 - frame.view.y0;
    double pixelsPerUnit = defaultPixelsPerUnit;
    if (settings.width) {
        pixelsPerUnit = *settings.width / w;
    } else if (settings.pixelsPerMillimetre) {
        pixelsPerUnit = *settings.pixelsPerMillimetre / unitsPerMillimetre(design);
    } else if (settings.fit) {
        pixelsPerUnit = settings.fit->height / h;
        if (settings.fit->width > 0) {
            pixelsPerUnit = std::min(pixelsPerUnit, settings.fit->width / w);
        }
    }
    double width = settings.width ? *settings.width : roundedPixels(w * pixelsPerUnit);
    double height = roundedPixels(h * pixelsPerUnit);
    if (settings.fit) {
        // The side that fills the box is the box's, whatever the rounding.
        height = std::min<double>(height, settings.fit->height);
        width = settings.fit->width > 0 ? std::min<double>(width, settings.fit->width) : width;
    }
    checkSize(width, height);
    frame.width = static_cast<int>(width);
    frame.height = static_cast<int>(height);
}

// Without --view: the build entry shows the sewn extent grown so that no thread
// or sequin at the edge is cut off; the device-context entry draws over
// exactly the rectangle of the stitch points.
View defaultView(Design& design, const RenderSettings& settings)
{
    if (settings.entry == Entry::DeviceContext) {
        const DesignMeasure extent = stitchPointExtent(design.stitches);
        if (extent.maxX == extent.minX || extent.maxY == extent.minY) {
            throw RenderError("the design has no width or no height, and the device-context entry draws over "
                              "exactly its extent",
                              RenderError::Cause::Settings);
        }
        return extentView(extent, 0.0);
    }
    const DesignMeasure measure = measureDesign(design.stitches, settings.param);
    const double margin =
        settings.param.threadWidth * 0.5 + std::max(measure.maxSequinXRadius, measure.maxSequinYRadius);
    return extentView(measure, margin);
}

// The margin, held to what leaves at least a pixel of the picture for the design.
int marginFor(const RenderSettings& settings)
{
    int margin = std::max(settings.margin, 0);
    if (settings.width) {
        margin = std::min(margin, (*settings.width - 1) / 2);
    }
    if (settings.height) {
        margin = std::min(margin, (*settings.height - 1) / 2);
    }
    if (settings.fit) {
        margin = std::min(margin, (settings.fit->height - 1) / 2);
        margin = settings.fit->width > 0 ? std::min(margin, (settings.fit->width - 1) / 2) : margin;
    }
    return margin;
}


_DRAWRGBAQUAD backgroundPixel(const RenderSettings& settings)
{
    if (!settings.background) {
        return _DRAWRGBAQUAD{0, 0, 0, 0};
    }
    return _DRAWRGBAQUAD{settings.background->blue(), settings.background->green(), settings.background->red(),
                         settings.backgroundAlpha};
}

RenderError cancelledError()
{
    return RenderError("cancelled while it was drawn", RenderError::Cause::Cancelled);
}

// Between the steps of a picture: stops when the settings' flag is set.
void stopIfCancelled(const RenderSettings& settings)
{
    if (settings.cancel != nullptr && settings.cancel->load(std::memory_order_relaxed)) {
        throw cancelledError();
    }
}

std::vector<VStitch*> stitchPointers(Design& design)
{
    std::vector<VStitch*> pointers;
    pointers.reserve(design.stitches.size());
    for (VStitch& stitch : design.stitches) {
        pointers.push_back(&stitch);
    }
    return pointers;
}

// The picture's first touch (its page faults) shared by the threads that
// will draw it, a band of rows each.
void fillBackground(DrawBuffer& pixels, _DRAWRGBAQUAD background, const RenderSettings& settings)
{
    const int height = pixels.getHeight();
    const int threads = std::min(settings.drawingThreads, height);
    if (threads <= 1 || settings.crew == nullptr) {
        pixels.fill(background);
        return;
    }
    const int workers = std::min(threads, settings.crew->threads());
    settings.crew->run(workers, [&](int worker) {
        pixels.fillRows(height * worker / workers, height * (worker + 1) / workers, background);
    });
}

// The renderer's record for the frame, over the buffer.
_DRAW3DPARAM recordFor(const RenderSettings& settings, const Frame& frame, DrawBuffer& buffer)
{
    _DRAW3DPARAM param = settings.param;
    param.buffer = &buffer;
    param.xMin = frame.view.x0;
    param.yMin = frame.view.y0;
    param.xMax = frame.view.x1;
    param.yMax = frame.view.y1;
    return param;
}

Draw3DModes modesFor(const RenderSettings& settings)
{
    Draw3DModes modes;
    modes.setMaskColor = settings.maskColour.has_value();
    modes.maskColor = settings.maskColour ? static_cast<unsigned long>(*settings.maskColour) : 0;
    modes.setGhostColor = settings.ghostColour.has_value();
    modes.ghostColor = settings.ghostColour ? static_cast<unsigned long>(*settings.ghostColour) : 0;
    modes.maskMode = settings.maskMode;
    modes.ghostMode = settings.ghostMode;
    modes.cancel = settings.cancel;
    return modes;
}

void drawThroughRenderer(Design& design, const ThreadPalette& palette, const RenderSettings& settings,
                         const Frame& frame, DrawBuffer& buffer, int count, ThreadSample* samples, int sampleBlock)
{
    _DRAW3DPARAM param = recordFor(settings, frame, buffer);
    Draw3DModes modes = modesFor(settings);
    modes.threadSamples = samples;
    modes.threadSampleBlock = sampleBlock;
    std::vector<VStitch*> stitches = stitchPointers(design);
    const int drawn = drawStitchesInBands(&param, modes, stitches.data(), count, palette,
                                          settings.drawingThreads, settings.crew);
    if (drawn == 2) {
        throw cancelledError();
    }
    if (drawn != 0) {
        throw std::bad_alloc();
    }
}

// The entry opens a buffer of its own over the stitches and copies it to the
// device context; the picture is made only once that buffer is gone, so that
// no more than two pictures' pixels are held at once.
DrawBuffer drawThroughDeviceContext(Design& design, const ThreadPalette& palette, const RenderSettings& settings,
                                    const Frame& frame)
{
    const double xScale = frame.width / (frame.view.x1 - frame.view.x0);
    const double yScale = frame.height / (frame.view.y1 - frame.view.y0);
    // The entry opens its own buffer over all the stitches, however little of them the view shows.
    const DesignMeasure extent = stitchPointExtent(design.stitches);
    checkSize(std::floor((extent.maxX - extent.minX) * xScale + 0.5),
              std::floor((extent.maxY - extent.minY) * yScale + 0.5),
              "the device-context entry's buffer over the whole design");
    CDC dc(frame.width, frame.height);
    dc.fill(backgroundPixel(settings));
    dc.setOrigin(frame.view.x0, frame.view.y0);
    dc.setScale(xScale, yScale);
    _DRAW3DPARAM param = settings.param;
    std::vector<VStitch*> stitches = stitchPointers(design);
    ThreadPalette threads = palette;
    if (draw3DOnCDC(&dc, &param, stitches.data(), static_cast<int>(stitches.size()), &threads, 0) != 0) {
        throw std::bad_alloc();
    }
    DrawBuffer pixels(frame.width, frame.height);
    std::copy(dc.getPixels(), dc.getPixels() + pixels.pixelCount(), pixels.getPixels());
    return pixels;
}

// The threads as they are drawn: in the realistic look's colours when asked,
// worked out for the threads the stitches use (and the first, which stands
// in for any the palette lacks).
ThreadPalette drawnPalette(ThreadPalette palette, const std::vector<VStitch>& stitches,
                           const RenderSettings& settings)
{
    if (!settings.faithfulColours || palette.length() == 0) {
        return palette;
    }
    std::vector<bool> used(static_cast<std::size_t>(palette.length()), false);
    used[0] = true;
    for (const VStitch& stitch : stitches) {
        for (const int index : {static_cast<int>(stitch.getColor()), static_cast<int>(stitch.getDisplayColor())}) {
            if (index < palette.length()) {
                used[static_cast<std::size_t>(index)] = true;
            }
        }
    }
    std::vector<ThreadProperty> threads;
    threads.reserve(used.size());
    for (std::size_t i = 0; i < used.size(); ++i) {
        const ThreadProperty& thread = palette.threads()[i];
        threads.emplace_back(used[i] ? realisticThreadColour(thread.getColour(), settings.light.has_value())
                                     : thread.getColour(),
                             thread.getName(), thread.getCode());
    }
    return ThreadPalette(std::move(threads));
}

// The picture's pixels a millimetre of the design; 0 when its units are not known.
double pixelsPerMillimetre(const Frame& frame, const Design& design)
{
    if (!(design.unitsPerMillimetre > 0.0)) {
        return 0.0;
    }
    return (frame.width / (frame.view.x1 - frame.view.x0) + frame.height / (frame.view.y1 - frame.view.y0)) * 0.5 *
           design.unitsPerMillimetre;
}

// The fabric of the settings, its weave from the design's millimetres when asked.
std::optional<Fabric> fabricFor(const RenderSettings& settings, const Frame& frame, const Design& design)
{
    std::optional<Fabric> fabric = settings.fabric;
    const double perMillimetre = pixelsPerMillimetre(frame, design);
    if (fabric && settings.weaveInMillimetres && perMillimetre > 0.0) {
        fabric->pitch = std::max(kLeastFabricPitch, std::min(kMostFabricPitch, kWeavePitchMillimetres * perMillimetre));
    }
    return fabric;
}

// The shadow of the settings with its offset and blur from the design's
// millimetres at the frame's scale; in pixels when the units are not known.
std::optional<Shadow> shadowFor(const RenderSettings& settings, const Frame& frame, const Design& design)
{
    if (!settings.shadow || !(design.unitsPerMillimetre > 0.0)) {
        return settings.shadow;
    }
    const double pixelsPerUnit =
        (frame.width / (frame.view.x1 - frame.view.x0) + frame.height / (frame.view.y1 - frame.view.y0)) * 0.5;
    const double perMillimetre = pixelsPerUnit * design.unitsPerMillimetre;
    const auto pixels = [perMillimetre](double millimetres, int most) {
        return static_cast<int>(std::min<double>(most, std::floor(millimetres * perMillimetre + 0.5)));
    };
    Shadow shadow = *settings.shadow;
    shadow.offsetX = pixels(kShadowMillimetres.offsetX, kMaxPictureSide);
    shadow.offsetY = pixels(kShadowMillimetres.offsetY, kMaxPictureSide);
    shadow.blur = pixels(kShadowMillimetres.blur, kMostShadowBlur);
    return shadow;
}

}  // namespace

namespace {

// The frame with `margin` pixels of room around the design's own extent,
// inside the size asked for.
Frame frameWithMargin(Design& design, const RenderSettings& settings, int margin)
{
    Frame frame{settings.view ? *settings.view : defaultView(design, settings), 0, 0};
    if (settings.height) {
        checkSize(*settings.width, *settings.height);
        frame.width = *settings.width - 2 * margin;
        frame.height = *settings.height - 2 * margin;
        if (!settings.view) {
            frame.view = fittedView(frame.view, frame.width, frame.height);
        }
    } else {
        // The device-context entry draws one pixel a design unit unless told otherwise.
        const double longerSide = std::max(frame.view.x1 - frame.view.x0, frame.view.y1 - frame.view.y0);
        RenderSettings inside = settings;
        if (inside.width) {
            *inside.width -= 2 * margin;
        }
        if (inside.fit) {
            inside.fit->height -= 2 * margin;
            inside.fit->width = inside.fit->width > 0 ? inside.fit->width - 2 * margin : 0;
        }
        const double defaultPixelsPerUnit =
            settings.entry == Entry::DeviceContext ? 1.0 : (1024.0 - 2 * margin) / longerSide;
        sizeForView(frame, design, inside, defaultPixelsPerUnit);
    }
    if (margin > 0) {
        const double x = margin * (frame.view.x1 - frame.view.x0) / frame.width;
        const double y = margin * (frame.view.y1 - frame.view.y0) / frame.height;
        frame.view = View{frame.view.x0 - x, frame.view.y0 - y, frame.view.x1 + x, frame.view.y1 + y};
        frame.width += 2 * margin;
        frame.height += 2 * margin;
        checkSize(frame.width, frame.height);
    }
    return frame;
}

}  // namespace

Frame frameFor(Design& design, const RenderSettings& settings)
{
    if (settings.view || settings.entry == Entry::DeviceContext || settings.margin == 0) {
        return frameWithMargin(design, settings, 0);
    }
    RenderSettings sized = settings;
    if (settings.margin == kAutoMargin) {
        // A hundredth of the longer side the picture would have without a
        // margin: the same share of every size of picture.
        const Frame bare = frameWithMargin(design, settings, 0);
        sized.margin = static_cast<int>(std::floor(std::max(bare.width, bare.height) / 100.0 + 0.5));
    }
    return frameWithMargin(design, settings, marginFor(sized));
}

std::uint64_t deviceContextBufferBytes(const Design& design, const Frame& drawn)
{
    if (design.stitches.empty()) {
        return 0;
    }
    const double xScale = drawn.width / (drawn.view.x1 - drawn.view.x0);
    const double yScale = drawn.height / (drawn.view.y1 - drawn.view.y0);
    const DesignMeasure extent = stitchPointExtent(design.stitches);
    const double width = std::floor((extent.maxX - extent.minX) * std::fabs(xScale) + 0.5);
    const double height = std::floor((extent.maxY - extent.minY) * std::fabs(yScale) + 0.5);
    const double bytes = width * height * sizeof(_DRAWRGBAQUAD);
    // Beyond what any machine holds: the same to every budget.
    constexpr double kBeyond = 1.0e18;
    return bytes < kBeyond ? static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(kBeyond);
}

int supersampleFor(const RenderSettings& settings, const Frame& frame)
{
    if (settings.supersample != kAutoSupersample) {
        return settings.supersample;
    }
    const double pixelsPerUnit = (frame.width / (frame.view.x1 - frame.view.x0) +
                                  frame.height / (frame.view.y1 - frame.view.y0)) *
                                 0.5;
    const double threadPixels = settings.param.threadWidth * pixelsPerUnit;
    const double least = std::max(settings.param.minThreadPixels, 1);
    const int fewest = settings.smoothEdges ? 2 : 1;
    int n = 1;
    while (n < kMaxSupersample && (threadPixels * n < least || n < fewest) &&
           static_cast<double>(frame.width) * frame.height * (n + 1) * (n + 1) <= kMaxPicturePixels) {
        ++n;
    }
    return n;
}

namespace {

// How a picture is drawn: its frame, and the drawing the finish makes it
// from (the picture itself when there is no finish).
struct DrawingPlan {
    Frame frame;
    int supersample;
    bool finished;
    Frame drawn;
    RenderSettings drawing;
};

// The design's shining sequins in the drawing's pixels, each in its thread's
// colour as drawn, in the order they are sewn with the stitch record that
// drops each; none unless the look shines them on a finished drawing.
class SewnDiscs {
public:
    SewnDiscs(Design& design, const ThreadPalette& palette, const DrawingPlan& plan, const RenderSettings& settings)
    {
        if (!settings.shiningSequins || !plan.finished) {
            return;
        }
        const Frame& drawn = plan.drawn;
        const double xScale = drawn.width / (drawn.view.x1 - drawn.view.x0);
        const double yScale = drawn.height / (drawn.view.y1 - drawn.view.y0);
        const double scale = (std::fabs(xScale) + std::fabs(yScale)) * 0.5;
        for (const SequinPlace& s : sequinPlaces(design.stitches, plan.drawing.param)) {
            const int index = s.colour < palette.length() ? s.colour : 0;
            const GColor colour = palette.length() > 0 ? palette[index].getColour() : GColor();
            discs_.push_back({(s.x - drawn.view.x0) * xScale, (s.y - drawn.view.y0) * yScale, s.xRadius * scale,
                              s.yRadius * scale, s.holeRadius * scale, colour, s.shaped});
            stitches_.push_back(s.stitch);
        }
    }

    // The sequins the first `count` stitch records drop.
    std::vector<SequinDisc> until(int count) const
    {
        const auto end = std::lower_bound(stitches_.begin(), stitches_.end(), count);
        return std::vector<SequinDisc>(discs_.begin(), discs_.begin() + (end - stitches_.begin()));
    }

private:
    std::vector<SequinDisc> discs_;
    std::vector<int> stitches_;
};

DrawingPlan planFor(Design& design, const RenderSettings& settings)
{
    DrawingPlan plan{frameFor(design, settings), 1, false, {}, settings};
    plan.supersample = supersampleWithinLimit(design, settings, plan.frame);
    const int n = plan.supersample;
    if (n < 1 || n > kMaxSupersample) {
        throw RenderError("supersampling is 1 to " + std::to_string(kMaxSupersample) + " times",
                          RenderError::Cause::Settings);
    }
    const std::uint64_t limit = settings.memoryLimit != 0 ? settings.memoryLimit : defaultMemoryLimit();
    const std::uint64_t needed = renderMemory(design, settings, plan.frame);
    if (needed > limit) {
        throw RenderError("drawing it needs " + memoryText(needed) + ", more than the memory limit of " +
                              memoryText(limit),
                          RenderError::Cause::TooLarge);
    }
    plan.finished = n > 1 || settings.fabric || settings.shadow || settings.faithfulColours || settings.light;
    // The drawing: the picture itself, or for the finish the thread alone on
    // a transparent buffer, n times larger, whose thread keeps the widths it
    // has in the picture (only the least width is not scaled, so that thin
    // thread is drawn true).
    plan.drawn = plan.frame;
    if (plan.finished) {
        plan.drawn.width = plan.frame.width * n;
        plan.drawn.height = plan.frame.height * n;
        checkSize(static_cast<double>(plan.drawn.width), static_cast<double>(plan.drawn.height),
                  ("the drawing, " + std::to_string(n) + " times the picture,").c_str());
        plan.drawing.background.reset();
        plan.drawing.param.maxThreadPixels = settings.param.maxThreadPixels * n;
        plan.drawing.param.flatThreadPixels = settings.param.flatThreadPixels * n;
    }
    return plan;
}

// The light's samples: one a pixel of the picture.
std::size_t sampleCount(const DrawingPlan& plan)
{
    return static_cast<std::size_t>(plan.frame.width) * static_cast<std::size_t>(plan.frame.height);
}

// What the light needs of every pixel of the picture (of the drawing's
// pixel in the middle of its block), when the look lays a light on the
// thread (only on a finished drawing: it is laid on the thread alone), none
// until thread is drawn there.
std::unique_ptr<ThreadSample[]> samplesFor(const DrawingPlan& plan, const RenderSettings& settings)
{
    if (!settings.light || !plan.finished) {
        return nullptr;
    }
    std::unique_ptr<ThreadSample[]> samples(new ThreadSample[sampleCount(plan)]);
    std::fill(samples.get(), samples.get() + sampleCount(plan), ThreadSample{kNoDirection, 0});
    return samples;
}

// The thread's width in the drawing's pixels, as the renderer holds it.
double drawnThreadPixels(const DrawingPlan& plan)
{
    const Frame& drawn = plan.drawn;
    const _DRAW3DPARAM& param = plan.drawing.param;
    const double perUnit =
        (drawn.width / (drawn.view.x1 - drawn.view.x0) + drawn.height / (drawn.view.y1 - drawn.view.y0)) * 0.5;
    const double pixels = perUnit * param.threadWidth;
    return std::max(1.0, std::min<double>(std::max(pixels, static_cast<double>(param.minThreadPixels)),
                                          param.maxThreadPixels));
}

// The look laid on a drawing through the renderer (the light over its thread
// from the samples, when drawn with them, and the shining sequins sewn so
// far), then the finish.
DrawBuffer finished(DrawBuffer drawing, const ThreadSample* samples, const std::vector<SequinDisc>& discs,
                    const DrawingPlan& plan, const RenderSettings& settings, const Design& design)
{
    if (!plan.finished) {
        return drawing;
    }
    // The light is laid on after averaging, from the samples of the thread
    // as drawn (a sequin is not lit, only toned with the thread).
    if (!discs.empty()) {
        shineSequins(drawing, discs, settings.light ? settings.light->angle : kDefaultLightAngle);
    }
    Finish finish;
    finish.supersample = plan.supersample;
    finish.background = settings.background;
    finish.fabric = fabricFor(settings, plan.frame, design);
    finish.shadow = settings.shadowInMillimetres ? shadowFor(settings, plan.frame, design) : settings.shadow;
    finish.threadTone = settings.faithfulColours;
    if (samples != nullptr) {
        finish.light = settings.light;
        finish.pictureSamples = samples;
        finish.threadPixels = drawnThreadPixels(plan) / plan.supersample;
    }
    return finishPicture(std::move(drawing), finish);
}

RenderError memoryError(const Frame& drawn)
{
    return RenderError("not enough memory for a " + std::to_string(drawn.width) + "x" + std::to_string(drawn.height) +
                           " picture",
                       RenderError::Cause::Memory);
}

// Holds the runtime's rand for a picture drawn with the random variation,
// seeded as the settings say.
std::unique_lock<std::mutex> randomVariationFor(const RenderSettings& settings)
{
    std::unique_lock<std::mutex> randomLock(gRandomVariation, std::defer_lock);
    if (!settings.param.repeatableVariation) {
        randomLock.lock();
        if (settings.seed) {
            std::srand(*settings.seed);
        }
    }
    return randomLock;
}

void checkRangeEntry(const RenderSettings& settings)
{
    if (settings.entry == Entry::DeviceContext &&
        (settings.untilStitch != kWholeDesign || settings.untilBlock != kWholeDesign)) {
        throw RenderError("drawing up to a stitch needs the renderer's entry (--entry build)",
                          RenderError::Cause::Settings);
    }
}

}  // namespace

std::vector<int> colourBlockEnds(const std::vector<VStitch>& stitches)
{
    std::vector<int> ends;
    for (std::size_t i = 0; i < stitches.size(); ++i) {
        if (stitches[i].isColorChange()) {
            ends.push_back(static_cast<int>(i));
        }
    }
    ends.push_back(static_cast<int>(stitches.size()));
    return ends;
}

int stitchesDrawn(const Design& design, const RenderSettings& settings)
{
    const int count = static_cast<int>(design.stitches.size());
    if (settings.untilStitch != kWholeDesign) {
        if (settings.untilStitch > count) {
            throw RenderError("--until " + std::to_string(settings.untilStitch) + " is past the design's end (" +
                                  withThousands(static_cast<unsigned long long>(count)) + " stitch records)",
                              RenderError::Cause::Settings);
        }
        return settings.untilStitch;
    }
    if (settings.untilBlock != kWholeDesign) {
        const std::vector<int> ends = colourBlockEnds(design.stitches);
        if (settings.untilBlock > static_cast<int>(ends.size())) {
            throw RenderError("--until-block " + std::to_string(settings.untilBlock) +
                                  " is past the design's end (" + withThousands(ends.size()) +
                                  (ends.size() == 1 ? " colour block)" : " colour blocks)"),
                              RenderError::Cause::Settings);
        }
        return ends[static_cast<std::size_t>(settings.untilBlock) - 1];
    }
    return count;
}

Picture renderDesign(Design& design, const RenderSettings& settings)
{
    checkRangeEntry(settings);
    const int count = stitchesDrawn(design, settings);
    const DrawingPlan plan = planFor(design, settings);
    try {
        const ThreadPalette palette =
            drawnPalette(paletteFor(design.stitches, settings.threads.empty() ? design.threads : settings.threads),
                         design.stitches, settings);
        Picture picture{DrawBuffer(0, 0), densityOf(plan.frame, design)};
        const std::unique_lock<std::mutex> randomLock = randomVariationFor(settings);
        stopIfCancelled(settings);
        if (settings.entry == Entry::DeviceContext) {
            picture.pixels = finished(drawThroughDeviceContext(design, palette, plan.drawing, plan.drawn), nullptr,
                                      {}, plan, settings, design);
            return picture;
        }
        picture.pixels = DrawBuffer(plan.drawn.width, plan.drawn.height, DrawBuffer::Unset{});
        fillBackground(picture.pixels, backgroundPixel(plan.drawing), plan.drawing);
        const std::unique_ptr<ThreadSample[]> samples = samplesFor(plan, settings);
        drawThroughRenderer(design, palette, plan.drawing, plan.drawn, picture.pixels, count, samples.get(),
                            plan.supersample);
        stopIfCancelled(settings);
        picture.pixels = finished(std::move(picture.pixels), samples.get(),
                                  SewnDiscs(design, palette, plan, settings).until(count), plan, settings, design);
        return picture;
    } catch (const std::bad_alloc&) {
        throw memoryError(plan.drawn);
    }
}

// Places to go back to, at most: an eighth of the stitches is drawn again at most.
constexpr std::size_t kMostPlaces = 8;
// Stitch records a sequence of frames draws between looks at the cancel flag:
// a few milliseconds of drawing.
constexpr int kStitchesBetweenChecks = 4096;

struct SewingFrames::Drawing {
    Drawing(Design& design, const RenderSettings& settings)
        : design(design), plan(planFor(design, settings)), density(densityOf(plan.frame, design)),
          palette(drawnPalette(paletteFor(design.stitches, settings.threads.empty() ? design.threads : settings.threads),
                               design.stitches, settings)),
          discs(design, palette, plan, settings), stitches(stitchPointers(design)),
          buffer(plan.drawn.width, plan.drawn.height), samples(samplesFor(plan, settings))
    {
        buffer.fill(backgroundPixel(plan.drawing));
        param = recordFor(plan.drawing, plan.drawn, buffer);
        randomLock = randomVariationFor(settings);
        Draw3DModes modes = modesFor(plan.drawing);
        modes.threadSamples = samples.get();
        modes.threadSampleBlock = plan.supersample;
        continued = std::make_unique<ContinuedDrawing>(&param, modes, stitches.data(),
                                                       static_cast<int>(stitches.size()), palette);
        if (!continued->ready()) {
            throw std::bad_alloc();
        }
    }

    const Design& design;
    DrawingPlan plan;
    std::optional<PixelsPerMetre> density;
    ThreadPalette palette;
    SewnDiscs discs;
    std::vector<VStitch*> stitches;
    DrawBuffer buffer;
    // What the light needs of each pixel, drawn beside the buffer; null without light.
    std::unique_ptr<ThreadSample[]> samples;
    _DRAW3DPARAM param;
    std::unique_lock<std::mutex> randomLock;
    std::unique_ptr<ContinuedDrawing> continued;

    // A place to go back to: the drawing's mark and its pixels then.
    struct Place {
        ContinuedDrawingMark mark;
        DrawBuffer pixels{0, 0};
        std::unique_ptr<ThreadSample[]> samples;
    };
    // Place k, once made, is at stitch k * count / places.size().
    std::vector<Place> places;

    int placeAt(std::size_t k) const
    {
        return static_cast<int>(static_cast<long long>(stitches.size()) * static_cast<long long>(k) /
                                static_cast<long long>(places.size()));
    }
    void keepPlace(std::size_t k)
    {
        Place& place = places[k];
        place.pixels = DrawBuffer(buffer.getWidth(), buffer.getHeight());
        std::copy(buffer.getPixels(), buffer.getPixels() + buffer.pixelCount(), place.pixels.getPixels());
        if (samples) {
            place.samples.reset(new ThreadSample[sampleCount(plan)]);
            std::copy(samples.get(), samples.get() + sampleCount(plan), place.samples.get());
        }
        continued->mark(place.mark);
    }
    // Draws on to `end` a stretch at a time, stopping between stretches when
    // the settings' flag is set: the drawing then goes on from there.
    void drawUntil(int end, const RenderSettings& settings)
    {
        while (continued->drawn() < end) {
            stopIfCancelled(settings);
            continued->drawUntil(std::min(end, continued->drawn() + kStitchesBetweenChecks));
        }
    }
    // Draws on to `end`, keeping the places passed on the way.
    void drawOn(int end, const RenderSettings& settings)
    {
        for (std::size_t k = 1; k < places.size() && placeAt(k) <= end; ++k) {
            if (!places[k].mark.made() && placeAt(k) >= continued->drawn()) {
                drawUntil(placeAt(k), settings);
                keepPlace(k);
            }
        }
        drawUntil(end, settings);
        stopIfCancelled(settings);
    }
    // Back to the last place at or before `end`.
    void goBack(int end)
    {
        std::size_t k = places.size() - 1;
        while (k > 0 && (!places[k].mark.made() || placeAt(k) > end)) {
            --k;
        }
        const Place& place = places[k];
        std::copy(place.pixels.getPixels(), place.pixels.getPixels() + place.pixels.pixelCount(),
                  buffer.getPixels());
        if (samples) {
            std::copy(place.samples.get(), place.samples.get() + sampleCount(plan), samples.get());
        }
        continued->resume(place.mark);
    }
};

SewingFrames::SewingFrames(Design& design, const RenderSettings& settings, std::size_t placesMemory)
    : settings_(settings)
{
    if (settings.entry == Entry::DeviceContext) {
        throw RenderError("drawing up to a stitch needs the renderer's entry (--entry build)",
                          RenderError::Cause::Settings);
    }
    if (design.stitches.empty()) {
        throw RenderError("the design has no stitches", RenderError::Cause::Settings);
    }
    const DrawingPlan plan = planFor(design, settings);
    try {
        drawing_ = std::make_unique<Drawing>(design, settings);
        const std::size_t placeBytes = drawing_->buffer.pixelCount() * sizeof(_DRAWRGBAQUAD) +
                                       (drawing_->samples ? sampleCount(drawing_->plan) * sizeof(ThreadSample) : 0);
        const std::size_t places = std::min<std::size_t>(kMostPlaces, placesMemory / placeBytes);
        if (places > 0) {
            drawing_->places.resize(places);
            drawing_->keepPlace(0);
        }
    } catch (const std::bad_alloc&) {
        throw memoryError(plan.drawn);
    }
}

SewingFrames::~SewingFrames() = default;

const Frame& SewingFrames::frame() const
{
    return drawing_->plan.frame;
}

int SewingFrames::stitchCount() const
{
    return static_cast<int>(drawing_->stitches.size());
}

bool SewingFrames::goesBack() const
{
    return !drawing_->places.empty();
}

int SewingFrames::drawn() const
{
    return drawing_->continued->drawn();
}

Picture SewingFrames::pictureUntil(int end)
{
    Drawing& d = *drawing_;
    if (!d.continued->ready()) {
        throw memoryError(d.plan.drawn);
    }
    try {
        if (end < d.continued->drawn() && !d.places.empty()) {
            d.goBack(end);
        }
        d.drawOn(end, settings_);
        DrawBuffer copy(d.buffer.getWidth(), d.buffer.getHeight());
        std::copy(d.buffer.getPixels(), d.buffer.getPixels() + d.buffer.pixelCount(), copy.getPixels());
        return Picture{finished(std::move(copy), d.samples.get(), d.discs.until(end), d.plan, settings_, d.design),
                       d.density};
    } catch (const std::bad_alloc&) {
        throw memoryError(d.plan.drawn);
    }
}

void useRealisticLook(RenderSettings& settings, const LookChoices& given)
{
    if (!given.supersample) {
        settings.supersample = kAutoSupersample;
        settings.smoothEdges = true;
    }
    if (!given.shadow) {
        settings.shadow = Shadow{};
        settings.shadowInMillimetres = true;
    }
    if (!given.threadLimit) {
        settings.param.maxThreadPixels = kRealisticMaxThreadPixels;
    }
    settings.faithfulColours = true;
    settings.shiningSequins = true;
    settings.weaveInMillimetres = true;
    if (!given.light) {
        settings.light = Light{};
    }
    if (!given.ground) {
        settings.fabric = Fabric{Weave::Linen, defaultFabricColour(Weave::Linen)};
    }
}

void chooseMaskColour(RenderSettings& settings)
{
    if (!settings.maskMode || settings.maskColour) {
        return;
    }
    const GColor& back = settings.background.value_or(GColor(0, 0, 0));
    const double lightness = 0.299 * back.red() + 0.587 * back.green() + 0.114 * back.blue();
    const bool light = settings.background && settings.backgroundAlpha >= 128 && lightness >= 128.0;
    settings.maskColour = light ? GColor(0, 0, 0) : GColor(255, 255, 255);
}

std::optional<PixelsPerMetre> densityOf(const Frame& frame, const Design& design)
{
    if (!(design.unitsPerMillimetre > 0.0)) {
        return std::nullopt;
    }
    const double perMetre = design.unitsPerMillimetre * 1000.0;
    const double x = std::floor(frame.width / (frame.view.x1 - frame.view.x0) * perMetre + 0.5);
    const double y = std::floor(frame.height / (frame.view.y1 - frame.view.y0) * perMetre + 0.5);
    constexpr double highest = 4294967295.0;
    if (!(x >= 1.0 && x <= highest && y >= 1.0 && y <= highest)) {
        return std::nullopt;
    }
    return PixelsPerMetre{static_cast<unsigned>(x), static_cast<unsigned>(y)};
}

}  // namespace draw3d
