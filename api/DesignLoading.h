#pragma once

#include "io/Design.h"
#include "io/threads/ThreadFiles.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace draw3d {

// A design file that cannot be drawn. The message is one line that starts
// with the file's name and, when a reader failed, the format it read the file
// as: "FILE:LINE: read as TXT: ..." for a text line, "FILE: read as DST: ... (at
// byte N)" for a binary file; bytes without a name give the rest alone.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoadedDesign {
    Design design;
    const DesignFormat* format;
    std::string coloursFrom;  // the thread-colour file that gave the colours, if one did
};

// The names of the formats that can be read: "DST, EXP, ... or CSV".
std::string knownFormats();

// Reads the bytes of the file `path` in the format its content, or else its
// extension, names. The design has stitches; its warnings are left for the
// caller to report. Messages name the file `name`, or `path` when that is
// empty. Throws LoadError.
LoadedDesign readDesignBytes(const std::vector<unsigned char>& bytes, const std::string& path,
                             const std::string& name = std::string());

// Reads the bytes of a thread-colour file in the format the extension of
// `name` says. Throws DesignError, naming the extensions known when none fits.
ThreadList readThreadFileBytes(const std::vector<unsigned char>& bytes, const std::string& name);

// A thread-colour file's error with its place: "... (at line N)" or "(at byte N)".
std::string threadFileErrorText(const DesignError& error);

}  // namespace draw3d
