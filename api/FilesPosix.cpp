// Files and signals on POSIX systems.
#include "api/Files.h"

#include "api/Paths.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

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
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return !owned_ || ::close(fd) == 0;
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

bool writeAll(int fd, const std::vector<unsigned char>& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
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

// The signals that end the command and remove its temporary files.
sigset_t& interruptSignals()
{
    static sigset_t signals = [] {
        sigset_t set;
        sigemptyset(&set);
        return set;
    }();
    return signals;
}

// Holds the interrupting signals off this thread while it exists, so that a
// handler never runs in a thread that is changing the temporary files.
class SignalsHeldOff {
public:
    SignalsHeldOff() { pthread_sigmask(SIG_BLOCK, &interruptSignals(), &before_); }
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;
    ~SignalsHeldOff() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_;
};

// The temporary files that writes have made and not yet renamed or removed.
// Whoever handles an interrupting signal takes the lock and never gives it
// back, so no file is made or renamed between the clean-up and the end.
class TemporaryFiles {
public:
    static TemporaryFiles& instance()
    {
        static TemporaryFiles files;
        return files;
    }

    int create(std::string& pattern)
    {
        const SignalsHeldOff held;
        const std::lock_guard<std::mutex> lock(mutex_);
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0) {
            paths_.insert(pattern);
        }
        return fd;
    }

    bool rename(const std::string& temporary, const std::string& target)
    {
        const SignalsHeldOff held;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            return false;
        }
        paths_.erase(temporary);
        return true;
    }

    void remove(const std::string& temporary)
    {
        const int cause = errno;
        {
            const SignalsHeldOff held;
            const std::lock_guard<std::mutex> lock(mutex_);
            ::unlink(temporary.c_str());
            paths_.erase(temporary);
        }
        errno = cause;
    }

    [[noreturn]] void removeAllAndExit(int signal)
    {
        mutex_.lock();
        for (const std::string& path : paths_) {
            ::unlink(path.c_str());
        }
        ::_exit(128 + signal);
    }

private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

// Only when no thread can wait for the signals. The thread it interrupts holds
// no lock of the files (it holds the signals off while it does), so taking
// the lock here waits at most for another thread's short rename.
extern "C" void removeTemporaryFilesAndExit(int signal)
{
    TemporaryFiles::instance().removeAllAndExit(signal);
}

// A temporary name beside the target whose last part is no longer than the
// folder allows, however long the target's own name is.
std::string temporaryPattern(const std::string& target)
{
    const std::string folder = directoryPart(target);
    const long allowed = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = allowed > 0 ? static_cast<std::size_t>(allowed) : std::size_t(NAME_MAX);
    const std::string suffix = ".XXXXXX";
    std::string name = target.substr(folder.size());
    if (name.size() + 1 + suffix.size() > longest) {
        name.resize(longest - 1 - suffix.size());
    }
    return folder + "." + name + suffix;
}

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

void syncFolder(const std::string& folder)
{
    // The rename is done; a folder that cannot be flushed leaves it as safe as the system keeps it.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The older file whose place a new one takes, when there is one.
struct Older {
    mode_t mode;
    uid_t owner;
    gid_t group;
};

void replaceFile(const std::string& target, const std::vector<unsigned char>& bytes, const std::optional<Older>& older)
{
    TemporaryFiles& temporaries = TemporaryFiles::instance();
    std::string temporary = temporaryPattern(target);
    FileDescriptor file(temporaries.create(temporary));
    if (file.get() < 0) {
        throw systemError("cannot create a file in the folder");
    }
    // The older file's owner and group stay where the system allows it (always
    // for root; else the file is the writer's own, as any file it makes); the
    // mode follows, as a change of owner can clear some of its bits.
    bool ok = !older || ::fchown(file.get(), older->owner, older->group) == 0 || errno == EPERM;
    ok = ok && ::fchmod(file.get(), older ? older->mode : newFileMode()) == 0 && writeAll(file.get(), bytes);
    // Without the flush a crash soon after the rename can leave an empty file in place of the old one.
    ok = ok && (::fsync(file.get()) == 0 || errno == EINVAL);
    ok = file.close() && ok;
    if (!ok || !temporaries.rename(temporary, target)) {
        temporaries.remove(temporary);
        throw systemError("cannot write");
    }
    syncFolder(directoryPart(target));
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
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            throw systemError("cannot write");
        }
        // Missing, or a link to a file yet to be made.
        replaceFile(followLinks(path), bytes, std::nullopt);
    } else if (S_ISDIR(status.st_mode)) {
        throw FileError("is a folder");
    } else if (S_ISREG(status.st_mode)) {
        const Older older{static_cast<mode_t>(status.st_mode & 07777), status.st_uid, status.st_gid};
        replaceFile(resolvedFile(path), bytes, older);
    } else {
        // Opening follows the links, to the terminal, pipe or device itself (as /dev/stdout is).
        writeDirectly(path, bytes);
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

void removeTemporaryFilesOnInterrupt()
{
    // Past the file size limit a write fails with EFBIG and cleans up after itself.
    std::signal(SIGXFSZ, SIG_IGN);
    TemporaryFiles::instance();
    sigset_t& signals = interruptSignals();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored by whoever started the command stays ignored.
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaddset(&signals, signal);
        }
    }
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &signals, &before);
    try {
        std::thread([] {
            int signal = 0;
            while (sigwait(&interruptSignals(), &signal) != 0) {
            }
            TemporaryFiles::instance().removeAllAndExit(signal);
        }).detach();
    } catch (const std::system_error&) {
        struct sigaction action {};
        action.sa_handler = removeTemporaryFilesAndExit;
        sigfillset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            if (sigismember(&signals, signal) == 1) {
                ::sigaction(signal, &action, nullptr);
            }
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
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
            throw systemError("cannot make the folder");
        }
    }
    if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && isDirectory(path))) {
        throw systemError("cannot make the folder");
    }
}
