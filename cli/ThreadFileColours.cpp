/*
 * Takes a loaded design's thread colours from a separate file, either the one the options name or
 * one found beside the design. The choice of file comes first, then reading and parsing. The
 * design is changed only after both succeed, so an unreadable file leaves its threads as they
 * were. Failures of either kind become one reported line, and whether the file was asked for
 * decides if the caller sees false.
 */
#include "cli/ThreadFileColours.h"

#include "api/Files.h"
#include "cli/CommandPaths.h"
#include "cli/FileSystem.h"
#include "io/threads/ColourBlocks.h"
#include "io/threads/ThreadFiles.h"

using namespace draw3d;

namespace {

// The threads of a thread file; throws DesignError and FileError.
ThreadList readThreadFile(const std::string& path)
{
    return readThreadFileBytes(readInputFile(path), path);
}

// The thread file beside a design: its name with the extension replaced, in
// any case ("GEO.COL" beside "geo.dst").
std::string sideThreadFile(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "v1.2/geo" the whole path is the stem,
    // while "a/geo.dst" gives "a/geo".
    const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                 ? path
                                 : path.substr(0, dot);
    // The order of the formats decides when several such files exist: the first one found wins.
    for (const ThreadFileFormat& format : threadFileFormats()) {
        const std::string found = fileInAnyCase(stem + "." + format.extension);
        if (!found.empty()) {
            return found;
        }
    }
    return std::string();
}

}  // namespace

bool giveThreadFileColours(LoadedDesign& loaded, const std::string& path, const Options& options,
                           Reporter& reporter)
{
    const bool asked = options.colours.has_value();
    // A named file replaces even colours the design already carries; the search beside it needs a
    // real path, which the standard stream lacks.
    if (!asked && (!loaded.design.threads.empty() || path == kStandardStream)) {
        return true;
    }
    const std::string file = asked ? *options.colours : sideThreadFile(path);
    if (file.empty()) {
        return true;
    }
    const std::string failure = shownPath(file) + (asked ? ": " : ": warning: its colours are not used: ");
    try {
        const ThreadList list = readThreadFile(file);
        for (const std::string& note : list.warnings) {
            reporter.line(shownPath(file) + ": warning: " + note);
        }
        assignBlockThreads(loaded.design, list.threads);
        loaded.coloursFrom = file;
        return true;
    } catch (const DesignError& error) {
        reporter.line(failure + threadFileErrorText(error));
    } catch (const FileError& error) {
        reporter.line(failure + error.what());
    }
    return !asked;
}
