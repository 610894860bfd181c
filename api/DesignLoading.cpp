/*
 * Turns bytes already in memory into a design or a thread list, and reader errors into messages
 * for people. readDesignBytes picks a format from the content and path, runs its reader and
 * rethrows a DesignError as a LoadError that names the file and format. Thread-colour files go by
 * name alone and keep their DesignError, which threadFileErrorText can put into words.
 */
#include "api/DesignLoading.h"

namespace draw3d {

namespace {

// The error names the format the file was read as: the content or the
// extension may have chosen it, and either can mislead.
// Bytes without a name get messages without one.
std::string describe(const std::string& path, const DesignFormat& format, const DesignError& error)
{
    const std::string what = std::string("read as ") + format.name + ": " + error.what();
    const std::string named = path.empty() ? std::string() : path + ": ";
    switch (error.where()) {
    case DesignError::Where::Line:
        // A line error with a path puts the position straight after it, as in "name:12: read as
        // ...". Without a path the line number moves to the end, as a byte position does in both
        // cases.
        if (path.empty()) {
            return what + " (at line " + std::to_string(error.position()) + ")";
        }
        return path + ":" + std::to_string(error.position()) + ": " + what;
    case DesignError::Where::Byte:
        return named + what + " (at byte " + std::to_string(error.position()) + ")";
    case DesignError::Where::Nowhere:
        break;
    }
    return named + what;
}

}  // namespace

std::string knownFormats()
{
    std::string names;
    const std::vector<DesignFormat>& formats = designFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Three formats read as "A, B or C", two as "A or B", and a single one stands alone.
        names += i == 0 ? "" : (i + 1 == formats.size() ? " or " : ", ");
        names += formats[i].name;
    }
    return names;
}

LoadedDesign readDesignBytes(const std::vector<unsigned char>& bytes, const std::string& path,
                             const std::string& name)
{
    // The name is for messages only; the format is still looked up by path. With no name the path
    // serves for both.
    const std::string& shown = name.empty() ? path : name;
    const DesignFormat* format = findDesignFormat(bytes, path);
    if (format == nullptr && shown.empty()) {
        throw LoadError("unknown format: its content does not say, and there is no file name whose extension could; "
                        "one of " + knownFormats());
    }
    if (format == nullptr) {
        throw LoadError(shown + ": unknown format: neither its content nor its extension says " + knownFormats());
    }
    LoadedDesign loaded{Design(), format, std::string()};
    // Only a DesignError is translated here; other exceptions, such as a failed allocation, pass
    // through unchanged.
    try {
        loaded.design = format->read(bytes);
    } catch (const DesignError& error) {
        throw LoadError(describe(shown, *format, error));
    }
    if (loaded.design.stitches.empty()) {
        // Every reader refuses such a file itself; nothing below can draw or measure it.
        throw LoadError(shown.empty() ? "no stitches" : shown + ": no stitches");
    }
    return loaded;
}

ThreadList readThreadFileBytes(const std::vector<unsigned char>& bytes, const std::string& name)
{
    const ThreadFileFormat* format = findThreadFileFormat(name);
    // The message lists the known extensions, each with its dot, since the name's ending is what
    // decides.
    if (format == nullptr) {
        std::string names;
        for (const ThreadFileFormat& known : threadFileFormats()) {
            names += std::string(names.empty() ? "" : ", ") + "." + known.extension;
        }
        throw DesignError("not a thread-colour file: its name ends in none of " + names);
    }
    return format->read(bytes);
}

// The text leaves out the file's name, so a caller that wants it shown must add it.
std::string threadFileErrorText(const DesignError& error)
{
    switch (error.where()) {
    case DesignError::Where::Line:
        return std::string(error.what()) + " (at line " + std::to_string(error.position()) + ")";
    case DesignError::Where::Byte:
        return std::string(error.what()) + " (at byte " + std::to_string(error.position()) + ")";
    case DesignError::Where::Nowhere:
        break;
    }
    return error.what();
}

}  // namespace draw3d
