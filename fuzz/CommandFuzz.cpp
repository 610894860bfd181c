// The draw3d command in-process: its argument parsing, its file naming and
// what it writes, over a small tree of files in a scratch folder. Whatever
// the arguments and files, the command ends with status 0, 1 or 2 (or a
// usage error), and leaves no temporary file behind.
//
// An input is the arguments, one a line, then an empty line, then the files:
// a line "=PATH" (PATH relative, at most one folder deep) and the bytes of
// the file up to the next line that starts with "=". Arguments that could
// reach outside the scratch folder (an absolute path, "..") are left out, and
// the command's memory is held to a small limit so that every run is quick.

#include "cli/Commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/FuzzInput.h"

using namespace draw3d;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMostArguments = 24;
constexpr std::size_t kMostFiles = 8;

// The scratch folder, made once; and the folder the fuzzer runs in, to come
// back to. Never destroyed, so that it outlives the removal of the folder at exit.
struct Scratch {
    fs::path folder;
    int home = -1;
};

const Scratch& scratch()
{
    static const Scratch* made = [] {
        auto* s = new Scratch;
        std::string pattern = (fs::temp_directory_path() / "draw3d-command-fuzz.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        s->folder = pattern;
        s->home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Standard input reads as empty, and pictures written to standard
        // output go nowhere.
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratch().folder, ignored);
        });
        return s;
    }();
    return *made;
}

bool staysInside(std::string_view path)
{
    return !path.empty() && path.front() != '/' && path.find("..") == std::string_view::npos;
}

// An argument that could name something outside the scratch folder, that
// would lift the memory limit, or that no command line can hold.
bool refused(const std::string& argument)
{
    // The limits are the harness's: a time limit would end the fuzzer's own process.
    if (argument.rfind("--memory-limit", 0) == 0 || argument.rfind("--time-limit", 0) == 0 ||
        argument.find('\0') != std::string::npos) {
        return true;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view value =
        equals == std::string::npos ? std::string_view(argument) : std::string_view(argument).substr(equals + 1);
    return !value.empty() && value != "-" && !staysInside(value);
}

struct Case {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> files;
};

Case decode(std::string_view text)
{
    Case c;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) {
            break;
        }
        if (c.arguments.size() < kMostArguments) {
            c.arguments.emplace_back(line);
        }
    }
    while (!text.empty() && text.front() == '=' && c.files.size() < kMostFiles) {
        const std::size_t nameEnd = text.find('\n');
        const std::string name(text.substr(1, nameEnd == std::string_view::npos ? std::string_view::npos : nameEnd - 1));
        text = nameEnd == std::string_view::npos ? std::string_view() : text.substr(nameEnd + 1);
        std::size_t contentEnd = text.find("\n=");
        contentEnd = contentEnd == std::string_view::npos ? text.size() : contentEnd + 1;
        c.files.emplace_back(name, std::string(text.substr(0, contentEnd)));
        text.remove_prefix(contentEnd);
    }
    return c;
}

// A file name the tree may hold: relative, not hidden, at most one folder deep.
bool plainName(const std::string& name)
{
    if (!staysInside(name) || name.front() == '.' || name.back() == '/' || name.find("/.") != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return false;
    }
    const std::size_t slash = name.find('/');
    return slash == std::string::npos || name.find('/', slash + 1) == std::string::npos;
}

void writeTree(const Case& c)
{
    for (const auto& [name, content] : c.files) {
        if (!plainName(name)) {
            continue;
        }
        const fs::path path = scratch().folder / name;
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(content.data(), 1, content.size(), file);
            std::fclose(file);
        }
    }
}

// A hidden file that the tree did not have and no argument named is a
// temporary file left behind.
bool leftTemporaryFiles(const std::vector<std::string>& arguments)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(scratch().folder, error); !error && it != fs::end(it);
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.front() != '.' || !it->is_regular_file()) {
            continue;
        }
        bool named = false;
        for (const std::string& argument : arguments) {
            const std::size_t slash = argument.find_last_of("/=");
            named = named || argument.substr(slash == std::string::npos ? 0 : slash + 1) == name ||
                    (argument.size() > 2 && argument[0] == '-' && argument[1] != '-' && argument.substr(2) == name);
        }
        if (!named) {
            return true;
        }
    }
    return false;
}

void emptyScratch()
{
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch().folder, ignored)) {
        fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Case c = decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (c.arguments.empty()) {
        return 0;
    }
    std::vector<std::string> arguments{c.arguments.front()};
    if (arguments.front() == "render" || arguments.front() == "demo" || arguments.front() == "thumbnail") {
        arguments.push_back("--memory-limit=16M");
    }
    for (std::size_t i = 1; i < c.arguments.size(); ++i) {
        if (!refused(c.arguments[i])) {
            arguments.push_back(c.arguments[i]);
        }
    }
    const Scratch& where = scratch();
    writeTree(c);
    fuzzCheck(::chdir(where.folder.c_str()) == 0, "the scratch folder can be entered");
    int status = 2;
    try {
        status = runCommand(parseOptions(arguments));
    } catch (const UsageError&) {
        status = 2;
    } catch (const std::exception&) {
        status = 1;
    }
    fuzzCheck(::fchdir(where.home) == 0, "the fuzzer's folder can be entered again");
    fuzzCheck(status >= 0 && status <= 2, "the command ends with status 0, 1 or 2");
    fuzzCheck(!leftTemporaryFiles(arguments), "the command leaves no temporary file behind");
    emptyScratch();
    return 0;
}
