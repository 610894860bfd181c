#include "cli/Commands.h"

#include "api/CancelTimer.h"
#include "api/DemoDesign.h"
#include "api/DesignFacts.h"
#include "api/DesignLoading.h"
#include "api/DesignMeasure.h"
#include "api/Files.h"
#include "api/MemoryBudget.h"
#include "api/OptionTable.h"
#include "api/MessageText.h"
#include "api/Paths.h"
#include "api/PictureFormats.h"
#include "api/Render.h"
#include "api/Thumbnail.h"
#include "cli/Animate.h"
#include "cli/Batch.h"
#include "cli/CommandPaths.h"
#include "cli/FileSystem.h"
#include "cli/ThreadFileColours.h"
#include "io/Design.h"
#include "io/formats/DesignWriters.h"
#include "io/formats/TextFormat.h"
#include "io/png/PngWriter.h"
#include "io/threads/Palette.h"
#include "platform/GSequinShapeTable.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>
#include <set>
#include <thread>
#include <cstdlib>

using namespace draw3d;

namespace {

// Reads one design file ("-": standard input). A failure is reported in one
// line and gives nothing; warnings are reported (unless the file is read
// again) and, under --strict, are failures. With a share of a memory budget,
// the records the file could hold must fit in the budget before they are read.
std::optional<LoadedDesign> loadDesign(const std::string& path, const Options& options, Reporter& reporter,
                                       BudgetShare* share = nullptr, std::uint64_t limit = 0,
                                       bool readAgain = false)
{
    const std::string name = shownPath(path);
    std::vector<unsigned char> bytes;
    try {
        bytes = path == kStandardStream ? readStandardInput() : readInputFile(path);
    } catch (const FileError& error) {
        reporter.line(name + ": " + error.what());
        return std::nullopt;
    }
    // --format stands in for the extension, which standard input does not have.
    const std::string formatName = options.format ? "design." + *options.format : path == kStandardStream ? "" : path;
    const DesignFormat* format = findDesignFormat(bytes, formatName);
    if (format == nullptr) {
        reporter.line(name + (path == kStandardStream
                                  ? ": unknown format: its content does not say; give --format with one of "
                                  : ": unknown format: neither its content nor its extension says ") +
                      knownFormats());
        return std::nullopt;
    }
    // The share covers the picture too, as large as the settings make it (1024
    // on the longer side by default), so that a design that has been read
    // seldom waits for more while it holds its records.
    const std::uint64_t records = designMemoryBound(*format, bytes.size());
    const int side = options.render.height ? 0 : 1024;
    const std::uint64_t picture =
        pictureMemory(options.render, options.render.height ? *options.render.width : side,
                      options.render.height ? *options.render.height : side, 1);
    if (share != nullptr && !share->hold(records + picture <= limit ? records + picture : records)) {
        reporter.line(name + ": not read: as " + format->name + ", its " + std::to_string(bytes.size()) +
                      " bytes could hold stitch records that need up to " + memoryText(records) +
                      ", more than the memory limit of " + memoryText(limit) + " (see --memory-limit)");
        return std::nullopt;
    }
    std::optional<LoadedDesign> loaded;
    try {
        loaded = readDesignBytes(bytes, formatName, name);
    } catch (const LoadError& error) {
        reporter.line(error.what());
        return std::nullopt;
    }
    for (const std::string& warning : readAgain ? std::vector<std::string>() : loaded->design.warnings) {
        reporter.line(name + (options.strict ? ": failed under --strict: " : ": warning: ") + warning);
    }
    if (options.strict && !loaded->design.warnings.empty()) {
        return std::nullopt;
    }
    if (!giveThreadFileColours(*loaded, path, options, reporter)) {
        return std::nullopt;
    }
    return loaded;
}

// The threads of --palette: a file when one is there, else a list of colours.
std::vector<ThreadProperty> paletteOption(const std::optional<std::string>& palette)
{
    if (!palette) {
        return {};
    }
    if (!isRegularFile(*palette)) {
        try {
            return parseColourList(*palette);
        } catch (const PaletteError& error) {
            // A single word that is no colour is most likely a file name with a typing error.
            if (palette->find(',') == std::string::npos && palette->front() != '#') {
                throw UsageError("--palette: " + *palette + ": no such file, and not a colour");
            }
            throw UsageError("--palette: '" + *palette + "' is neither a palette file nor a list of colours: " +
                             error.what());
        }
    }
    std::vector<unsigned char> bytes;
    try {
        bytes = readInputFile(*palette);
    } catch (const FileError& error) {
        throw UsageError("--palette: " + *palette + ": " + error.what());
    }
    try {
        return parsePaletteText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const PaletteError& error) {
        const std::string where = error.line() > 0 ? ":" + std::to_string(error.line()) : std::string();
        throw UsageError("--palette: " + *palette + where + ": " + error.what());
    }
}

// The folders of a path, without the empty, "." and ".." ones; a drive
// stands as its letter and the "?" of a Windows long-path prefix not at all.
std::vector<std::string> folderNames(const std::string& path)
{
    std::vector<std::string> names;
    const std::string folder = directoryPart(path);
    std::string name;
    for (std::size_t at = 0; at <= folder.size(); ++at) {
        if (at < folder.size() && !isSeparator(folder[at]) && !isDriveColon(folder, at)) {
            name += folder[at];
            continue;
        }
#if defined(_WIN32)
        const bool skipped = name == "?";
#else
        const bool skipped = false;
#endif
        if (!name.empty() && name != "." && name != ".." && !skipped) {
            names.push_back(name);
        }
        name.clear();
    }
    return names;
}

// The picture's name for an input, keeping more of the input's path at each
// level: "x.png", "x.dst.png", then the folders nearest the file, "d1-x.dst.png"
// (or .webp, .jpg).
std::optional<std::string> pictureName(const std::string& input, std::size_t level, PictureFormat format)
{
    const std::string extension = std::string(".") + pictureExtension(format);
    if (level == 0) {
        return stemPart(input) + extension;
    }
    const std::vector<std::string> folders = folderNames(input);
    if (level - 1 > folders.size()) {
        return std::nullopt;
    }
    std::string name;
    for (std::size_t i = folders.size() - (level - 1); i < folders.size(); ++i) {
        name += folders[i] + "-";
    }
    return name + stemPart(input) + extensionPart(input) + extension;
}

// The folder -o names, made when missing. Throws UsageError.
std::string outputFolder(const std::string& output)
{
    if (isRegularFile(output)) {
        throw UsageError("-o " + shownPath(output) + ": with several designs -o names a folder, not a file");
    }
    try {
        makeDirectory(output);
    } catch (const FileError& error) {
        throw UsageError("-o " + shownPath(output) + ": " + error.what());
    }
    return inFolder(output, "");
}

// The pictures this build writes, for messages: ".png, .webp or .jpg".
std::string pictureExtensions()
{
    std::vector<std::string> names;
    for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Webp, PictureFormat::Jpeg}) {
        if (pictureFormatAvailable(format)) {
            names.push_back(std::string(".") + pictureExtension(format));
        }
    }
    std::string text = names[0];
    for (std::size_t i = 1; i < names.size(); ++i) {
        text += (i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

// A new or regular file without an extension is taken only with --format, so
// that a folder meant but not yet made is not written as a picture; links,
// devices and pipes (/dev/stdout) are written through as they are.
void checkPictureExtension(const std::string& output, PictureFormat format, bool formatGiven)
{
    if (extensionPart(output).empty()) {
        if (!formatGiven && !isLinkOrSpecialFile(output)) {
            throw UsageError("-o " + shownPath(output) + ": name the picture " + pictureExtensions() +
                             " (or give --format), or end a new folder's name in /");
        }
        return;
    }
    const std::optional<PictureFormat> named = pictureFormatNamed(lowerCaseExtension(output));
    if (!named) {
        throw UsageError("-o " + shownPath(output) + ": draw3d writes " + pictureExtensions() +
                         " pictures; name the picture so");
    }
    if (*named != format) {
        throw UsageError("-o " + shownPath(output) + ": --format " + pictureExtension(format) + " writes " +
                         pictureFormatName(format) + "; name the picture ." + pictureExtension(format));
    }
}

// One output per input. With one input -o names the file (or a folder to put
// it in, always so when it ends in a slash); with several it names a folder.
// Pictures go beside their inputs otherwise. Inputs whose pictures would meet
// in one file keep more of their names, and a batch where that is not enough
// is refused before anything is drawn. `designs` counts what the command
// line names, wildcard patterns that matched nothing too, as a shell would
// have left them. Throws UsageError.
std::vector<std::string> picturePaths(const std::vector<std::string>& inputs, const std::optional<std::string>& output,
                                      std::size_t designs, PictureFormat format, bool formatGiven)
{
    const std::size_t standardInputs = static_cast<std::size_t>(std::count(inputs.begin(), inputs.end(), kStandardStream));
    if (standardInputs > 1) {
        throw UsageError("standard input (-) can be read only once");
    }
    if (output == std::string(kStandardStream)) {
        if (designs > 1) {
            throw UsageError("-o -: several designs cannot all go to standard output");
        }
        if (standardOutputIsTerminal()) {
            throw UsageError("-o -: standard output is a terminal; send the picture to a file or a pipe");
        }
        return {kStandardStream};
    }
    const bool toFolder = output && (endsWithSeparator(*output) || isDirectory(*output) || designs > 1);
    if (standardInputs > 0 && !(output && !toFolder)) {
        throw UsageError("a design from standard input needs -o naming its picture (or -o - for standard output)");
    }
    if (output && !toFolder) {
        checkPictureExtension(*output, format, formatGiven);
        return {*output};
    }
    if (output && designs > 1 && !endsWithSeparator(*output) && !isDirectory(*output) &&
        pictureFormatNamed(lowerCaseExtension(*output))) {
        throw UsageError("-o " + shownPath(*output) + ": with several designs -o names a folder, not a picture");
    }
    const std::string folder = output ? outputFolder(*output) : std::string();
    std::vector<std::string> folders;
    std::vector<std::string> paths;
    std::vector<std::size_t> levels(inputs.size(), 0);
    for (const std::string& input : inputs) {
        folders.push_back(output ? folder : directoryPart(input));
        paths.push_back(folders.back() + *pictureName(input, 0, format));
    }
    // Folders are compared as the system resolves them, so "d/" and "./d/" meet too.
    std::vector<std::string> resolved;
    for (const std::string& each : folders) {
        resolved.push_back(resolvedFolder(each));
    }
    for (bool clashed = true; clashed;) {
        clashed = false;
        std::map<std::string, std::vector<std::size_t>> users;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            users[nameForComparison(inFolder(resolved[i], paths[i].substr(folders[i].size())))].push_back(i);
        }
        for (const auto& [picture, indices] : users) {
            if (indices.size() < 2) {
                continue;
            }
            clashed = true;
            // Those whose paths have more to give take longer names; the others keep theirs.
            bool longer = false;
            for (const std::size_t i : indices) {
                if (const std::optional<std::string> name = pictureName(inputs[i], levels[i] + 1, format)) {
                    ++levels[i];
                    paths[i] = folders[i] + *name;
                    longer = true;
                }
            }
            if (!longer) {
                throw UsageError(shownPath(inputs[indices[0]]) + " and " + shownPath(inputs[indices[1]]) +
                                 " would both be drawn to " + shownPath(paths[indices[0]], true) +
                                 "; give each design once, or render them into different folders");
            }
        }
    }
    return paths;
}

// The input that an output would replace, if any.
std::optional<std::string> inputAt(const std::string& output, const std::vector<std::string>& inputs)
{
    if (output == kStandardStream) {
        return std::nullopt;
    }
    for (const std::string& input : inputs) {
        if (input == output || sameFile(input, output)) {
            return input;
        }
    }
    return std::nullopt;
}

void writeOutput(const std::string& output, const std::vector<unsigned char>& bytes)
{
    if (output == kStandardStream) {
        writeStandardOutput(bytes);
    } else {
        writeOutputFile(output, bytes);
    }
}

// --time-limit for the designs of a command: a cancel flag set once the
// seconds have passed, which the drawing looks at between its parts and bands.
class TimeLimit {
public:
    explicit TimeLimit(std::optional<double> seconds) : given_(seconds.has_value()), timer_(seconds) {}

    // The drawing's cancel flag; null without a limit.
    const std::atomic<bool>* flag() const { return given_ ? timer_.flag() : nullptr; }
    // True, with the design's line, once the time has passed.
    bool passed(const std::string& name, Reporter& reporter) const
    {
        if (!timer_.cancelled()) {
            return false;
        }
        reporter.line(name + ": " + notDrawnInTime());
        return true;
    }
    static std::string notDrawnInTime() { return "not drawn within the time limit (see --time-limit)"; }

private:
    bool given_;
    CancelTimer timer_;
};

// The format of the pictures: --format's, else that of -o's extension when -o
// names one picture, else PNG. Throws UsageError.
PictureEncoding pictureEncoding(const Options& options, std::size_t inputs)
{
    PictureEncoding encoding;
    encoding.png = PngOptions{options.compression, 1};
    encoding.quality = options.quality;
    const std::optional<std::string>& output = options.output;
    const bool onePicture = output && *output != kStandardStream && inputs == 1 && !endsWithSeparator(*output) &&
                            !isDirectory(*output);
    const std::optional<PictureFormat> named =
        onePicture ? pictureFormatNamed(lowerCaseExtension(*output)) : std::optional<PictureFormat>();
    encoding.format = options.pictureFormat.value_or(named.value_or(PictureFormat::Png));
    if (!pictureFormatAvailable(encoding.format)) {
        throw UsageError("-o " + shownPath(*output) + ": this build of draw3d does not write " +
                         pictureFormatName(encoding.format) + " pictures; it writes " + pictureExtensions());
    }
    if (options.quality && encoding.format == PictureFormat::Png) {
        throw UsageError("--quality applies to WebP and JPEG pictures, not to PNG");
    }
    const RenderSettings& render = options.render;
    if (encoding.format == PictureFormat::Jpeg && !render.fabric && (!render.background || render.backgroundAlpha < 255)) {
        throw UsageError("JPEG has no transparency: give an opaque --background, or write PNG or WebP");
    }
    return encoding;
}

// The threads that draw the picture compress it too; unless they draw
// another soon, the drawing's pieces they keep are let go first.
bool writePicture(Design& design, const RenderSettings& settings, PictureEncoding encoding, const std::string& name,
                  const std::string& output, Reporter& reporter, bool crewDrawsAgain = false)
{
    try {
        const Picture picture = renderDesign(design, settings);
        if (settings.crew != nullptr && !crewDrawsAgain) {
            settings.crew->releaseKept();
        }
        encoding.png.threads = settings.drawingThreads;
        encoding.png.crew = settings.crew;
        if (output == kStandardStream) {
            writeStandardOutput(encodePicture(picture, encoding));
        } else {
            // Each strip goes to the file as soon as it is compressed.
            writeOutputFile(output, [&](const ByteSink& put) { encodePicture(picture, encoding, put); });
        }
        return true;
    } catch (const RenderError& error) {
        reporter.line(name + ": " +
                      (error.cause() == RenderError::Cause::Cancelled ? TimeLimit::notDrawnInTime() : error.what()));
    } catch (const FileError& error) {
        reporter.line(shownPath(output, true) + ": " + error.what());
    } catch (const std::exception& error) {
        reporter.line(name + ": " + error.what());
    }
    return false;
}

// Reports, before any work is spent on it, an output that could not be written.
bool outputFolderIsWritable(const std::string& output, Reporter& reporter)
{
    try {
        if (output != kStandardStream) {
            checkOutputFolder(output);
        }
        return true;
    } catch (const FileError& error) {
        reporter.line(shownPath(output, true) + ": " + error.what());
        return false;
    }
}

std::string millimetres(double units, double unitsPerMillimetre)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", units / unitsPerMillimetre);
    return text;
}

// The design is not changed; measuring it runs the interpreter, which takes the records as they are.
void printInfo(const std::string& path, LoadedDesign& loaded, const RenderSettings& settings)
{
    Design& design = loaded.design;
    std::printf("%s: %s, %zu stitches\n", shownPath(path).c_str(), loaded.format->name, design.stitches.size());
    std::string kinds;
    std::set<int> colours;
    for (const StitchKindName& entry : stitchKindNames()) {
        std::size_t count = 0;
        for (const VStitch& stitch : design.stitches) {
            count += (stitch.getKinds() & entry.kind) != 0 ? 1 : 0;
        }
        if (count > 0) {
            kinds += std::string(kinds.empty() ? "" : ", ") + entry.name + " " + std::to_string(count);
        }
    }
    std::size_t changes = 0;
    for (const VStitch& stitch : design.stitches) {
        colours.insert(stitch.getColor());
        changes += stitch.isColorChange() ? 1 : 0;
    }
    std::printf("  kinds: %s\n", kinds.empty() ? "none" : kinds.c_str());
    std::printf("  colour changes: %zu, colours used: %zu, threads in the file: %zu\n", changes, colours.size(),
                design.threads.size());
    for (std::size_t i = 0; i < design.threads.size(); ++i) {
        const ThreadProperty& thread = design.threads[i];
        std::string line = colourText(thread.getColour());
        line += thread.getName().empty() ? "" : " " + thread.getName();
        line += thread.getCode().empty() ? "" : ", code " + thread.getCode();
        std::printf("  thread %zu: %s\n", i + 1, printableText(line).c_str());
    }
    if (!loaded.coloursFrom.empty()) {
        std::printf("  colours from: %s\n", printableText(shownPath(loaded.coloursFrom)).c_str());
    }
    const DesignMeasure measure = measureDesign(design.stitches, settings.param);
    const int width = measure.maxX - measure.minX;
    const int height = measure.maxY - measure.minY;
    std::string size = std::to_string(width) + " x " + std::to_string(height) + " units";
    if (design.unitsPerMillimetre > 0.0) {
        size += ", " + millimetres(width, design.unitsPerMillimetre) + " x " +
                millimetres(height, design.unitsPerMillimetre) + " mm";
    } else {
        size += ", units not known";
    }
    std::printf("  extent: x %d..%d, y %d..%d (%s)\n", measure.minX, measure.maxX, measure.minY, measure.maxY,
                size.c_str());
    std::printf("  largest sequin radii: x %u, y %u units\n", static_cast<unsigned>(measure.maxSequinXRadius),
                static_cast<unsigned>(measure.maxSequinYRadius));
}

// A design whose stitches leave no mark (jumps and trims only, say) is most
// likely damaged: its picture is the background alone. Under --strict that
// is a failure. False when the design is not to be drawn.
bool checkSomethingIsSewn(Design& design, const RenderSettings& settings, const Options& options,
                          const std::string& name, Reporter& reporter)
{
    if (measureDesign(design.stitches, settings.param).sewn) {
        return true;
    }
    reporter.line(name + (options.strict ? ": failed under --strict: " : ": warning: ") +
                  "nothing in it is sewn (no stitch leaves thread, no sequin is dropped); its picture is the "
                  "background alone");
    return !options.strict;
}

}  // namespace

// The memory that drawing the design takes; nothing when its frame cannot be
// had, which the drawing reports.
std::optional<std::uint64_t> drawingMemory(Design& design, const RenderSettings& settings)
{
    try {
        return renderMemory(design, settings, frameFor(design, settings));
    } catch (const RenderError&) {
        return std::nullopt;
    }
}

// Takes the memory that drawing the design needs from the budget, waiting
// for it as the budget says; false, reported, when it needs more than the
// whole budget.
bool holdForDrawing(BudgetShare& share, const MemoryBudget& budget, std::uint64_t needed, const std::string& name,
                    Reporter& reporter)
{
    if (!share.hold(needed)) {
        reporter.line(name + ": not rendered: drawing it needs " + memoryText(needed) +
                      ", more than the memory limit of " + memoryText(budget.limit()) + " (see --memory-limit)");
        return false;
    }
    return true;
}

// An explicit -j asks; the memory limit decides. Says so when fewer designs
// were drawn at once than -j asked for, with the most they held.
void warnHeldBack(MemoryBudget& budget, const Options& options, int jobsStarted, std::size_t designs,
                  Reporter& reporter)
{
    const MemoryBudget::Usage usage = budget.usage();
    const std::size_t asked = std::min<std::size_t>(designs, static_cast<std::size_t>(std::max(options.jobs, 0)));
    if (asked <= 1 || (static_cast<std::size_t>(jobsStarted) >= asked && !usage.waited)) {
        return;
    }
    reporter.line("warning: -j " + std::to_string(options.jobs) + ": at most " + std::to_string(usage.mostAtOnce) +
                  (usage.mostAtOnce == 1 ? " design" : " designs") + " at once, as many as fit in the memory limit of " +
                  memoryText(budget.limit()) + (options.memoryLimit ? "" : " (half of this machine's memory)") +
                  "; the most they took at once: " + memoryText(usage.peak));
}

// Names each wildcard pattern that matched no file; false when nothing is left to read.
bool reportUnmatched(const ExpandedInputs& expanded, Reporter& reporter)
{
    for (const std::string& pattern : expanded.unmatched) {
        reporter.line(shownPath(pattern) + ": no file matches");
    }
    return !expanded.files.empty();
}

int runRender(const Options& options)
{
    RenderSettings settings = options.render;
    settings.threads = paletteOption(options.palette);
    const ExpandedInputs expanded = expandWildcards(options.inputs);
    const std::vector<std::string>& inputs = expanded.files;
    const std::size_t count = inputs.size();
    Reporter reporter(count);
    if (!reportUnmatched(expanded, reporter)) {
        return 1;
    }
    const PictureEncoding encoding = pictureEncoding(options, count + expanded.unmatched.size());
    const std::vector<std::string> outputs =
        picturePaths(inputs, options.output, count + expanded.unmatched.size(), encoding.format,
                     options.pictureFormat.has_value());
    // The budget decides how many designs are worked on at once, whatever
    // -j asks: no more jobs start than could each hold the least a design
    // takes, and a design whose share does not fit waits for room.
    const std::uint64_t limit = options.memoryLimit.value_or(defaultMemoryLimit());
    MemoryBudget budget(limit);
    settings.memoryLimit = limit;
    const int side = settings.height ? 0 : 1024;
    const std::uint64_t leastShare =
        pictureMemory(settings, settings.height ? *settings.width : side, settings.height ? *settings.height : side, 1) +
        kDrawingStackBytes;
    const auto mostJobs = static_cast<std::uint64_t>(optionRow("jobs")->highest);
    const int fitting = static_cast<int>(std::clamp<std::uint64_t>(limit / leastShare, 1, mostJobs));
    const JobShare jobs = shareJobs(std::min(options.jobs > 0 ? options.jobs : usableCores(), fitting), count);
    settings.drawingThreads = jobs.threadsPerPicture;
    const TimeLimit timeLimit(options.timeLimit);
    settings.cancel = timeLimit.flag();
    // Each job's threads that draw and compress its pictures, started with
    // its first (while its design is read) and kept for the rest, with the
    // drawing's pieces.
    std::vector<std::optional<DrawingThreads>> crews(static_cast<std::size_t>(std::max(jobs.jobs, 1)));
    auto renderOne = [&](std::size_t i, int job) {
        const std::string& input = inputs[i];
        if (const std::optional<std::string> replaced = inputAt(outputs[i], inputs)) {
            reporter.line(shownPath(input) + ": not rendered: the picture " + shownPath(outputs[i], true) +
                          " would replace the input " + shownPath(*replaced));
            return false;
        }
        if (!outputFolderIsWritable(outputs[i], reporter) || timeLimit.passed(shownPath(input), reporter)) {
            return false;
        }
        RenderSettings drawing = settings;
        if (settings.drawingThreads > 1) {
            std::optional<DrawingThreads>& crew = crews[static_cast<std::size_t>(job)];
            drawing.crew = crew ? &*crew : &crew.emplace(settings.drawingThreads);
        }
        BudgetShare share(budget);
        std::optional<LoadedDesign> loaded = loadDesign(input, options, reporter, &share, limit);
        std::optional<std::uint64_t> needed =
            loaded ? drawingMemory(loaded->design, settings) : std::optional<std::uint64_t>();
        if (loaded && needed && *needed > share.bytes() && input != kStandardStream) {
            // Waiting for a larger share while holding the records would hold
            // memory outside every share: let them go, wait, and read again.
            loaded.reset();
            if (!holdForDrawing(share, budget, *needed, shownPath(input), reporter)) {
                return false;
            }
            loaded = loadDesign(input, options, reporter, nullptr, limit, true);
            needed = loaded ? drawingMemory(loaded->design, settings) : std::optional<std::uint64_t>();
        }
        if (!loaded || (needed && !holdForDrawing(share, budget, *needed, shownPath(input), reporter)) ||
            timeLimit.passed(shownPath(input), reporter)) {
            return false;
        }
        if (!checkSomethingIsSewn(loaded->design, settings, options, shownPath(input), reporter)) {
            return false;
        }
        // Fewer designs left than jobs: this job may draw no more.
        const bool drawsAgain = i + static_cast<std::size_t>(jobs.jobs) < count;
        return writePicture(loaded->design, drawing, encoding, shownPath(input), outputs[i], reporter, drawsAgain);
    };
    const std::size_t failures = runInParallel(count, jobs.jobs, renderOne, reporter);
    reporter.finish();
    warnHeldBack(budget, options, jobs.jobs, count, reporter);
    const std::size_t given = count + expanded.unmatched.size();
    const std::size_t failed = failures + expanded.unmatched.size();
    if (given > 1) {
        reporter.line(std::to_string(given - failed) + " of " + std::to_string(given) + " designs rendered" +
                      (failed > 0 ? ", " + std::to_string(failed) + " failed" : std::string()));
    }
    return failed == 0 ? 0 : 1;
}

int runDemo(const Options& options)
{
    RenderSettings settings = options.render;
    settings.threads = paletteOption(options.palette);
    const PictureEncoding encoding = pictureEncoding(options, 1);
    const std::string output =
        picturePaths({"demo"}, options.output, 1, encoding.format, options.pictureFormat.has_value()).front();
    Reporter reporter(1);
    if (!outputFolderIsWritable(output, reporter)) {
        return 1;
    }
    Design design = demoDesign();
    MemoryBudget budget(options.memoryLimit.value_or(defaultMemoryLimit()));
    settings.memoryLimit = budget.limit();
    settings.drawingThreads = shareJobs(options.jobs, 1).threadsPerPicture;
    const TimeLimit timeLimit(options.timeLimit);
    settings.cancel = timeLimit.flag();
    BudgetShare share(budget);
    const std::optional<std::uint64_t> needed = drawingMemory(design, settings);
    if (needed && !holdForDrawing(share, budget, *needed, "demo", reporter)) {
        return 1;
    }
    return writePicture(design, settings, encoding, "demo", output, reporter) ? 0 : 1;
}

int runShapes(const Options&)
{
    for (const GSequinShapeTable::Entry& entry : gSequinShapeManager.list()) {
        const VSequinShape* shape = gSequinShapeManager.lookup(entry.identifier);
        const bool eccentric = shape != nullptr && shape->getIsEccentricFlag() != 0;
        std::printf("%s %s%s\n", entry.identifier.toString().c_str(), entry.name.c_str(),
                    eccentric ? " eccentric" : "");
    }
    return 0;
}

int runInfo(const Options& options)
{
    Reporter reporter(1);
    const ExpandedInputs expanded = expandWildcards(options.inputs);
    std::size_t failures = expanded.unmatched.size();
    if (!reportUnmatched(expanded, reporter)) {
        return 1;
    }
    for (const std::string& input : expanded.files) {
        std::optional<LoadedDesign> loaded = loadDesign(input, options, reporter);
        if (options.json) {
            // A design that fails has its line too, so that the lines follow the inputs.
            const std::string line =
                loaded ? factsJson(designFacts(loaded->design, shownPath(input), loaded->format->name,
                                               loaded->coloursFrom.empty() ? "" : shownPath(loaded->coloursFrom),
                                               options.render.param))
                       : failureJson(shownPath(input), reporter.lastLine());
            std::printf("%s\n", line.c_str());
        } else if (loaded) {
            printInfo(input, *loaded, options.render);
        }
        failures += loaded ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

int runConvert(const Options& options)
{
    const std::string& output = options.inputs[1];
    // Standard output takes stitch text, which a terminal or a pipe can show.
    const DesignWriter* writer = output == kStandardStream ? findDesignWriter("-.txt") : findDesignWriter(output);
    if (writer == nullptr) {
        throw UsageError("convert: the output must be a " + designWriterExtensions() +
                         " file or - (standard output), not " + shownPath(output));
    }
    const ExpandedInputs expanded = expandWildcards({options.inputs[0]});
    if (expanded.files.size() > 1) {
        throw UsageError("convert: " + shownPath(options.inputs[0]) + " matches " +
                         std::to_string(expanded.files.size()) + " files; convert takes one design");
    }
    Reporter reporter(1);
    if (!reportUnmatched(expanded, reporter)) {
        return 1;
    }
    const std::string& input = expanded.files[0];
    if (output != kStandardStream && inputAt(output, {input})) {
        reporter.line(shownPath(input) + ": not converted: " + shownPath(output) + " is the input itself");
        return 1;
    }
    if (!outputFolderIsWritable(output, reporter)) {
        return 1;
    }
    const std::optional<LoadedDesign> loaded = loadDesign(input, options, reporter);
    if (!loaded) {
        return 1;
    }
    std::vector<std::string> warnings;
    std::vector<unsigned char> bytes;
    try {
        bytes = writer->write(loaded->design, stemPart(output == kStandardStream ? input : output), warnings);
    } catch (const DesignError& error) {
        reporter.line(shownPath(input) + ": not converted to " + writer->name + ": " + error.what());
        return 1;
    }
    for (const std::string& warning : warnings) {
        reporter.line(shownPath(output, true) + (options.strict ? ": failed under --strict: " : ": warning: ") +
                      warning);
    }
    if (options.strict && !warnings.empty()) {
        return 1;
    }
    try {
        writeOutput(output, bytes);
    } catch (const FileError& error) {
        reporter.line(shownPath(output, true) + ": " + error.what());
        return 1;
    }
    return 0;
}

namespace {

constexpr std::size_t kStitchesPerThumbnailThread = 20000;

// A watchdog that ends the process with status 1 and one line once the time
// limit has passed, unless the output is being written by then (so that none
// is cut short) or the thumbnail is done.
class Deadline {
public:
    Deadline(double seconds, std::string name) : line_(printableText("draw3d: " + name))
    {
        watcher_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stage_ != kWorking; })) {
                std::fprintf(stderr, "%s: not drawn within the time limit of %g s (see --time-limit)\n",
                             line_.c_str(), seconds);
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
    }

    ~Deadline()
    {
        moveTo(kDone);
        watcher_.join();
    }

    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    void startWriting() { moveTo(kWriting); }

private:
    enum Stage { kWorking, kWriting, kDone };

    void moveTo(Stage stage)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stage_ = stage;
        }
        changed_.notify_all();
    }

    std::string line_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Stage stage_ = kWorking;
    std::thread watcher_;
};

}  // namespace

// The design's picture fitted inside the box, written into the output file
// itself (a thumbnail manager's own file): nothing is written when anything fails.
int runThumbnail(const Options& options)
{
    const std::string& input = options.inputs[0];
    const std::string& output = options.inputs[1];
    const std::string name = shownPath(input);
    Reporter reporter(1);
    if (inputAt(output, {input})) {
        reporter.line(name + ": no thumbnail: " + shownPath(output) + " is the input itself");
        return 1;
    }
    Deadline deadline(options.timeLimit.value_or(kThumbnailTimeLimit), name);
    try {
        const std::vector<unsigned char> bytes = input == kStandardStream ? readStandardInput() : readInputFile(input);
        const std::string path = options.format ? "design." + *options.format : input;
        // The deadline above covers the whole command, reading and writing too.
        DesignThumbnail thumbnail(bytes, path, name, options.memoryLimit.value_or(kThumbnailMemoryLimit), 0.0);
        // A design without colours takes those of its thread file, as render's pictures do.
        std::string coloursFrom;
        if (!giveThreadFileColours(thumbnail.design(), coloursFrom, input, options, reporter)) {
            return 1;
        }
        // Threads pay for themselves from some tens of thousands of stitches;
        // a folder of small designs is drawn fastest one process a core.
        const int threads = static_cast<int>(
            std::clamp<std::size_t>(thumbnail.stitchCount() / kStitchesPerThumbnailThread, 1, usableCores()));
        const Picture picture = thumbnail.draw(*options.render.fit, threads);
        const std::vector<unsigned char> png = encodePng(picture.pixels, picture.density, PngOptions{});
        deadline.startWriting();
        try {
            if (output == kStandardStream) {
                writeStandardOutput(png);
            } else {
                writeOutputFileInPlace(output, png);
            }
        } catch (const FileError& error) {
            reporter.line(shownPath(output, true) + ": " + error.what());
            return 1;
        }
    } catch (const FileError& error) {
        reporter.line(name + ": " + error.what());
        return 1;
    } catch (const ThumbnailError& error) {
        reporter.line(error.what());
        return 1;
    }
    return 0;
}

// The design sewn frame by frame into one animation file (by default the
// input's name with .webp beside it).
int runAnimate(const Options& options)
{
    const std::string& input = options.inputs[0];
    if (input == kStandardStream && !options.output) {
        throw UsageError("animate: a design from standard input needs -o naming its animation");
    }
    const std::string output = options.output ? *options.output : directoryPart(input) + stemPart(input) + ".webp";
    if (output == kStandardStream && standardOutputIsTerminal()) {
        throw UsageError("-o -: standard output is a terminal; send the animation to a file or a pipe");
    }
    const AnimationFormat format = animationFormat(output == kStandardStream ? "-.webp" : output, options.animation);
    RenderSettings settings = options.render;
    settings.threads = paletteOption(options.palette);
    const TimeLimit timeLimit(options.timeLimit);
    settings.cancel = timeLimit.flag();
    const std::string name = shownPath(input);
    Reporter reporter(1);
    if (inputAt(output, {input})) {
        reporter.line(name + ": not animated: " + shownPath(output) + " is the input itself");
        return 1;
    }
    if (!outputFolderIsWritable(output, reporter)) {
        return 1;
    }
    std::optional<LoadedDesign> loaded = loadDesign(input, options, reporter);
    if (!loaded) {
        return 1;
    }
    try {
        writeOutput(output, animationFile(loaded->design, settings, options, format));
        return 0;
    } catch (const RenderError& error) {
        reporter.line(name + ": " +
                      (error.cause() == RenderError::Cause::Cancelled ? "not animated within the time limit (see --time-limit)"
                                                                      : error.what()));
    } catch (const FileError& error) {
        reporter.line(shownPath(output, true) + ": " + error.what());
    } catch (const std::runtime_error& error) {
        reporter.line(name + ": " + error.what());
    }
    return 1;
}

int runCommand(const Options& options)
{
    switch (options.command) {
    case Command::Render:
        return runRender(options);
    case Command::Demo:
        return runDemo(options);
    case Command::Shapes:
        return runShapes(options);
    case Command::Info:
        return runInfo(options);
    case Command::Convert:
        return runConvert(options);
    case Command::Thumbnail:
        return runThumbnail(options);
    case Command::Animate:
        return runAnimate(options);
    case Command::Version:
        std::printf("draw3d %s\n", DRAW3D_VERSION);
        return 0;
    case Command::Help:
        break;
    }
    std::fputs(usageText().c_str(), stdout);
    return 0;
}
