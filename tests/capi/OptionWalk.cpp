// Whether the walk over the options covers the table: every option that the
// C interface takes (it has fields of draw3d_options) and the command takes
// too must be among the flags given. The drawing threads have no flag: the
// pixels are the same for any number of them.
//     OptionWalk --flag...
#include "api/OptionTable.h"

#include <cstdio>
#include <set>
#include <string>

using namespace draw3d;

int main(int argc, char** argv)
{
    const std::set<std::string> walked(argv + 1, argv + argc);
    int missing = 0;
    for (const OptionRow& row : optionTable()) {
        if (row.fields[0] != '\0' && row.flag[0] != '\0' && walked.count(std::string("--") + row.flag) == 0) {
            std::fprintf(stderr, "OptionWalk: --%s (%s) is not walked: give it a design on which it shows\n",
                         row.flag, row.fields);
            ++missing;
        }
    }
    return missing == 0 ? 0 : 1;
}
