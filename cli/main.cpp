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

int run(const Options& options)
{
    switch (options.command) {
    case Command::Render:
        return runRender(options);
    case Command::Demo:
        return runDemo(options);
    case Command::Shapes:
        return runShapes(options);
    case Command::Info:
        return runInfo(options);
    case Command::Convert:
        return runConvert(options);
    case Command::Version:
        std::printf("draw3d %s\n", DRAW3D_VERSION);
        return 0;
    case Command::Help:
        break;
    }
    std::fputs(usageText().c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        removeTemporaryFilesOnInterrupt();
        return run(parseOptions(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "draw3d: %s\ntry 'draw3d --help'\n", printableText(error.what()).c_str());
        return kUsageStatus;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "draw3d: %s\n", printableText(error.what()).c_str());
        return 1;
    }
}
