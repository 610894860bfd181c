#include "api/OptionTable.h"
#include "cli/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace draw3d;

namespace {

const char* commandFor(const OptionRow& row)
{
    const std::pair<unsigned, const char*> commands[] = {
        {ForRender, "render"}, {ForDemo, "demo"}, {ForInfo, "info"}, {ForConvert, "convert"}, {ForShapes, "shapes"},
        {ForThumbnail, "thumbnail"}, {ForAnimate, "animate"}};
    for (const auto& [mask, name] : commands) {
        if ((row.commands & mask) != 0) {
            return name;
        }
    }
    return nullptr;
}

}  // namespace

// The command has a rule for every row with a flag: a value it refuses is a
// usage error, never a row it cannot read.
TEST(OptionRows, TheCommandReadsEveryRow)
{
    for (const OptionRow& row : optionTable()) {
        const char* command = commandFor(row);
        if (row.flag[0] == '\0') {
            continue;
        }
        ASSERT_NE(command, nullptr) << row.flag;
        std::vector<std::string> arguments = {command, std::string("--") + row.flag};
        if (row.value != OptionValue::Switch) {
            arguments.push_back("\x7f");
        }
        try {
            parseOptions(arguments);
        } catch (const UsageError&) {
        }
    }
}
