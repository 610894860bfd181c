// Design files read and pictures written on POSIX systems.
#include "api/Files.h"

#include "api/MessageText.h"
#include "api/Paths.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace draw3d {

namespace {

FileError systemError(const char* what, int cause = errno)
{
    return FileError(std::string(what) + ": " + std::strerror(cause));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd, bool owned = true) : fd_(fd), owned_(owned) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0 && owned_) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now, reporting what close says (a full disk can show only here).
    // Interrupted, the descriptor is closed all the same, and what was written
    // has been handed over.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return !owned_ || ::close(fd) == 0 || errno == EINTR;
    }

private:
    int fd_;
    bool owned_;
};

// The permissions a newly created file gets. Reading the mask sets it for a
// moment; the files made meanwhile (by mkostemp, always 0600) do not depend on it.
mode_t newFileMode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// Waits until a descriptor opened without blocking can go on.
void waitFor(int fd, short events)
{
    pollfd entry{fd, events, 0};
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t length)
{
    std::size_t written = 0;
    while (written < length) {
        const ssize_t put = ::write(fd, bytes + written, length - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(fd, POLLOUT);
            continue;
        }
        if (put <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(put);
    }
    return true;
}

bool writeAll(int fd, const std::vector<unsigned char>& bytes)
{
    return writeAll(fd, bytes.data(), bytes.size());
}

// Holds the interrupting signals off this thread while it exists, so that a
// handler never runs in a thread that is changing the temporary files.
class SignalsHeldOff {
public:
    SignalsHeldOff() { pthread_sigmask(SIG_BLOCK, &signalsHeldOffByWrites(), &before_); }
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;
    ~SignalsHeldOff() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_;
};

// A folder held open while a file in it is replaced: the temporary file is
// made, renamed and removed through the folder itself, whatever becomes of
// its path meanwhile (a folder moved during a batch takes no stray file along).
class Folder {
public:
    explicit Folder(const std::string& path)
    {
        const char* name = path.empty() ? "." : path.c_str();
        fd_ = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#if defined(O_PATH)
        if (fd_ < 0 && errno == EACCES) {
            // A folder that may be written but not listed: it can be neither listed nor flushed.
            fd_ = ::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
            readable_ = false;
        }
#endif
        if (fd_ < 0) {
            throw systemError("cannot create a file in the folder");
        }
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { ::close(fd_); }

    int get() const { return fd_; }
    bool readable() const { return readable_; }

private:
    int fd_ = -1;
    bool readable_ = true;
};

// Temporary files are named ".NAME.draw3d-XXXXXX" (six letters or digits) beside
// the file they will replace; nothing else is taken for one.
constexpr char kTemporaryMark[] = ".draw3d-";
constexpr std::size_t kTemporaryMarkLength = sizeof kTemporaryMark - 1;
constexpr std::size_t kTemporaryLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isTemporaryName(const std::string& name)
{
    const std::size_t tail = kTemporaryMarkLength + kTemporaryLetters;
    if (name.size() < 1 + tail || name[0] != '.' ||
        name.compare(name.size() - tail, kTemporaryMarkLength, kTemporaryMark) != 0) {
        return false;
    }
    for (std::size_t i = name.size() - kTemporaryLetters; i < name.size(); ++i) {
        if (std::strchr(kLetters, name[i]) == nullptr || name[i] == '\0') {
            return false;
        }
    }
    return true;
}

// A temporary name for the file, no longer than the folder allows however long
// the file's own name is; the last letters are filled in when it is made.
std::string temporaryName(const Folder& folder, const std::string& name)
{
    const long allowed = ::fpathconf(folder.get(), _PC_NAME_MAX);
    const std::size_t longest = allowed > 0 ? static_cast<std::size_t>(allowed) : std::size_t(NAME_MAX);
    const std::size_t tail = kTemporaryMarkLength + kTemporaryLetters;
    std::string stem = name;
    if (1 + stem.size() + tail > longest) {
        stem.resize(longest - 1 - tail);
    }
    return "." + stem + kTemporaryMark + std::string(kTemporaryLetters, 'X');
}

// A temporary file untouched for this long, whose writer holds no lock on it,
// was left by a run that ended without its clean-up (killed, say).
constexpr time_t kStaleSeconds = 60;

// The temporary files that writes have made and not yet renamed or removed,
// each by its folder's descriptor and its name.
class TemporaryFiles {
public:
    static TemporaryFiles& instance()
    {
        static TemporaryFiles files;
        return files;
    }

    // Opens a new temporary file in the folder, locked against being swept as
    // stale while it is written; the name's last letters are chosen here.
    int create(const Folder& folder, std::string& name)
    {
        const SignalsHeldOff held;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (int tries = 0; tries < 100; ++tries) {
            for (std::size_t i = name.size() - kTemporaryLetters; i < name.size(); ++i) {
                name[i] = kLetters[random_() % (sizeof kLetters - 1)];
            }
            int fd = -1;
            do {
                fd = ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            } while (fd < 0 && errno == EINTR);
            if (fd >= 0) {
                ::flock(fd, LOCK_EX | LOCK_NB);
                files_.insert({folder.get(), name});
                return fd;
            }
            if (errno != EEXIST) {
                return -1;
            }
        }
        return -1;
    }

    bool rename(const Folder& folder, const std::string& temporary, const std::string& target)
    {
        const SignalsHeldOff held;
        const std::lock_guard<std::mutex> lock(mutex_);
        int done = -1;
        do {
            done = ::renameat(folder.get(), temporary.c_str(), folder.get(), target.c_str());
        } while (done != 0 && errno == EINTR);
        if (done != 0) {
            return false;
        }
        files_.erase({folder.get(), temporary});
        return true;
    }

    void remove(const Folder& folder, const std::string& temporary)
    {
        const int cause = errno;
        {
            const SignalsHeldOff held;
            const std::lock_guard<std::mutex> lock(mutex_);
            ::unlinkat(folder.get(), temporary.c_str(), 0);
            files_.erase({folder.get(), temporary});
        }
        errno = cause;
    }

    // Removes the temporary files of earlier runs that were left behind in
    // the folder: ours by name and owner, untouched for a while, and locked
    // by no writer. Each folder is looked through once a run.
    void sweep(const Folder& folder)
    {
        struct stat status {};
        if (!folder.readable() || ::fstat(folder.get(), &status) != 0) {
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!swept_.insert({status.st_dev, status.st_ino}).second) {
                return;
            }
        }
        const int listing = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (entries == nullptr) {
            if (listing >= 0) {
                ::close(listing);
            }
            return;
        }
        std::vector<std::string> stale;
        while (const dirent* entry = ::readdir(entries)) {
            if (isTemporaryName(entry->d_name) && isStale(folder, entry->d_name)) {
                stale.emplace_back(entry->d_name);
            }
        }
        ::closedir(entries);
        const SignalsHeldOff held;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& name : stale) {
            if (files_.count({folder.get(), name}) == 0) {
                ::unlinkat(folder.get(), name.c_str(), 0);
            }
        }
    }

    // Whoever handles an interrupt takes the lock and never gives it back, so
    // no file is made or renamed between the clean-up and the end.
    [[noreturn]] void removeAllAndExit(int status)
    {
        mutex_.lock();
        for (const auto& file : files_) {
            ::unlinkat(file.first, file.second.c_str(), 0);
        }
        ::_exit(status);
    }

private:
    static bool isStale(const Folder& folder, const char* name)
    {
        struct stat status {};
        if (::fstatat(folder.get(), name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid() || status.st_mtime > ::time(nullptr) - kStaleSeconds) {
            return false;
        }
        const FileDescriptor file(::openat(folder.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        return file.get() >= 0 && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0;
    }

    std::mutex mutex_;
    std::set<std::pair<int, std::string>> files_;
    std::set<std::pair<dev_t, ino_t>> swept_;
    std::minstd_rand random_{static_cast<std::minstd_rand::result_type>(std::random_device()() ^ ::getpid())};
};

// What a path names once every link on its last part is followed.
std::string followLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            throw systemError("cannot read the link");
        }
        target.resize(static_cast<std::size_t>(length));
        path = !target.empty() && target[0] == '/' ? target : directoryPart(path) + target;
    }
    throw systemError("cannot write", ELOOP);
}

// The file a path names once every link on the way is followed.
std::string resolvedFile(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Makes the rename last through a crash. Some file systems cannot flush a
// folder (EINVAL), and one opened only to make files in cannot be flushed;
// the rename is then as safe as the system keeps it.
bool syncFolder(const Folder& folder)
{
    if (!folder.readable()) {
        return true;
    }
    int done = -1;
    do {
        done = ::fsync(folder.get());
    } while (done != 0 && errno == EINTR);
    return done == 0 || errno == EINVAL;
}

// The older file whose place a new one takes, when there is one.
struct Older {
    mode_t mode;
    uid_t owner;
    gid_t group;
};

bool flush(int fd)
{
    int done = -1;
    do {
        done = ::fsync(fd);
    } while (done != 0 && errno == EINTR);
    // A file that cannot be flushed (EINVAL) is as safe as the system keeps it.
    return done == 0 || errno == EINVAL;
}

void replaceFile(const std::string& target, const FileBytes& make, const std::optional<Older>& older)
{
    TemporaryFiles& temporaries = TemporaryFiles::instance();
    const Folder folder(directoryPart(target));
    temporaries.sweep(folder);
    const std::string name = target.substr(directoryPart(target).size());
    std::string temporary = temporaryName(folder, name);
    FileDescriptor file(temporaries.create(folder, temporary));
    if (file.get() < 0) {
        throw systemError("cannot create a file in the folder");
    }
    // The older file's owner and group stay where the system allows it (always
    // for root; else the file is the writer's own, as any file it makes); the
    // mode follows, as a change of owner can clear some of its bits.
    bool ok = !older || ::fchown(file.get(), older->owner, older->group) == 0 || errno == EPERM;
    ok = ok && ::fchmod(file.get(), older ? older->mode : newFileMode()) == 0;
    if (ok) {
        try {
            make([&file](const unsigned char* bytes, std::size_t length) {
                if (!writeAll(file.get(), bytes, length)) {
                    throw systemError("cannot write");
                }
            });
        } catch (...) {
            file.close();
            temporaries.remove(folder, temporary);
            throw;
        }
    }
    // Without the flush a crash soon after the rename can leave an empty file in place of the old one.
    ok = ok && flush(file.get());
    ok = file.close() && ok;
    if (!ok || !temporaries.rename(folder, temporary, name)) {
        temporaries.remove(folder, temporary);
        throw systemError("cannot write");
    }
    if (!syncFolder(folder)) {
        // The new file is in place and whole, but a crash could yet undo the rename.
        throw systemError("cannot write");
    }
}

void writeDirectly(const std::string& target, const std::vector<unsigned char>& bytes)
{
    // Without O_NONBLOCK a pipe that no one reads would keep the command waiting for ever.
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENXIO) {
            throw FileError("is a pipe that no one reads");
        }
        throw systemError("cannot open");
    }
    const bool ok = writeAll(file.get(), bytes);
    if (!file.close() || !ok) {
        throw systemError("cannot write");
    }
}

FileError tooLarge(const std::string& size)
{
    return FileError("is " + size + " bytes, too large for a design (at most " + withThousands(kMaxInputBytes) +
                     " bytes)");
}

std::vector<unsigned char> readAll(const FileDescriptor& file)
{
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        throw systemError("cannot read");
    }
    const bool terminal = S_ISCHR(status.st_mode) && ::isatty(file.get()) == 1;
    if (S_ISDIR(status.st_mode)) {
        throw FileError("is a folder, not a design file");
    }
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode) && !terminal) {
        throw FileError("is a device, not a design file");
    }
    if (S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) > kMaxInputBytes) {
        throw tooLarge(withThousands(static_cast<unsigned long long>(status.st_size)));
    }
    std::vector<unsigned char> bytes;
    if (S_ISREG(status.st_mode)) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    unsigned char chunk[65536];
    while (true) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                waitFor(file.get(), POLLIN);
                continue;
            }
            throw systemError("cannot read");
        }
        if (got == 0) {
            return bytes;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxInputBytes) {
            throw tooLarge("more than " + withThousands(kMaxInputBytes));
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

}  // namespace

std::vector<unsigned char> readInputFile(const std::string& path)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        throw systemError("cannot open");
    }
    return readAll(file);
}

std::vector<unsigned char> readStandardInput()
{
    return readAll(FileDescriptor(STDIN_FILENO, false));
}

void writeStandardOutput(const std::vector<unsigned char>& bytes)
{
    if (!writeAll(STDOUT_FILENO, bytes)) {
        throw systemError("cannot write");
    }
}

void writeOutputFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    writeOutputFile(path, [&bytes](const ByteSink& put) { put(bytes.data(), bytes.size()); });
}

void writeOutputFile(const std::string& path, const FileBytes& make)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            throw systemError("cannot write");
        }
        // Missing, or a link to a file yet to be made.
        replaceFile(followLinks(path), make, std::nullopt);
    } else if (S_ISDIR(status.st_mode)) {
        throw FileError("is a folder");
    } else if (S_ISREG(status.st_mode)) {
        const Older older{static_cast<mode_t>(status.st_mode & 07777), status.st_uid, status.st_gid};
        replaceFile(resolvedFile(path), make, older);
    } else {
        // Opening follows the links, to the terminal, pipe or device itself (as /dev/stdout is).
        writeDirectly(path, madeBytes(make));
    }
}

void writeOutputFileInPlace(const std::string& path, const std::vector<unsigned char>& bytes)
{
    struct stat status {};
    const bool existed = ::stat(path.c_str(), &status) == 0;
    if (existed && S_ISDIR(status.st_mode)) {
        throw FileError("is a folder");
    }
    if (existed && !S_ISREG(status.st_mode)) {
        writeDirectly(path, bytes);
        return;
    }
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        throw systemError("cannot write");
    }
    bool ok = writeAll(file.get(), bytes);
    int cause = errno;
    if (!ok) {
        [[maybe_unused]] const int emptied = ::ftruncate(file.get(), 0);
    }
    if (!file.close() && ok) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        if (!existed) {
            ::unlink(path.c_str());
        }
        throw systemError("cannot write", cause);
    }
}

void checkOutputFolder(const std::string& path)
{
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        return;
    }
    const std::string folder = directoryPart(exists ? resolvedFile(path) : followLinks(path));
    const char* name = folder.empty() ? "." : folder.c_str();
    if (::stat(name, &status) != 0) {
        throw systemError("cannot create a file in the folder");
    }
    if (!S_ISDIR(status.st_mode)) {
        throw systemError("cannot create a file in the folder", ENOTDIR);
    }
    if (::access(name, W_OK | X_OK) != 0) {
        throw systemError("cannot create a file in the folder");
    }
}

sigset_t& signalsHeldOffByWrites()
{
    // Whoever adds signals asks for them first: the list is made now, not in a handler.
    TemporaryFiles::instance();
    static sigset_t signals = [] {
        sigset_t set;
        sigemptyset(&set);
        return set;
    }();
    return signals;
}

void removeTemporaryFilesAndExit(int status)
{
    TemporaryFiles::instance().removeAllAndExit(status);
}

}  // namespace draw3d
