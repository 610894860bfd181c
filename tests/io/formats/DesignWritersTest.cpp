/*
 * Round trips through the design writers: small designs are built in code, written to a format's
 * bytes, read back and compared by where the needle lands, so that jumps, trims and split stitches
 * may differ. needlePoints reduces a design to points in 0.1 mm, and expectSameNeedles walks the
 * points of both designs together. The format table says what each format keeps, which decides how
 * colours, sequins and the origin are compared. The last three tests look at the written bytes
 * themselves, all made from one design, to pin headers, tables and codes that a round trip alone
 * would not show.
 */
#include "io/Design.h"
#include "io/threads/Palette.h"
#include "io/ReaderChecks.h"
#include "io/threads/ThreadCharts.h"
#include "io/formats/DesignWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using namespace draw3d;

namespace {

// A design made stitch by stitch, in 0.1 mm unless the units are set.
class DesignBuilder {
public:
    // Coordinates are narrowed to short, so callers must stay within that range. The stitch takes
    // the colour index current at the time of the call.
    DesignBuilder& add(int x, int y, unsigned kinds = VStitch::Normal)
    {
        design.stitches.emplace_back(static_cast<short>(x), static_cast<short>(y), kinds, colour_);
        return *this;
    }
    DesignBuilder& colourChange(int x, int y)
    {
        // The index goes up before the stitch is made, so the change itself carries the colour it
        // leads to: the first change has index 1.
        ++colour_;
        return add(x, y, VStitch::ColorChange);
    }
    DesignBuilder& thread(unsigned char r, unsigned char g, unsigned char b)
    {
        design.threads.emplace_back(GColor(r, g, b));
        return *this;
    }

    Design design;

private:
    // One byte wide, so the 256th colour change wraps it from 255 back to 0.
    unsigned char colour_ = 0;
};

// A tatami fill: rows 4 units apart in two colours, a trim between them.
Design fill()
{
    DesignBuilder b;
    b.thread(200, 16, 46).thread(25, 70, 170);
    // Odd rows run backwards, so that the thread turns at each row's end. Thirty rows of six
    // stitches make 180, and the last one, on row 29, is at (0, 116).
    for (int row = 0; row < 30; ++row) {
        for (int x = 0; x <= 200; x += 40) {
            b.add(row % 2 == 0 ? x : 200 - x, row * 4);
        }
    }
    // The trim comes before the colour change, so sewing has already stopped there and
    // needlePoints counts neither of them as a needle point.
    b.add(200, 116, VStitch::Trim).colourChange(300, 0);
    for (int row = 0; row < 20; ++row) {
        // One stitch a row, switching between x = 300 and x = 450. The stop on row 10 falls at
        // (300, 40), in the middle of the second block.
        b.add(300 + (row % 2) * 150, row * 4, row == 10 ? VStitch::Stop : VStitch::Normal);
    }
    return b.design;
}

// Six sequins 25 units apart between plain stitches, with the start and end commands placed where
// the needle already is, so that they add no travel.
Design sequins()
{
    DesignBuilder b;
    b.thread(230, 200, 40);
    b.add(0, 0).add(30, 0).add(30, 0, VStitch::SequinStart);
    for (int i = 1; i <= 6; ++i) {
        // The drops run from (55, 5) to (180, 0), with y switching between 5 and 0.
        b.add(30 + 25 * i, 5 * (i % 2), VStitch::DropSequin);
    }
    b.add(180, 0, VStitch::SequinEnd).add(200, 10).add(220, 0);
    return b.design;
}

// Forty blocks of forty different colours, spread round the colour wheel.
Design manyColours()
{
    DesignBuilder b;
    for (int i = 0; i < 40; ++i) {
        const double hue = i * 6.283185307179586 / 40;
        const auto channel = [&](double shift) {
            // The cosine is mapped from -1..1 to 0..255, and the three channels are a third of a
            // turn apart. For i = 0 this gives (255, 64, 64).
            return static_cast<unsigned char>(std::lround(127.5 + 127.5 * std::cos(hue + shift)));
        };
        b.thread(channel(0), channel(2.094), channel(4.189));
        // The first block needs no change before it, so 39 changes make the 40 blocks.
        if (i > 0) {
            // Block i - 1 ends at y = 40 and this change lies elsewhere, so it comes while sewing
            // and moves. Going from block 0 to block 1, the thread is drawn from (0, 40) to (30,
            // 0) in the old colour.
            b.colourChange(i * 30, 0);
        }
        b.add(i * 30, 0).add(i * 30 + 20, 20).add(i * 30, 40);
    }
    return b.design;
}

// Travel far and back, a trim before it, and a stitch longer than any format's record.
Design longJumps()
{
    DesignBuilder b;
    // The jump covers (3000, -2500), which a writer has to split into many records of at most 121
    // units in DST.
    b.add(0, 0).add(20, 0).add(20, 0, VStitch::Trim).add(3020, -2500, VStitch::Jump);
    // The stitch from (3020, -2500) to (3520, -2100) is 500 by 400 units, so its split points are
    // what the line check in expectSameNeedles sees.
    b.add(3020, -2500).add(3520, -2100).add(3520, -2090);
    b.add(-4000, 3000, VStitch::Jump).add(-4000, 3000, VStitch::JumpTrim).add(-3990, 3000);
    return b.design;
}

// Stitches near both ends of the coordinate range.
Design nearLimits(int reach)
{
    DesignBuilder b;
    // The extent is symmetrical about the origin, so centring does not change how far the design
    // reaches. With a reach of 32767 the jump is 65434 units on each axis, more than a short can
    // hold.
    b.add(-reach, -reach).add(-reach + 50, -reach + 50).add(reach - 50, reach - 50, VStitch::Jump);
    b.add(reach, reach).add(reach - 30, reach);
    return b.design;
}

// A needle point of a design in 0.1 mm: where the needle went in, sewing
// thread of `colour`, or dropping a sequin.
struct Needle {
    double x;
    double y;
    GColor colour;
    bool sequin;
};

// A colour change while sewing draws the thread to its point first, in the
// colour it leaves, as a stitch there would.
std::vector<Needle> needlePoints(const Design& design)
{
    // Units of zero or less mean that none are set, and the coordinates are then taken as 0.1 mm.
    // With 100 units to the millimetre the scale is 0.1.
    const double scale = design.unitsPerMillimetre > 0.0 ? 10.0 / design.unitsPerMillimetre : 1.0;
    const ThreadPalette palette = paletteFor(design.stitches, design.threads);
    std::vector<Needle> points;
    // The palette is indexed only when there is a first stitch; an empty design gives no points at
    // all.
    GColor colour = design.stitches.empty() ? GColor() : palette[design.stitches[0].getColor()].getColour();
    bool sewing = false;
    for (const VStitch& s : design.stitches) {
        // Made before a colour change is handled, so a point added for the change keeps the colour
        // being left.
        const Needle here{s.xval() * scale, s.yval() * scale, colour, s.isDropSequin() != 0};
        if (s.isNormal() != 0 || s.isStop() != 0 || s.isDropSequin() != 0) {
            points.push_back(here);
            sewing = true;
            continue;
        }
        if (s.isColorChange() != 0) {
            // While sewing is true a point has been pushed, so back() is valid. A change at the
            // last point itself adds nothing, since no thread is drawn.
            if (sewing && (points.back().x != here.x || points.back().y != here.y)) {
                points.push_back(here);
            }
            colour = palette[s.getDisplayColor()].getColour();
        }
        // Whatever is not a stitch, stop or sequin ends the sewing, so a colour change after a
        // trim or a jump draws no thread.
        sewing = false;
    }
    return points;
}

// The colour of the chart entry nearest to the given one, with both ends of the index range
// included. On a tie the lowest index wins, because only a smaller distance replaces the best.
GColor nearestIn(GColor colour, int first, int last, ThreadProperty (*chart)(long))
{
    GColor best;
    double bestDistance = 1e18;
    for (int i = first; i <= last; ++i) {
        const GColor c = chart(i).getColour();
        const double meanRed = (colour.red() + c.red()) / 2.0;
        const double r = colour.red() - c.red();
        const double g = colour.green() - c.green();
        const double b = colour.blue() - c.blue();
        // A weighted squared distance: green counts 4, and red and blue between 2 and about 3
        // depending on the mean red. At mean red 0, red weighs 2 and blue about 3; at 255 it is
        // the other way round. No root is needed to compare distances.
        const double distance = (2 + meanRed / 256) * r * r + 4 * g * g + (2 + (255 - meanRed) / 256) * b * b;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

struct Format {
    const char* extension;
    int reach;         // the farthest coordinate a design may have, in 0.1 mm
    bool centred;      // moved so that the extent's centre is the origin
    // When false, the drops must come back as plain stitches at the same points, and the writer
    // must warn once.
    bool holdsSequins;
    // The colour a thread reads back as; null when the format holds none.
    std::function<GColor(GColor)> colourAfter;
};

// The reach is used to build a design that just fits. The chart lookups start at 1, and the null
// for EXP turns off the comparison of colours.
const Format kFormats[] = {
    {"dst", 32767, false, true, [](GColor c) { return c; }},
    {"exp", 32767, false, false, nullptr},
    {"jef", 32767, true, false, [](GColor c) { return nearestIn(c, 1, 78, jefChartThread); }},
    {"pes", 16383, true, false, [](GColor c) { return nearestIn(c, 1, 64, pecChartThread); }},
};

// The writer is found by the path's extension and the reader by the bytes and the path; both must
// name the same format. What the writer has to say goes into warnings, while the reader's own
// warnings are in the returned design.
Design writtenAndReadBack(const Design& design, const char* extension, std::vector<std::string>& warnings)
{
    const std::string path = std::string("design.") + extension;
    const DesignWriter* writer = findDesignWriter(path);
    EXPECT_NE(writer, nullptr) << path;
    const std::vector<unsigned char> bytes = writer->write(design, "round trip", warnings);
    const DesignFormat* format = findDesignFormat(bytes, path);
    EXPECT_NE(format, nullptr) << path;
    EXPECT_STREQ(format->name, writer->name);
    return format->read(bytes);
}

// The read-back needle points are the design's, moved alike, in order and
// within half a unit of rounding; points between two of the design's lie on
// the line between them (a long stitch split), and each sews its colour.
void expectSameNeedles(const Design& design, const Design& back, const Format& format, const std::string& what)
{
    const std::vector<Needle> original = needlePoints(design);
    const std::vector<Needle> read = needlePoints(back);
    ASSERT_FALSE(original.empty());
    ASSERT_FALSE(read.empty()) << what;
    // A centred format moves the whole design by one offset, which the first pair of points gives.
    // The other formats must keep the origin, so their offset is fixed at zero.
    const double shiftX = format.centred ? read[0].x - original[0].x : 0.0;
    const double shiftY = format.centred ? read[0].y - original[0].y : 0.0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        const Needle& o = original[i];
        const auto matches = [&](const Needle& r) {
            return std::fabs(r.x - shiftX - o.x) <= 0.5 && std::fabs(r.y - shiftY - o.y) <= 0.5;
        };
        // Points read back that do not match the next design point have to be splits of the stitch
        // leading to it. The index j never goes back, which is how the order is checked.
        while (j < read.size() && !matches(read[j])) {
            ASSERT_GT(i, 0u) << what << ": the first needle point differs";
            const Needle& from = original[i - 1];
            const double ax = o.x - from.x;
            const double ay = o.y - from.y;
            const double px = read[j].x - shiftX - from.x;
            const double py = read[j].y - shiftY - from.y;
            const double length = std::hypot(ax, ay);
            // Two design points at the same place have no line between them, so an extra point
            // there cannot be a split.
            ASSERT_GT(length, 0.0) << what << ": point " << j << " read back is not the design's";
            // The cross product divided by the length is the distance from the line. On the stitch
            // of (500, 400), a split at (121, 97) gives 100 / 640.3, about 0.16 units, which is
            // within the limit of 1.
            ASSERT_LE(std::fabs(ax * py - ay * px) / length, 1.0)
                << what << ": point " << j << " read back lies off the stitch it splits";
            ++j;
        }
        ASSERT_LT(j, read.size()) << what << ": needle point " << i << " (" << o.x << ", " << o.y << ") is missing";
        if (format.colourAfter) {
            EXPECT_EQ(static_cast<unsigned long>(read[j].colour), static_cast<unsigned long>(format.colourAfter(o.colour)))
                << what << ": needle point " << i;
        }
        EXPECT_EQ(read[j].sequin, o.sequin && format.holdsSequins) << what << ": needle point " << i;
        ++j;
    }
    EXPECT_EQ(j, read.size()) << what << ": needle points after the design's last";
}

TEST(DesignWriters, EveryKindOfDesignReadsBackToTheSameNeedlePointsAndColours)
{
    const std::pair<const char*, Design> designs[] = {
        {"fill", fill()},
        {"sequins", sequins()},
        {"many colours", manyColours()},
        {"long jumps", longJumps()},
    };
    for (const Format& format : kFormats) {
        // Built anew for each format, because the design near the limits depends on the format's
        // reach.
        std::vector<std::pair<const char*, Design>> all(std::begin(designs), std::end(designs));
        all.emplace_back("near the limits", nearLimits(format.reach));
        for (const auto& [name, design] : all) {
            const std::string what = std::string(format.extension) + ", " + name;
            std::vector<std::string> warnings;
            const Design back = writtenAndReadBack(design, format.extension, warnings);
            // The streamed text is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(back.warnings.empty()) << what << ": " << back.warnings.front();
            // The DST header holds the colours of some 29 blocks at most.
            Format expected = format;
            if (std::string(format.extension) == "dst" && std::string(name) == "many colours") {
                EXPECT_EQ(warnings, std::vector<std::string>{"the DST header has no room for the colours of 40 "
                                                             "colour blocks; they are left out"});
                // Works on a copy of the table entry, so colours are ignored for this one design
                // and still compared for the other DST designs.
                expected.colourAfter = nullptr;
            } else if (!format.holdsSequins && std::string(name) == "sequins") {
                EXPECT_EQ(warnings.size(), 1u) << what;
            } else {
                EXPECT_TRUE(warnings.empty()) << what << ": " << warnings.front();
            }
            expectSameNeedles(design, back, expected, what);
        }
    }
}

TEST(DesignWriters, ScaleTheDesignsUnitsToTenthsOfAMillimetre)
{
    for (const Format& format : kFormats) {
        Design design = fill();
        // Copied before the stitches are scaled, so it holds the same shape in the units that the
        // design is expected to read back in.
        Design inTenths = design;
        for (VStitch& stitch : design.stitches) {
            // The largest coordinate of the fill, 450, becomes 4500 and still fits a short.
            stitch.setPoint(static_cast<short>(stitch.xval() * 10), static_cast<short>(stitch.yval() * 10));
        }
        design.unitsPerMillimetre = 100.0;
        std::vector<std::string> warnings;
        const Design back = writtenAndReadBack(design, format.extension, warnings);
        EXPECT_EQ(back.unitsPerMillimetre, 10.0);
        expectSameNeedles(inTenths, back, format, format.extension);
    }
}


TEST(DesignWriters, RefuseADesignBeyondTheFormatsReach)
{
    std::vector<std::string> warnings;
    // The extension is matched whatever its case.
    const DesignWriter* pes = findDesignWriter("far.PES");
    ASSERT_NE(pes, nullptr);
    try {
        // One unit beyond the 16383 that the round trip accepts, so the two tests together fix the
        // limit exactly.
        pes->write(nearLimits(16384), "far", warnings);
        FAIL() << "written";
    } catch (const DesignError& error) {
        EXPECT_STREQ(error.what(), "the design reaches 16384 tenths of a millimetre from the origin, beyond the "
                                   "format's 16383");
    }
    DesignBuilder blocks;
    // 256 changes make 257 blocks. The PEC block holds the number of blocks less one in a single
    // byte, where 256 does not fit.
    for (int i = 0; i < 256; ++i) {
        blocks.add(i, 0).colourChange(i, 0);
    }
    EXPECT_THROW(pes->write(blocks.design, "blocks", warnings), DesignError);
    EXPECT_EQ(findDesignWriter("design.xyz"), nullptr);
    // A bare name without a dot has no extension, even if it spells one.
    EXPECT_EQ(findDesignWriter("dst"), nullptr);
    EXPECT_EQ(designWriterExtensions(), ".txt, .dst, .exp, .jef or .pes");
}


// A small design with one of each command: a full-size record, a trim, far
// travel, a stop and a colour change.
Design everyCommand()
{
    DesignBuilder b;
    b.thread(0, 0, 0).thread(255, 255, 0);
    b.add(0, 0).add(121, -121).add(121, -121, VStitch::Trim).add(400, -121, VStitch::Jump).add(410, -121);
    b.add(420, -121, VStitch::Stop).add(430, -121).colourChange(430, -121).add(440, -111);
    return b.design;
}

// The lowest chart index that has the nearest colour, or 0 when none matches; the charts are
// searched from 1, so 0 cannot be mistaken for an entry.
int nearestIndex(GColor colour, int last, ThreadProperty (*chart)(long))
{
    for (int i = 1; i <= last; ++i) {
        if (chart(i).getColour() == nearestIn(colour, 1, last, chart)) {
            return i;
        }
    }
    return 0;
}

std::vector<unsigned char> written(const char* path, const Design& design)
{
    std::vector<std::string> warnings;
    return findDesignWriter(path)->write(design, "Every command", warnings);
}

// Bytes as a string, zeros included, so that they compare with literals. The range must lie inside
// the bytes.
std::string text(const std::vector<unsigned char>& bytes, std::size_t from, std::size_t count)
{
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST(DesignWriters, DstHeaderLabelsCountsAndRecords)
{
    const std::vector<unsigned char> bytes = written("x.dst", everyCommand());
    ASSERT_EQ((bytes.size() - 512) % 3, 0u);
    const std::string header = text(bytes, 0, 512);
    // The name is padded to 16 characters, which makes the field 20 bytes long with its label and
    // the carriage return.
    EXPECT_EQ(header.substr(0, 20), "LA:Every command   \r");
    EXPECT_NE(header.find("CO:  2\r"), std::string::npos) << header;
    // DST counts y upwards, so the design's lowest y of -121 becomes +Y 121. The next line gives
    // the last stitch, (440, -111), as +440 and +111.
    EXPECT_NE(header.find("+X:  440\r-X:    0\r+Y:  121\r-Y:    0\r"), std::string::npos) << header;
    EXPECT_NE(header.find("AX:+  440\rAY:+  111\rMX:+    0\rMY:+    0\rPD:******\r"), std::string::npos);
    // Three colours for two threads: the stop opens a block of its own and repeats the black.
    EXPECT_NE(header.find("TC:#000000,,\rTC:#000000,,\rTC:#ffff00,,\r\x1a"), std::string::npos);
    // The count is right-aligned in seven characters and includes the end record.
    EXPECT_EQ(header.substr(20, 11), "ST:" + std::string(7 - std::to_string((bytes.size() - 512) / 3).size(), ' ') +
                                         std::to_string((bytes.size() - 512) / 3) + "\r");
    // Every weight of both axes set, y up.
    EXPECT_EQ(text(bytes, 512 + 3, 3), "\xa5\xa5\x27");
    // The trim: three jumps towards the origin, (-1, 1), (-1, 1) and (2, -2), that come back.
    EXPECT_EQ(text(bytes, 512 + 6, 9), std::string("\x42\x00\x83\x42\x00\x83\x42\x81\x83", 9));
    // The stop and the colour change: the one code, which the header counts.
    std::size_t colourCodes = 0;
    // Steps by whole records, so that bytes of two neighbouring records cannot pass for a code.
    // The lengths given to std::string keep the zero bytes, at which a plain literal would end.
    for (std::size_t at = 512; at < bytes.size(); at += 3) {
        colourCodes += text(bytes, at, 3) == std::string("\x00\x00\xc3", 3) ? 1 : 0;
    }
    EXPECT_EQ(colourCodes, 2u);
    EXPECT_EQ(text(bytes, bytes.size() - 3, 3), std::string("\x00\x00\xf3", 3));
}


TEST(DesignWriters, JefTableGivesAStopTheEntryZero)
{
    const std::vector<unsigned char> bytes = written("x.jef", everyCommand());
    const auto u32 = [&](std::size_t at) {
        // Little-endian. The top byte is made unsigned before the shift, since moving a set high
        // bit into a signed int would overflow.
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                          static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    ASSERT_GT(bytes.size(), 140u);
    // Two tables of 4-byte entries, one entry per block in each, stand between byte 116 and the
    // stitches: 116 + 8 * 3 = 140. The second table therefore starts at 128.
    EXPECT_EQ(u32(0), 116u + 8 * 3);
    EXPECT_EQ(u32(24), 3u);
    EXPECT_EQ(u32(116), static_cast<std::uint32_t>(nearestIndex(GColor(0, 0, 0), 78, jefChartThread)));
    EXPECT_EQ(u32(120), 0u);
    EXPECT_EQ(u32(124), static_cast<std::uint32_t>(nearestIndex(GColor(255, 255, 0), 78, jefChartThread)));
    EXPECT_EQ(u32(128), 0x0Du);
    EXPECT_EQ(text(bytes, bytes.size() - 2, 2), "\x80\x10");
    const Design back = readAs(bytes, "x.jef", "JEF");
    std::size_t stops = 0;
    for (const VStitch& stitch : back.stitches) {
        stops += stitch.isStop() != 0 ? 1 : 0;
    }
    // The zero entry lets the reader tell the stop from the real colour change, which would
    // otherwise count here too or hide it.
    EXPECT_EQ(stops, 1u);
}

TEST(DesignWriters, PesVersionOneCarriesThePecBlockAndItsIcons)
{
    const std::vector<unsigned char> bytes = written("x.pes", everyCommand());
    EXPECT_EQ(text(bytes, 0, 8), "#PES0001");
    const std::size_t pec = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | static_cast<std::size_t>(bytes[11]) << 24;
    ASSERT_LT(pec + 528, bytes.size());
    // Two bytes give the length, 7, of the name that follows them.
    EXPECT_EQ(text(bytes, 12 + 10, 9), std::string("\x07\x00", 2) + "CEmbOne");
    EXPECT_EQ(text(bytes, pec, 20), "LA:Every command   \r");
    // The icon size: 6 bytes a row and 38 rows, which the length check further down uses.
    EXPECT_EQ(bytes[pec + 34], 6);
    EXPECT_EQ(bytes[pec + 35], 38);
    // Three blocks (the stop gives one of the same thread), each a chart index.
    EXPECT_EQ(bytes[pec + 48], 2);
    EXPECT_EQ(bytes[pec + 49], bytes[pec + 50]);
    EXPECT_EQ(bytes[pec + 51], nearestIndex(GColor(255, 255, 0), 64, pecChartThread));
    // The 24-bit length at 514 is counted from pec + 512, so adding both gives the end of the
    // stitches and the start of the icons.
    const std::size_t stitchEnd = pec + 512 + (bytes[pec + 514] | bytes[pec + 515] << 8 | bytes[pec + 516] << 16);
    // The icons follow: the whole design, then each block.
    EXPECT_EQ(bytes.size() - stitchEnd, 4u * 6 * 38);
    EXPECT_EQ(text(bytes, stitchEnd - 2, 2), std::string("\xff\x00", 2));
    const std::string stitches = text(bytes, pec + 528, stitchEnd - pec - 528);
    // Three blocks have two changes between them; their last byte is 2 for one and 1 for the
    // other.
    EXPECT_NE(stitches.find("\xfe\xb0\x02"), std::string::npos);
    EXPECT_NE(stitches.find("\xfe\xb0\x01"), std::string::npos);
    const Design back = readAs(bytes, "x.pes", "PES");
    std::size_t trims = 0;
    for (const VStitch& stitch : back.stitches) {
        trims += stitch.isJumpTrim() != 0 ? 1 : 0;
    }
    // The design's one Trim, which is followed by a jump, comes back as a JumpTrim.
    EXPECT_EQ(trims, 1u);
}

}  // namespace
