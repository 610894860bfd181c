/*
 * Cuts a path into folder, stem and extension, and joins a folder to a name, working on the text
 * alone. The three pieces are cut at the same two positions, the end of the folder part and the
 * extension's dot, so put together in order they give the path back unchanged.
 */
#include "api/Paths.h"

namespace draw3d {

namespace {

#if defined(_WIN32)
constexpr char kPreferredSeparator = '\\';
#else
constexpr char kPreferredSeparator = '/';
#endif

// The index just past the last separator or drive colon, 0 without either: 4 for "dir/name.ext".
std::size_t lastSlash(const std::string& path)
{
    std::size_t at = path.size();
    while (at > 0 && !isSeparator(path[at - 1]) && !isDriveColon(path, at - 1)) {
        --at;
    }
    return at;
}

std::size_t extensionDot(const std::string& path)
{
    const std::size_t start = lastSlash(path);
    // In "a.b/c" the last dot is at 1 and the name starts at 4, so a folder's dot gives no
    // extension.
    const std::size_t dot = path.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    return dot == std::string::npos || dot <= start ? std::string::npos : dot;
}

}  // namespace

bool isSeparator(char c)
{
#if defined(_WIN32)
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

bool isDriveColon(const std::string& path, std::size_t at)
{
#if defined(_WIN32)
    const char letter = at == 1 ? path[0] : '\0';
    return path[at] == ':' && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
#else
    (void)path;
    (void)at;
    return false;
#endif
}

bool endsWithSeparator(const std::string& path)
{
    return !path.empty() && isSeparator(path.back());
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    // The empty test must come first, as size() - 1 would wrap around. A separator after "C:"
    // would turn the drive's current folder into its root.
    if (folder.empty() || endsWithSeparator(folder) || isDriveColon(folder, folder.size() - 1)) {
        return folder + name;
    }
    // The separator the folder was typed with, so that a message shows the path one way.
    char separator = kPreferredSeparator;
    // With mixed separators the last one wins.
    for (const char c : folder) {
        separator = isSeparator(c) ? c : separator;
    }
    return folder + separator + name;
}

std::string directoryPart(const std::string& path)
{
    return path.substr(0, lastSlash(path));
}

std::string stemPart(const std::string& path)
{
    const std::size_t start = lastSlash(path);
    const std::size_t dot = extensionDot(path);
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string extensionPart(const std::string& path)
{
    const std::size_t dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

}  // namespace draw3d
