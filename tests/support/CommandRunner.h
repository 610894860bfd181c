#pragma once

#include <string>
#include <vector>

// A fresh folder for one test, removed with everything in it afterwards.
class ScratchFolder {
public:
    // Its name begins with `stem`, UTF-8 in any script.
    explicit ScratchFolder(const std::string& stem = "draw3d-test");
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    std::string write(const std::string& name, const std::string& text) const;
    // The names in the folder, sorted; hidden files (temporary pictures) included.
    std::vector<std::string> names() const;

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

// The names in a folder, sorted, hidden ones included.
std::vector<std::string> namesIn(const std::string& folder);

std::vector<unsigned char> readBytes(const std::string& path);
bool fileExists(const std::string& path);

struct CommandResult {
    int status;
    std::string out;
    std::string err;
    // The most memory the process had resident at once, bytes; -1 where it cannot be told.
    long long peakMemory = -1;
};

// How the command's process is set up beyond its arguments.
struct CommandSetting {
    std::vector<unsigned char> input;  // standard input
    bool inputThroughPipe = false;     // else a regular file
    std::size_t zerosAfterInput = 0;   // through the pipe after the input
    bool outputToTerminal = false;     // standard output a terminal, else a file
    std::string outputFile;            // standard output this file (/dev/full, say), else one captured
    long long fileSizeLimit = -1;      // bytes, when not negative
    bool oneProcessOnly = false;       // no thread can be started (as an ordinary user)
    std::vector<std::string> environment;  // NAME=VALUE, in place of any of the same name
};

// Why the command cannot be run in the folder with oneProcessOnly: as root
// it runs as another user, who may not reach the command or the folder (a
// clone inside a folder only its owner can enter). Empty when it can.
std::string whyOneProcessCannotRun(const std::string& folder);

// Runs the draw3d command with these arguments in the folder, standard input
// empty unless told otherwise. A run that takes over a minute is ended (status -1).
CommandResult runDraw3d(const std::vector<std::string>& arguments, const std::string& folder,
                        const CommandSetting& setting = CommandSetting());

// A run of the command that the test may interrupt (on Windows, with the
// settings runDraw3d takes there).
class RunningCommand {
public:
    RunningCommand(const std::vector<std::string>& arguments, const std::string& folder,
                   const CommandSetting& setting = CommandSetting());
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
    ~RunningCommand();

#if defined(_WIN32)
    // The process's id, to find the windows it makes.
    unsigned long processId() const { return processId_; }
#else
    void signal(int number) const;
#endif
    CommandResult wait();

private:
    ScratchFolder capture_;
#if defined(_WIN32)
    void* process_ = nullptr;  // its HANDLE
    unsigned long processId_ = 0;
#else
    int pid_ = -1;
    bool reaped_ = false;
    int terminal_ = -1;  // kept open while the command runs
#endif
};
