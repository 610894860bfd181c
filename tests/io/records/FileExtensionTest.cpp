#include "io/records/FileExtension.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

struct ExtensionCase {
    const char* path;
    const char* extension;
};

// The design readers, the writers and the thread files all take a name's
// extension through it.
TEST(FileExtension, IsTheLastNamesOwnOnEitherKindOfSlash)
{
    const ExtensionCase cases[] = {
        {"rose.DST", "dst"},
        {"/home/me/rose.Pes", "pes"},
        {"C:\\designs\\rose.jef", "jef"},
        {"C:\\my.designs\\rose", ""},
        {"/home/me/my.designs/rose", ""},
        {"C:/my.designs\\rose", ""},
        {"rose", ""},
        {"rose.", ""},
        {"archive.tar.gz", "gz"},
        {"", ""},
    };
    for (const ExtensionCase& c : cases) {
        EXPECT_EQ(lowerCaseExtension(c.path), c.extension) << c.path;
    }
}

}  // namespace
