/*
 * Reads the designs of a folder, compares their counts with a table and has the command-line
 * program render each one to a PNG. The folder comes from the environment, and without it the test
 * is skipped. The expected counts are looked up by file name in the manifest and then replaced
 * where kKnownDifferences has an entry for that name. A read error is recorded and the loop goes
 * on, so one run can report several bad files.
 */
#include "io/CommandRunner.h"
#include "io/Design.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>

// Real design files from a folder named by DRAW3D_SAMPLES, with a MANIFEST.tsv
// of what another reader counts in each: every file must read (and render),
// and its stitch and colour-change counts must be the manifest's, or those of
// a reading that differs for the reason given below.

namespace {

struct Counts {
    long stitches;
    long colourChanges;
};

// The counts here replace the manifest's outright; they are not added to them. The reason in why
// is for the reader of the table, as the test does not print it.
struct KnownDifference {
    const char* file;
    Counts counts;
    const char* why;
};

// In the first entry the header's 25614 records, less the one long move read as a travel, give the
// 25613 stitches expected.
const KnownDifference kKnownDifferences[] = {
    {"vp3_pembroider_tsp-bw.vp3", {25613, 0},
     "12 stitches more: the block's stated length stops 24 bytes short of its stitch data's own length (the "
     "header's count of 25614 records agrees with the longer one); and one stitch fewer: the one long move is "
     "read as a travel"},
    {"vp3_pembroider_tsp-cmyk-v1.vp3", {176694, 3},
     "all four colour blocks are read: every block's stated length falls short of its stitch data, which sends "
     "the other reader into garbage after the first block (the manifest's counts are of that partial reading)"},
    {"u01_em_star.u01", {2540, 2},
     "its needle changes (to needle 2, and back to needle 1 after the last stitch) are colour changes here; the "
     "other reader keeps them as needle settings, which it does not count"},
    {"dsb_em_star.dsb", {2443, 1}, "its needle change is a colour change here (see the U01 star)"},
    {"dsz_em_star.dsz", {2443, 1}, "its colour-change command is counted here, not by the other reader"},
};

std::vector<std::string> tabFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    // An empty field between two tabs is kept, so later columns stay in place, but one after a
    // last tab is lost: "a\t\tb" gives three fields and "a\t" gives one.
    while (std::getline(stream, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

// The manifest's counts by file name.
std::map<std::string, Counts> readManifest(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> columns = tabFields(line);
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Columns are found by their heading, so the manifest may order them freely or carry extra
        // ones.
        column[columns[i]] = i;
    }
    std::map<std::string, Counts> manifest;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = tabFields(line);
        // A row too short to reach the colour-change column, such as a blank line, is passed over.
        if (fields.size() > column["colour_changes"]) {
            // std::stol throws on text that is not a number, which fails the test. Of two rows for
            // one file the later wins.
            manifest[fields[column["file"]]] = {std::stol(fields[column["stitches"]]),
                                                std::stol(fields[column["colour_changes"]])};
        }
    }
    return manifest;
}

std::vector<std::string> designFiles(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened leaves the list empty, which the test then reports as a
    // failure.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            const std::size_t dot = name.rfind('.');
            const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
            // The leading-dot check also drops the "." and ".." entries that readdir returns; the
            // extensions drop the manifest itself and any notes.
            if (name[0] != '.' && extension != ".md" && extension != ".tsv") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    // readdir promises no order, so sorting keeps the order of the reports the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

Counts countsOf(const Design& design)
{
    Counts counts{0, 0};
    for (const VStitch& stitch : design.stitches) {
        counts.stitches += stitch.isNormal() ? 1 : 0;
        counts.colourChanges += stitch.isColorChange() ? 1 : 0;
    }
    return counts;
}

TEST(SampleFiles, EveryFileReadsRendersAndCountsAsTheManifestSays)
{
    const char* folder = std::getenv("DRAW3D_SAMPLES");
    if (folder == nullptr || *folder == '\0') {
        GTEST_SKIP() << "DRAW3D_SAMPLES names no folder of sample designs";
    }
    const std::map<std::string, Counts> manifest = readManifest(std::string(folder) + "/MANIFEST.tsv");
    const std::vector<std::string> names = designFiles(folder);
    ASSERT_FALSE(names.empty()) << folder;
    ScratchFolder scratch;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = std::string(folder) + "/" + name;
        const std::vector<unsigned char> bytes = readBytes(path);
        const DesignFormat* format = findDesignFormat(bytes, path);
        // Unlike a read error, a file whose format is not found ends the whole test, since there
        // is no reader to call.
        ASSERT_NE(format, nullptr);
        Design design;
        try {
            design = format->read(bytes);
        } catch (const DesignError& error) {
            ADD_FAILURE() << format->name << " reader: " << error.what();
            continue;
        }
        const auto listed = manifest.find(name);
        // A file the manifest does not list must still read and render; just its counts go
        // unchecked, even if kKnownDifferences names it.
        if (listed != manifest.end()) {
            Counts expected = listed->second;
            for (const KnownDifference& difference : kKnownDifferences) {
                if (name == difference.file) {
                    expected = difference.counts;
                }
            }
            const Counts counts = countsOf(design);
            EXPECT_EQ(counts.stitches, expected.stitches);
            EXPECT_EQ(counts.colourChanges, expected.colourChanges);
        }
        // The PNG's name keeps the design's extension, so star.u01 and star.dsb in one folder
        // would not overwrite each other's picture.
        const CommandResult result =
            runDraw3d({"render", path, "--width", "160", "-o", scratch.path(name + ".png")}, scratch.folder());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fileExists(scratch.path(name + ".png")));
    }
}

}  // namespace
