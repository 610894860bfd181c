/*
 * Reads and writes whole files through POSIX calls, and splits paths as plain text. A failure
 * becomes a FileError with the cause but not the path, which the caller has to add. Output goes to
 * a temporary file that is renamed over the target only after every step has succeeded. The
 * folder, stem and extension functions share the same two searches, so their results joined in
 * that order give back the path.
 */
#include "api/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Call this before anything else can change errno.
FileError systemError(const char* what)
{
    return FileError(std::string(what) + ": " + std::strerror(errno));
}

// Sole owner of a descriptor. A copy would close the same number twice, perhaps after the system
// had given it to another file. A negative number is allowed and is never closed by the
// destructor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now, reporting what close says (a full disk can show only here).
    bool close()
    {
        const int fd = fd_;
        // Cleared even if close fails, so that the destructor does not try again.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The permissions a newly created file gets. Reading the mask sets it for a
// moment; the files made meanwhile (by mkostemp, always 0600) do not depend on it.
mode_t newFileMode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // A mask of 022 gives 0644.
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::size_t lastSlash(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::size_t extensionDot(const std::string& path)
{
    // Comparing with the start of the last part also rejects a dot in a folder's name: in
    // "dir.d/file" the dot is at 3 and the name starts at 6.
    const std::size_t start = lastSlash(path);
    const std::size_t dot = path.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    return dot == std::string::npos || dot <= start ? std::string::npos : dot;
}

}  // namespace

std::vector<unsigned char> readInputFile(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        throw systemError("cannot open");
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        throw systemError("cannot read");
    }
    if (S_ISDIR(status.st_mode)) {
        throw FileError("is a folder, not a design file");
    }
    if (status.st_size > 0 && static_cast<unsigned long long>(status.st_size) > kMaxInputBytes) {
        throw FileError("is " + std::to_string(status.st_size) + " bytes, too large for a design");
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    while (true) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw systemError("cannot read");
        }
        if (got == 0) {
            return bytes;
        }
        // The limit is checked again while reading, because a pipe reports no useful size and a
        // file can grow after fstat.
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxInputBytes) {
            throw FileError("is too large for a design");
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const std::string directory = directoryPart(path);
    // The same folder keeps both names on one file system, which rename needs. "out/a.dst" gives
    // "out/.a.dst.XXXXXX", and mkostemp overwrites the X's in this string.
    std::string temporary = directory + "." + path.substr(lastSlash(path)) + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) {
        throw systemError("cannot create a file in the folder");
    }
    std::size_t written = 0;
    bool ok = ::fchmod(file.get(), newFileMode()) == 0;
    while (ok && written < bytes.size()) {
        // A write may take only part of the bytes, so each pass goes on from `written`. An empty
        // vector skips the loop and yields an empty file.
        const ssize_t put = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        ok = put > 0;
        written += ok ? static_cast<std::size_t>(put) : 0;
    }
    // close stands first so that it runs even after a failed write; its own failure also stops the
    // rename.
    ok = file.close() && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) {
        return;
    }
    // unlink can change errno, and the message must give the first cause.
    const int cause = errno;
    ::unlink(temporary.c_str());
    errno = cause;
    throw systemError("cannot write");
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) {
        return false;
    }
    // An inode number is unique only within its device, so both must match.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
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

void makeDirectory(const std::string& path)
{
    // An existing folder, or one another process has just made, counts as success; an existing
    // file of that name does not.
    if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && isDirectory(path))) {
        throw systemError("cannot make the folder");
    }
}

std::string directoryPart(const std::string& path)
{
    return path.substr(0, lastSlash(path));
}

std::string stemPart(const std::string& path)
{
    const std::size_t start = lastSlash(path);
    const std::size_t dot = extensionDot(path);
    // Only the last extension goes: "out/a.tar.gz" gives "a.tar".
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string extensionPart(const std::string& path)
{
    const std::size_t dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}
