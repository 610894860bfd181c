// The file system on POSIX systems.
#include "cli/FileSystem.h"

#include "api/Files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace draw3d;

std::string nameForComparison(const std::string& path)
{
    return path;
}

ExpandedInputs expandWildcards(const std::vector<std::string>& inputs)
{
    return ExpandedInputs{inputs, {}};
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    // stat follows links, so a link and its target give the same device and inode and count as one
    // file. A path that cannot be read makes the answer false, even when both arguments are the
    // same text.
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string resolvedFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    // An empty folder, as a bare file name leaves, is resolved as the current one. If that fails,
    // the empty text itself comes back, not ".".
    return ::realpath(folder.empty() ? "." : folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder;
}

bool isDirectory(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isLinkOrSpecialFile(const std::string& path)
{
    struct stat status {};
    // lstat looks at the entry itself, so a link to a regular file gives true here while
    // isRegularFile, which uses stat, gives true for it as well.
    return ::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

void makeDirectory(const std::string& path)
{
    // Each folder on the way, as mkdir -p makes them.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // For "a/b/c" the loop makes "a" and "a/b", and the call after it makes the last part. The
        // search starts at 1 to pass over the slash of an absolute path.
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            throw FileError(std::string("cannot make the folder: ") + std::strerror(errno));
        }
    }
    // Something already there is accepted at the end only if it is a folder, so a regular file of
    // that name is an error.
    if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && isDirectory(path))) {
        throw FileError(std::string("cannot make the folder: ") + std::strerror(errno));
    }
}

std::string fileInAnyCase(const std::string& path)
{
    if (isRegularFile(path)) {
        return path;
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto lower = [](std::string text) {
        // Bytes outside A to Z stay as they are, so the comparison does not depend on the locale.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return text;
    };
    const std::string wanted = lower(name);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return std::string();
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        if (lower(entry->d_name) == wanted) {
            found.emplace_back(entry->d_name);
        }
    }
    ::closedir(listing);
    // readdir promises no order, so sorting makes the choice repeatable.
    std::sort(found.begin(), found.end());
    for (const std::string& entry : found) {
        // A path without a slash gives a bare name back, not one with "./" in front.
        const std::string candidate = slash == std::string::npos ? entry : folder + entry;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return std::string();
}
