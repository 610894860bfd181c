/*
 * Starts the command under test as a child process and brings back its exit status, output and
 * peak memory, beside helpers for scratch folders and files. The constructor of RunningCommand
 * prepares files, arguments, environment, terminal and pipe before it forks; the child then only
 * wires up descriptors, applies limits and executes the command, while a detached thread may feed
 * its input. wait() reaps the child and then reads the captured files, so it must run while the
 * object and its capture folder still exist.
 */
#include "support/CommandRunner.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace {

void removeTree(const std::string& path)
{
    struct stat status {};
    // lstat looks at a link itself, so a link to a folder is unlinked and not entered: nothing
    // outside the tree goes. A path that does not exist is simply left.
    if (::lstat(path.c_str(), &status) != 0) {
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    // The contents go first, since rmdir removes only an empty folder.
                    removeTree(path + "/" + name);
                }
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

std::string readText(const std::string& path)
{
    const std::vector<unsigned char> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& stem)
{
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X in place, so the pattern must be writable and holds the real name
    // afterwards. Without TMPDIR the default stem gives /tmp/draw3d-test-XXXXXX.
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/" + stem + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    folder_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    removeTree(folder_);
}

std::string ScratchFolder::write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    const std::string target = path(name);
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + target);
    }
    return target;
}

std::string ScratchFolder::write(const std::string& name, const std::string& text) const
{
    return write(name, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<std::string> ScratchFolder::names() const
{
    return namesIn(folder_);
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder. readdir
    // promises no order, hence the sort.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // Stream buffer iterators pass every byte on, white space included.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path)
{
    struct stat status {};
    // stat follows links: a link to nothing counts as missing, and a folder counts as existing.
    return ::stat(path.c_str(), &status) == 0;
}

namespace {

// Writes the input and then zeros into the pipe until all is written or no one reads.
void feedPipe(int fd, std::vector<unsigned char> input, std::size_t zeros)
{
    std::size_t at = 0;
    while (at < input.size()) {
        // A write may take fewer bytes than offered, so the position moves on by what was taken.
        // With SIGPIPE ignored, a pipe without a reader shows as -1 here.
        const ssize_t put = ::write(fd, input.data() + at, input.size() - at);
        if (put <= 0) {
            ::close(fd);
            return;
        }
        at += static_cast<std::size_t>(put);
    }
    // The zeros go out from one 64 KiB block, so a huge count needs little memory: 100000 zeros
    // take at least two writes, of at most 65536 and then the rest.
    const std::vector<unsigned char> chunk(65536, 0);
    while (zeros > 0) {
        const ssize_t put = ::write(fd, chunk.data(), std::min(zeros, chunk.size()));
        if (put <= 0) {
            break;
        }
        zeros -= static_cast<std::size_t>(put);
    }
    ::close(fd);
}

}  // namespace

namespace {

// A user of this run's own, whom no other process can count against its limit.
uid_t userOfThisRun()
{
    // Process 123456 gets user 223456; the ids run from 200000 to 299999. The result depends on
    // the calling process, so parent and child get different ones.
    return static_cast<uid_t>(200000 + ::getpid() % 100000);
}

}  // namespace

// Tries the command with --version in a child that has become another user, and turns its exit
// code into a reason: 125 for a failure before the folder, 126 for the folder, anything else but 0
// for the command itself.
std::string whyOneProcessCannotRun(const std::string& folder)
{
    // An ordinary user runs the command as itself, so there is no change of user to try out.
    if (::getuid() != 0) {
        return std::string();
    }
    // As the run itself opens it.
    ::chmod(folder.c_str(), 0777);
    const pid_t pid = ::fork();
    if (pid < 0) {
        return "cannot start a process";
    }
    if (pid == 0) {
        const int nowhere = ::open("/dev/null", O_RDWR);
        // The group must change before the user: once root is given up, setgid would be refused.
        if (nowhere < 0 || ::dup2(nowhere, STDOUT_FILENO) < 0 || ::dup2(nowhere, STDERR_FILENO) < 0 ||
            ::setgid(65534) != 0 || ::setuid(userOfThisRun()) != 0) {
            ::_exit(125);
        }
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        char* const argv[] = {const_cast<char*>(DRAW3D_COMMAND), const_cast<char*>("--version"), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code; its -1 ends in the last message below.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) {
        return std::string();
    }
    const std::string asUser = "as root the test runs the command as another user (the process limit binds only "
                               "ordinary users), who ";
    if (code == 126) {
        return asUser + "cannot enter the folder " + folder + "; give TMPDIR a folder others can enter";
    }
    if (code == 125) {
        return "cannot become another user";
    }
    return asUser + "cannot run " + std::string(DRAW3D_COMMAND) +
           " (a folder on its way, or of its libraries, is closed to others); build in a folder others can enter";
}

RunningCommand::RunningCommand(const std::vector<std::string>& arguments, const std::string& folder,
                               const CommandSetting& setting)
{
    // The command's output goes to files outside the folder, so that listing
    // the folder shows only what the command wrote there.
    const std::string outPath = capture_.path("stdout");
    const std::string errPath = capture_.path("stderr");
    // With a pipe the file stays empty, and feedPipe sends the input instead.
    const std::string inPath = capture_.write("stdin", setting.inputThroughPipe ? std::vector<unsigned char>()
                                                                                : setting.input);
    std::vector<std::string> words = {DRAW3D_COMMAND};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here until the exec.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    auto given = [&](const std::string& entry) {
        for (const std::string& own : setting.environment) {
            // Compares the name with its '=': an own HOME=/x replaces HOME=/root, as the first
            // five characters agree, but leaves HOMEDIR=/y. An entry needs its '=', or the
            // compared length is 0 and everything inherited would match.
            if (own.compare(0, own.find('=') + 1, entry, 0, own.find('=') + 1) == 0) {
                return true;
            }
        }
        return false;
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The leak checker needs a thread of its own, which the thread limit refuses.
        if ((setting.oneProcessOnly && std::string(*entry).rfind("ASAN_OPTIONS=", 0) == 0) || given(*entry)) {
            continue;
        }
        environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), setting.environment.begin(), setting.environment.end());
    // The child may run as another user, who must be able to enter both folders; mkdtemp opens its
    // folder to the owner only.
    if (setting.oneProcessOnly) {
        environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
        ::chmod(folder.c_str(), 0777);
        ::chmod(capture_.folder().c_str(), 0777);
    }
    // Gathered only once the environment is complete, since a growing vector would move the
    // strings pointed to.
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    std::string terminalName;
    if (setting.outputToTerminal) {
        // This side keeps the master end and the child opens the other by name. O_NOCTTY keeps it
        // from becoming the controlling terminal of the tests.
        terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0) {
            throw std::runtime_error("cannot open a terminal");
        }
        terminalName = ::ptsname(terminal_);
        // wait() reads this file in every case and would throw if it were missing. What goes to
        // the terminal is not captured, so the result's output is empty.
        capture_.write("stdout", std::string());
    }
    if (!setting.outputFile.empty()) {
        capture_.write("stdout", std::string());
    }
    int pipeEnds[2] = {-1, -1};
    if (setting.inputThroughPipe && ::pipe(pipeEnds) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    // Writing to a pipe the command has closed must fail, not end the tests.
    std::signal(SIGPIPE, SIG_IGN);

    // Worked out before the fork, because getpid gives another number in the child.
    const uid_t ownUser = userOfThisRun();
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("cannot run " + words.front());
    }
    if (pid_ == 0) {
        // Only calls that are safe between fork and exec.
        const int in = setting.inputThroughPipe ? pipeEnds[0] : ::open(inPath.c_str(), O_RDONLY);
        // A terminal goes before an output file, and that before the captured file. The output
        // file is opened without O_CREAT, so it must exist already; a relative name counts from
        // the tests' own folder, as chdir comes later.
        const int out = setting.outputToTerminal    ? ::open(terminalName.c_str(), O_RDWR | O_NOCTTY)
                        : !setting.outputFile.empty() ? ::open(setting.outputFile.c_str(), O_WRONLY)
                                                      : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        // Were the child to keep the write end, the command would hold its own input open and
        // never see its end.
        if (setting.inputThroughPipe) {
            ::close(pipeEnds[1]);
        }
        // A limit of 0 is a real limit; only a negative one means none. It also binds the captured
        // output and error files.
        if (setting.fileSizeLimit >= 0) {
            const rlimit limit{static_cast<rlim_t>(setting.fileSizeLimit), static_cast<rlim_t>(setting.fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setting.oneProcessOnly) {
            // The limit binds only ordinary users: as root, first become a user of
            // this run's own, whom no other process can count against the limit.
            if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(ownUser) != 0)) {
                ::_exit(126);
            }
            // The process itself counts as one, so any further thread or process is refused.
            const rlimit limit{1, 1};
            ::setrlimit(RLIMIT_NPROC, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // With the read end closed here, writing fails once the command is gone, which ends the
    // feeding thread.
    if (setting.inputThroughPipe) {
        ::close(pipeEnds[0]);
        // The thread gets its own copy of the input and closes the write end itself, so it may
        // outlive both the setting and this object.
        std::thread(feedPipe, pipeEnds[1], setting.input, setting.zerosAfterInput).detach();
    }
}

RunningCommand::~RunningCommand()
{
    // After wait() the process id may belong to another process, so only a child not yet reaped is
    // killed.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) {
        ::close(terminal_);
    }
}

void RunningCommand::signal(int number) const
{
    ::kill(pid_, number);
}

CommandResult RunningCommand::wait()
{
    int status = 0;
    bool finished = false;
    struct rusage usage {};
    // Up to 600 looks, a tenth of a second apart, make the one minute allowed.
    for (int tenths = 0; tenths < 600 && !finished; ++tenths) {
        // With WNOHANG the call returns 0 while the child still runs. wait4 also gives the
        // resources used by just this child.
        finished = ::wait4(pid_, &status, WNOHANG, &usage) == pid_;
        if (!finished) {
            ::usleep(100000);
        }
    }
    if (!finished) {
        ::kill(pid_, SIGKILL);
        ::wait4(pid_, &status, 0, &usage);
    }
    reaped_ = true;
    // The status is -1 after a timeout and after an end by signal. ru_maxrss is taken as
    // kilobytes, as Linux reports it: 2048 becomes 2097152 bytes.
    return CommandResult{finished && WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(capture_.path("stdout")),
                         readText(capture_.path("stderr")), static_cast<long long>(usage.ru_maxrss) * 1024};
}

CommandResult runDraw3d(const std::vector<std::string>& arguments, const std::string& folder,
                        const CommandSetting& setting)
{
    // The temporary lives until wait() has returned, and the result holds copies, so it outlasts
    // the capture folder.
    return RunningCommand(arguments, folder, setting).wait();
}
