#include "cli/Commands.h"
#include "api/MessageText.h"
#include "cli/FileSystem.h"
#include "cli/Interrupts.h"
#include "cli/Options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

using namespace draw3d;

namespace {

constexpr int kUsageStatus = 2;

// The arguments after the program's name. Windows hands main the ANSI code
// page's rendering of them, which loses the letters outside it: there they
// come from the wide command line, in UTF-8 as everything here is.
std::vector<std::string> argumentsOf(int argc, char** argv)
{
#if defined(_WIN32)
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i) {
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string argument(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), bytes, nullptr, nullptr);
            argument.resize(argument.size() - 1);
            arguments.push_back(std::move(argument));
        }
        LocalFree(wide);
        return arguments;
    }
#endif
    return std::vector<std::string>(argv + 1, argv + argc);
}

// What info, shapes, --version and --help print is their result: when it
// cannot all be written (a full disk, a closed pipe), the command failed.
int withStandardOutputWritten(int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return status;
    }
    const int cause = errno;
    std::fprintf(stderr, "draw3d: standard output: cannot write%s%s\n", cause != 0 ? ": " : "",
                 cause != 0 ? std::strerror(cause) : "");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
#if defined(_WIN32)
    // Lines end as everywhere else, and bytes written out stay as they are.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // Printed text stays in the buffer until the end, where a failure to
    // write it is seen with its cause.
    static char printed[1 << 16];
    if (!standardOutputIsTerminal()) {
        std::setvbuf(stdout, printed, _IOFBF, sizeof printed);
    }
    try {
        removeTemporaryFilesOnInterrupt();
        return withStandardOutputWritten(runCommand(parseOptions(argumentsOf(argc, argv))));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "draw3d: %s\ntry 'draw3d --help'\n", printableText(error.what()).c_str());
        return kUsageStatus;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "draw3d: %s\n", printableText(error.what()).c_str());
        return 1;
    }
}
