/*
 * Gives tests a folder of their own and runs the command in it as a separate process. A test
 * writes its input through ScratchFolder, calls runDraw3d with that folder, then checks the
 * status, the captured output and the files left behind. Setup that fails throws, so a test does
 * not go on with a missing folder, file or process.
 */
#include "io/CommandRunner.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Empties a folder depth first, because rmdir refuses one that still has entries. Failures are
// passed over, which lets the destructor call this without throwing.
void removeTree(const std::string& path)
{
    struct stat status {};
    // lstat does not follow links, so a link to a folder is unlinked itself and the folder it
    // points to keeps its contents.
    if (::lstat(path.c_str(), &status) != 0) {
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") {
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

ScratchFolder::ScratchFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/draw3d-test-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern holds the real folder name afterwards.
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
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder_.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    // readdir promises no order. Sorting by byte puts names with a leading dot before letters, so
    // ".b.png" comes before "a.png".
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// stat follows links: a link whose target is gone counts as missing, while a folder counts as
// existing.
bool fileExists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

CommandResult runDraw3d(const std::vector<std::string>& arguments, const std::string& folder)
{
    // The command's output goes to files outside the folder, so that listing
    // the folder shows only what the command wrote there.
    ScratchFolder capture;
    const std::string outPath = capture.path("stdout");
    const std::string errPath = capture.path("stderr");
    std::vector<std::string> words = {DRAW3D_COMMAND};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, which must stay unchanged until the process
    // is started.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order they were added. The output files are opened before the folder
    // changes, so a relative TMPDIR still resolves from the caller's folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    // The command is given as a path; PATH is not searched. The result is an error number, not -1
    // with errno.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot run " + words.front());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A command ended by a signal gives -1, which no normal exit status (0 to 255) can equal. The
    // output is read before capture goes out of scope and removes its files.
    return CommandResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(outPath), readText(errPath)};
}
