#include "io/Design.h"
#include "io/threads/ThreadFiles.h"
#include "support/CommandRunner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

using namespace draw3d;

// Real design files from the folders named by DRAW3D_SAMPLES and
// DRAW3D_MORE_SAMPLES, each with a MANIFEST.tsv of what another reader counts
// in each file: every file of a format the readers know must read and render,
// and `draw3d info` must print the manifest's counts of stitches, jumps, trims
// and colour changes, or those of a reading that differs for the reason given
// below. Files of formats not read yet are listed and skipped.

namespace {

// A count the manifest does not know ("?") is not compared.
constexpr long kUnknown = -1;

struct Counts {
    long stitches;
    long jumps;
    long trims;
    long colourChanges;
};

bool operator==(const Counts& a, const Counts& b)
{
    return a.stitches == b.stitches && a.jumps == b.jumps && a.trims == b.trims && a.colourChanges == b.colourChanges;
}

std::ostream& operator<<(std::ostream& out, const Counts& counts)
{
    return out << counts.stitches << " stitches, " << counts.jumps << " jumps, " << counts.trims << " trims, "
               << counts.colourChanges << " colour changes";
}

struct KnownDifference {
    const char* file;
    Counts counts;
    const char* why;
};

// DST has no trim record: a run of jumps cuts the thread (when drawing, see
// --jumps-per-trim).
constexpr char kDstJumpRuns[] =
    "every jump record is a jump here; the other reader merges a run of three or more jumps into a jump and a trim";

// The Pfaff PC formats.
constexpr char kPcEnd[] =
    "its last record, all zeros, is the end here, not a stitch to the origin across the design; and its first "
    "colour record, before any stitch, chooses the first thread rather than changing it";

const KnownDifference kKnownDifferences[] = {
    {"dst_em_star.dst", {kUnknown, 15, 0, kUnknown}, kDstJumpRuns},
    {"dst_em_logo.dst", {kUnknown, 80, 0, kUnknown}, kDstJumpRuns},
    {"dst_em_geometric_objects.dst", {kUnknown, 57, 0, kUnknown}, kDstJumpRuns},
    {"dst_em_shamrockin.dst", {kUnknown, 3, 0, kUnknown}, kDstJumpRuns},
    {"dst_pyemb_hopea.dst", {kUnknown, 13, 0, kUnknown}, kDstJumpRuns},
    {"dst_pembroider_hello.dst", {kUnknown, 92, 0, kUnknown}, kDstJumpRuns},
    {"vp3_pembroider_tsp-bw.vp3", {25613, 1, 0, 0},
     "12 stitches more: the block's stated length stops 24 bytes short of its stitch data's own length (the "
     "header's count of 25614 records agrees with the longer one); and one stitch fewer and a jump more: the one "
     "long move is read as a travel"},
    {"vp3_pembroider_tsp-cmyk-v1.vp3", {176694, 13, 0, 3},
     "all four colour blocks are read: every block's stated length falls short of its stitch data, which sends "
     "the other reader into garbage after the first block (the manifest's counts are of that partial reading); "
     "the long moves are travels"},
    {"u01_em_star.u01", {2540, kUnknown, kUnknown, 2},
     "its needle changes (to needle 2, and back to needle 1 after the last stitch) are colour changes here; the "
     "other reader keeps them as needle settings, which it does not count"},
    {"dsb_em_star.dsb", {2443, kUnknown, kUnknown, 1}, "its needle change is a colour change here (see the U01 star)"},
    {"dsz_em_star.dsz", {2443, kUnknown, kUnknown, 1}, "its colour-change command is counted here, not by the other reader"},
    {"csv_em_test01.csv", {kUnknown, 8, kUnknown, kUnknown},
     "its colour changes sit away from the last stitch: the frame travels there first, as a jump, which the other "
     "reader does not count"},
    {"pcs_em_geometric_objects.pcs", {8266, kUnknown, kUnknown, 3}, kPcEnd},
    {"pcm_em_geometric_objects.pcm", {8266, kUnknown, kUnknown, 3},
     "as its PCS twin; it ends with three records of zeros, all three stitches to the origin to the other reader"},
    {"pcs_emb_random2-premier.pcs", {kUnknown, kUnknown, kUnknown, 9},
     "its first colour record, before any stitch, chooses the first thread (its HUS twin has 9 changes too)"},
    {"pcq_em_shamrockin.pcq", {1471, kUnknown, kUnknown, kUnknown}, kPcEnd},
    {"sew_em_geometric_objects.sew", {8277, kUnknown, kUnknown, kUnknown},
     "its 80 10 (as in JEF) is the end here; the other reader reads it as a stitch, and the 80 zero bytes after it "
     "as 40 stitches more"},
    {"shv_em_geometric_objects.shv", {8269, kUnknown, kUnknown, 3},
     "its records begin after the colour list; the other reader begins two bytes earlier, in the list, and reads "
     "them as a first stitch, and it changes colour once more after the last block's records"},
    {"xxx_emb_spiralbox-premier.xxx", {kUnknown, kUnknown, kUnknown, 15},
     "its colour change 7F 1A is one too; the other reader knows codes up to 7F 17 only and passes over it"},
    {"tap_em_geometric_objects.tap", {kUnknown, 61, 0, kUnknown}, kDstJumpRuns},
    {"exy_em_geometric_objects.exy", {kUnknown, 61, 0, kUnknown}, kDstJumpRuns},
    {"mit_em_geometric_objects.mit", {kUnknown, kUnknown, 16, 0},
     "its code 8 record (40 00) comes before every one of its 16 travels, colour change or not, and is a trim "
     "here; the other reader takes the 15 after a stitch for colour changes (the file has no other mark of them)"},
    {"100_em_star.100", {kUnknown, 23, kUnknown, kUnknown},
     "its last record (1F) is the end here; the other reader reads it as one more jump"},
    {"fxy_em_geometric_objects.fxy", {kUnknown, kUnknown, kUnknown, 3},
     "its three 83 commands are colour changes here; the other reader keeps them as needle settings"},
    {"gt_em_geometric_objects.gt", {kUnknown, kUnknown, kUnknown, 3}, "its 83 commands, as in the FXY twin"},
    {"new_em_geometric_objects.new", {kUnknown, kUnknown, 1, 3},
     "its 9B command is a trim here, as in the FXY twin; the other reader counts it as a fourth colour change"},
    {"stc_em_geometric_objects.stc", {kUnknown, kUnknown, kUnknown, 3},
     "its needle commands (needles 2, 3 and 4) are colour changes here, not needle settings"},
    {"zxy_em_geometric_objects.zxy", {kUnknown, kUnknown, 1, 3},
     "its needle commands after the first are colour changes here, not needle settings, and its 20 02 command "
     "is a trim (where its 10O, FXY and NEW twins trim), which the other reader takes for a needle setting"},
    {"tbf_em_geometric_objects.tbf", {kUnknown, kUnknown, kUnknown, 3},
     "its needle changes are colour changes here, not needle settings"},
    {"bro_em_geometric_objects.bro", {8274, 9, 8, 3},
     "all of it is read: an escape record is seven bytes (80, a byte, the command, a 16-bit move), which the other "
     "reader reads short and loses its way after the first; its 03 travels trim, and its 02 commands (where the "
     "colour changes) are colour changes"},
    {"ksm_em_geometric_objects.ksm", {8274, 55, 5, 3},
     "all of it is read (its 10O twin counts the same stitches and jumps): the other reader stops at its first "
     "colour change (1C); the trims are the one before the first stitch and the cut (1B) before each change and the end"},
};

std::vector<std::string> tabFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

long manifestCount(const std::string& field)
{
    return field == "?" ? kUnknown : std::stol(field);
}

struct ManifestEntry {
    std::string format;
    Counts counts;
    long threads;
};

// The manifest's entries by file name.
std::map<std::string, ManifestEntry> readManifest(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> columns = tabFields(line);
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        column[columns[i]] = i;
    }
    std::map<std::string, ManifestEntry> manifest;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = tabFields(line);
        if (fields.size() > column["threads_in_file"]) {
            manifest[fields[column["file"]]] = {
                fields[column["format"]],
                {manifestCount(fields[column["stitches"]]), manifestCount(fields[column["jumps"]]),
                 manifestCount(fields[column["trims"]]), manifestCount(fields[column["colour_changes"]])},
                manifestCount(fields[column["threads_in_file"]])};
        }
    }
    return manifest;
}

std::vector<std::string> designFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            const std::size_t dot = name.rfind('.');
            const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
            if (name[0] != '.' && extension != ".md" && extension != ".tsv") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool isThreadFileFormat(const std::string& name)
{
    for (const ThreadFileFormat& format : threadFileFormats()) {
        if (name == format.name) {
            return true;
        }
    }
    return false;
}

bool formatIsRead(const std::string& name)
{
    for (const DesignFormat& format : designFormats()) {
        if (name == format.name) {
            return true;
        }
    }
    return isThreadFileFormat(name);
}

// A thread-colour file lists as many threads as the manifest says.
void checkThreadFile(const std::string& path, long threads)
{
    const ThreadFileFormat* format = findThreadFileFormat(path);
    ASSERT_NE(format, nullptr);
    try {
        const ThreadList list = format->read(readBytes(path));
        EXPECT_EQ(static_cast<long>(list.threads.size()), threads);
        EXPECT_TRUE(list.warnings.empty());
    } catch (const DesignError& error) {
        ADD_FAILURE() << format->name << " reader: " << error.what();
    }
}

// The number after `label` on the first line of `out` holding it; -1 when none.
long countAfter(const std::string& out, const std::string& label)
{
    const std::size_t at = out.find(label);
    if (at == std::string::npos) {
        return -1;
    }
    const std::size_t digits = at + label.size();
    if (digits >= out.size() || !std::isdigit(static_cast<unsigned char>(out[digits]))) {
        return -1;
    }
    return std::stol(out.substr(digits));
}

// The count of one kind in a comma list such as "normal 12, jump 3".
long kindCount(const std::string& kinds, const std::string& name)
{
    const std::string entry = ", " + name + " ";
    const long count = countAfter(", " + kinds, entry);
    return count < 0 ? 0 : count;
}

// The counts that `draw3d info` prints. A jump that also trims is both.
Counts infoCounts(const std::string& out)
{
    const std::size_t kindsAt = out.find("kinds: ");
    const long changes = countAfter(out, "colour changes: ");
    if (kindsAt == std::string::npos || changes < 0) {
        ADD_FAILURE() << "no counts in: " << out;
        return {kUnknown, kUnknown, kUnknown, kUnknown};
    }
    const std::size_t start = kindsAt + 7;
    const std::string names = out.substr(start, out.find('\n', start) - start);
    const long jumpTrims = kindCount(names, "jumptrim");
    return {kindCount(names, "normal"), kindCount(names, "jump") + jumpTrims, kindCount(names, "trim") + jumpTrims,
            changes};
}

// The counts expected of a file: the manifest's, or those of a known
// difference where it gives them; the ones known to neither become unknown.
Counts expectedCounts(const std::string& name, const Counts& listed)
{
    for (const KnownDifference& difference : kKnownDifferences) {
        if (name == difference.file) {
            const Counts& given = difference.counts;
            return {given.stitches != kUnknown ? given.stitches : listed.stitches,
                    given.jumps != kUnknown ? given.jumps : listed.jumps,
                    given.trims != kUnknown ? given.trims : listed.trims,
                    given.colourChanges != kUnknown ? given.colourChanges : listed.colourChanges};
        }
    }
    return listed;
}

// The counts compared: those that are known.
Counts known(const Counts& counts, const Counts& expected)
{
    return {expected.stitches == kUnknown ? kUnknown : counts.stitches,
            expected.jumps == kUnknown ? kUnknown : counts.jumps,
            expected.trims == kUnknown ? kUnknown : counts.trims,
            expected.colourChanges == kUnknown ? kUnknown : counts.colourChanges};
}

void checkSampleFolder(const char* variable)
{
    const char* folder = std::getenv(variable);
    if (folder == nullptr || *folder == '\0') {
        GTEST_SKIP() << variable << " names no folder of sample designs";
    }
    const std::map<std::string, ManifestEntry> manifest = readManifest(std::string(folder) + "/MANIFEST.tsv");
    const std::vector<std::string> names = designFiles(folder);
    ASSERT_FALSE(names.empty()) << folder;
    ScratchFolder scratch;
    std::string notReadYet;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto listed = manifest.find(name);
        if (listed != manifest.end() && !formatIsRead(listed->second.format)) {
            notReadYet += " " + name;
            continue;
        }
        const std::string path = std::string(folder) + "/" + name;
        if (listed != manifest.end() && isThreadFileFormat(listed->second.format)) {
            checkThreadFile(path, listed->second.threads);
            continue;
        }
        const CommandResult info = runDraw3d({"info", path}, scratch.folder());
        ASSERT_EQ(info.status, 0) << info.err;
        if (listed != manifest.end()) {
            const Counts expected = expectedCounts(name, listed->second.counts);
            EXPECT_EQ(known(infoCounts(info.out), expected), expected);
        }
        const CommandResult render =
            runDraw3d({"render", path, "--width", "160", "-o", scratch.path(name + ".png")}, scratch.folder());
        EXPECT_EQ(render.status, 0) << render.err;
        EXPECT_TRUE(fileExists(scratch.path(name + ".png")));
    }
    if (!notReadYet.empty()) {
        std::cout << "not read yet, skipped:" << notReadYet << "\n";
    }
}

TEST(SampleFiles, EveryFileReadsRendersAndCountsAsTheManifestSays)
{
    checkSampleFolder("DRAW3D_SAMPLES");
}

TEST(SampleFiles, EveryFileOfAFormatReadSoFarInTheOtherFolderToo)
{
    checkSampleFolder("DRAW3D_MORE_SAMPLES");
}

// The normal stitches of a file, by where they are.
std::vector<std::pair<int, int>> sewnPoints(const std::string& path)
{
    const std::vector<unsigned char> bytes = readBytes(path);
    const DesignFormat* format = findDesignFormat(bytes, path);
    if (format == nullptr) {
        ADD_FAILURE() << path << ": no format";
        return {};
    }
    std::vector<std::pair<int, int>> points;
    for (const VStitch& stitch : format->read(bytes).stitches) {
        if (stitch.isNormal()) {
            points.emplace_back(stitch.xval(), stitch.yval());
        }
    }
    return points;
}

// The same design in two formats is sewn the same, up to where it starts.
TEST(SampleFiles, TwinsInOtherFormatsAreSewnAlike)
{
    const char* samples = std::getenv("DRAW3D_SAMPLES");
    const char* more = std::getenv("DRAW3D_MORE_SAMPLES");
    if (samples == nullptr || more == nullptr || *samples == '\0' || *more == '\0') {
        GTEST_SKIP() << "DRAW3D_SAMPLES and DRAW3D_MORE_SAMPLES name no folders of sample designs";
    }
    const std::string first = std::string(samples) + "/";
    const std::string second = std::string(more) + "/";
    const std::pair<std::string, std::string> twins[] = {
        {first + "dst_em_logo.dst", second + "dsz_em_logo.dsz"},
        {second + "hus_em_geometric_objects.hus", second + "vip_em_geometric_objects.vip"},
        {second + "hus_emb_random2-premier.hus", second + "vip_emb_random2-premier.vip"},
        {second + "hus_emb_random2-premier.hus", second + "pcs_emb_random2-premier.pcs"},
        {second + "pcs_em_geometric_objects.pcs", second + "pcm_em_geometric_objects.pcm"},
        {second + "phb_em_geometric_objects.phb", second + "phc_em_geometric_objects.phc"},
        {first + "dst_em_shamrockin.dst", second + "max_em_shamrockin.max"},
        {second + "10o_em_geometric_objects.10o", second + "ksm_em_geometric_objects.ksm"},
        {second + "10o_em_geometric_objects.10o", second + "fxy_em_geometric_objects.fxy"},
        {second + "10o_em_geometric_objects.10o", second + "new_em_geometric_objects.new"},
        {second + "10o_em_geometric_objects.10o", second + "zxy_em_geometric_objects.zxy"},
        {second + "10o_em_geometric_objects.10o", second + "tbf_em_geometric_objects.tbf"},
        {second + "10o_em_geometric_objects.10o", second + "stx_em_geometric_objects.stx"},
        {second + "10o_em_geometric_objects.10o", second + "tap_em_geometric_objects.tap"},
        {second + "10o_em_geometric_objects.10o", second + "exy_em_geometric_objects.exy"},
        {second + "10o_em_geometric_objects.10o", second + "zhs_em_geometric_objects.zhs"},
    };
    for (const auto& [one, other] : twins) {
        SCOPED_TRACE(other);
        const std::vector<std::pair<int, int>> a = sewnPoints(one);
        const std::vector<std::pair<int, int>> b = sewnPoints(other);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        const int dx = b[0].first - a[0].first;
        const int dy = b[0].second - a[0].second;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(b[i], std::make_pair(a[i].first + dx, a[i].second + dy)) << "stitch " << i;
        }
    }
}

}  // namespace
