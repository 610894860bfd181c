#include "cli/Commands.h"
#include "api/Files.h"
#include "cli/Options.h"
#include "api/Paths.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr int kUsageStatus = 2;

}  // namespace

int main(int argc, char** argv)
{
    try {
        removeTemporaryFilesOnInterrupt();
        return runCommand(parseOptions(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "draw3d: %s\ntry 'draw3d --help'\n", printableText(error.what()).c_str());
        return kUsageStatus;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "draw3d: %s\n", printableText(error.what()).c_str());
        return 1;
    }
}
