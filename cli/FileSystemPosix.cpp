// The file system on POSIX systems.
#include "cli/FileSystem.h"

#include "api/Files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string resolvedFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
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

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

void makeDirectory(const std::string& path)
{
    // Each folder on the way, as mkdir -p makes them.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            throw FileError(std::string("cannot make the folder: ") + std::strerror(errno));
        }
    }
    if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && isDirectory(path))) {
        throw FileError(std::string("cannot make the folder: ") + std::strerror(errno));
    }
}
