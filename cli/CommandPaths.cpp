/*
 * Puts paths into the forms that format checks and messages need.
 */
#include "cli/CommandPaths.h"

#include "api/MessageText.h"
#include "api/Paths.h"

using namespace draw3d;

std::string lowerCaseExtension(const std::string& path)
{
    std::string extension = extensionPart(path);
    if (!extension.empty()) {
        // extensionPart keeps the dot; without an extension the result is empty.
        extension.erase(0, 1);
    }
    for (char& c : extension) {
        // Only ASCII letters change, whatever the locale.
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return extension;
}

std::string shownPath(const std::string& path, bool isOutput)
{
    if (path == kStandardStream) {
        return isOutput ? "standard output" : "standard input";
    }
    return printableText(path);
}
