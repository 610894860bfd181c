/*
 * Keeps the table of formats and picks the one for a file. The bytes come first: the first entry
 * in table order whose signature test accepts them wins, whatever the extension says. The
 * extension is used only when no test accepts them.
 */
#include "io/Design.h"
#include "io/FormatReaders.h"

#include <cctype>

namespace {

// The extension of the last component of a path, lower case, without the dot.
std::string lowerCaseExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "v2.1/rose" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        // tolower needs a value that an unsigned char can hold; a negative char would be undefined
        // behaviour.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

}  // namespace

const std::vector<DesignFormat>& designFormats()
{
    // Built once, on first use, and kept until exit, so the pointers into it that findDesignFormat
    // returns stay valid.
    static const std::vector<DesignFormat> formats = {
        dstFormat(),
        expFormat(),
        textFormat(),
        pesFormat(),
        pecFormat(),
        jefFormat(),
        vp3Format(),
        xxxFormat(),
        u01Format(),
        dsbFormat(),
        dszFormat(),
        csvFormat(),
        husFormat(),
        vipFormat(),
    };
    return formats;
}

const DesignFormat* findDesignFormat(const std::vector<unsigned char>& bytes, const std::string& path)
{
    for (const DesignFormat& format : designFormats()) {
        if (format.recognises != nullptr && format.recognises(bytes)) {
            return &format;
        }
    }
    const std::string extension = lowerCaseExtension(path);
    if (extension.empty()) {
        return nullptr;
    }
    for (const DesignFormat& format : designFormats()) {
        for (const std::string& candidate : format.extensions) {
            if (candidate == extension) {
                return &format;
            }
        }
    }
    return nullptr;
}
