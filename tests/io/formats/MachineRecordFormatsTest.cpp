/*
 * Writes small embroidery files byte by byte and checks what the readers make of them: stitches,
 * colours, threads, warnings and errors. An encoder for each record layout turns an operation and
 * a move into bytes; the table in machineFormats() pairs the encoders with headers and traits, and
 * file() joins the two. The first tests run that whole table through the same moves and the same
 * damage, while later ones spell out bytes for what single formats do. The encoders take moves
 * with y up and designs are expected with y down, so the y of an expected stitch has the opposite
 * sign.
 */
#include "io/DesignBytes.h"
#include "io/records/MachineRecords.h"
#include "io/ReaderChecks.h"
#include "io/formats/TextFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace draw3d;

// The machine formats of fixed-size records that hold no colours of their
// own (or, for TBF, a needle's), each written record by record as its machines
// lay it out; the same moves read back the same way from every one of them.

namespace {

// The order matters: most encoders use the value as an index into a table of four codes, laid out
// as stitch, jump, change, end. Reordering the enumerators would make those tables give the wrong
// codes.
enum class Op { Stitch, Jump, Change, End };

using Bytes = std::vector<unsigned char>;

// Magnitude alone, for layouts that keep the signs in the control byte; it goes with signs(). One
// byte holds 0 to 255, and a larger move would lose its high bits in the cast.
unsigned char size(int value)
{
    return static_cast<unsigned char>(std::abs(value));
}

// The caller passes the bit its format uses for each negative axis, since the formats disagree on
// them. A zero move sets no bit. With 0x20 and 0x40, a move of (-5, -7) gives 0x60.
unsigned char signs(int dx, int dy, unsigned char negativeX, unsigned char negativeY)
{
    return static_cast<unsigned char>((dx < 0 ? negativeX : 0) | (dy < 0 ? negativeY : 0));
}

// Bit 7 is the sign and the low seven bits the magnitude: -5 becomes 0x85 and 5 stays 0x05. Moves
// must stay within -127..127, or the magnitude would run into the sign bit.
unsigned char signAndSize(int value)
{
    return static_cast<unsigned char>((value < 0 ? 0x80 : 0) | std::abs(value));
}

// The cast wraps modulo 256, which is the two's complement byte for -128..127: -5 becomes 0xFB.
unsigned char twosComplement(int value)
{
    return static_cast<unsigned char>(value);
}

Bytes toyota10o(Op op, int dx, int dy)
{
    const unsigned char control[] = {0x80, 0x90, 0x85, 0x87};
    // The control byte comes first, then y before x. A stitch by (-5, -7) is E0 07 05: 0x80 with
    // both sign bits, then 7 and 5.
    return {static_cast<unsigned char>(control[static_cast<int>(op)] | signs(dx, dy, 0x20, 0x40)), size(dy),
            size(dx)};
}

Bytes toyota100(Op op, int dx, int dy)
{
    const unsigned char command[] = {0x61, 0x01, 0x04, 0x1F};
    // Each move carries its own sign here, so the command byte stays free of sign bits: a stitch
    // by (-5, -7) is 61 00 85 87.
    return {command[static_cast<int>(op)], 0, signAndSize(dx), signAndSize(dy)};
}

Bytes tajima(Op op, int dx, int dy)
{
    const DstBytes::Record kinds[] = {DstBytes::Record::Stitch, DstBytes::Record::Jump,
                                      DstBytes::Record::ColourChange, DstBytes::Record::End};
    // DstBytes builds a file and spreads the move over the bits of a record itself. The record
    // just added is at the end, so the last three bytes are all that is wanted here.
    const Bytes file = DstBytes().add(dx, dy, kinds[static_cast<int>(op)]).bytes;
    return Bytes(file.end() - 3, file.end());
}

// Shared by the two layouts below, which differ only in whether y or x comes first. The sign bits
// 0x40 and 0x20 are free in all four codes, so they can be combined with any of them.
const unsigned char kZskControl[] = {0x80, 0x81, 0x83, 0x91};

Bytes zskYFirst(Op op, int dx, int dy)
{
    // A jump by (30, -40) is 28 1E A1: 40, then 30, then 0x81 with the bit for a negative y.
    return {size(dy), size(dx),
            static_cast<unsigned char>(kZskControl[static_cast<int>(op)] | signs(dx, dy, 0x40, 0x20))};
}

Bytes zskXFirst(Op op, int dx, int dy)
{
    return {size(dx), size(dy),
            static_cast<unsigned char>(kZskControl[static_cast<int>(op)] | signs(dx, dy, 0x40, 0x20))};
}

Bytes inbro(Op op, int dx, int dy)
{
    // The end code is the one without bit 7. The tests end files with a zero move, so no sign bit
    // is added to it.
    const unsigned char control[] = {0x80, 0x92, 0x91, 0x04};
    return {size(dx), size(dy), static_cast<unsigned char>(control[static_cast<int>(op)] | signs(dx, dy, 0x40, 0x20))};
}

Bytes gunold(Op op, int dx, int dy)
{
    const unsigned char command[] = {0x01, 0x00, 0x02, 0x19};  // the change: to needle 2
    return {twosComplement(dx), twosComplement(dy), command[static_cast<int>(op)]};
}

Bytes zskTc(Op op, int dx, int dy)
{
    // Changes and the end start with 0x20 and carry no move, so dx and dy are ignored for them.
    // The third byte of a change is the needle, counted from 1: needle 2 is read as colour 1.
    // Stitches and jumps share the default branch and differ in bit 0x02; a stitch by (-5, -7) is
    // 0C 05 07.
    switch (op) {
    case Op::Change:
        return {0x20, 0x00, 0x02};
    case Op::End:
        return {0x20, 0xFF, 0x00};
    default:
        return {static_cast<unsigned char>((op == Op::Jump ? 0x02 : 0x00) | signs(dx, dy, 0x08, 0x04)), size(dx),
                size(dy)};
    }
}

Bytes pfaff(Op op, int dx, int dy)
{
    const unsigned char control[] = {0x80, 0x97, 0x9C, 0x88};  // the jump starts a run of jumps
    return {size(dy), size(dx), static_cast<unsigned char>(control[static_cast<int>(op)] | signs(dx, dy, 0x40, 0x20))};
}

Bytes tajimaTbf(Op op, int dx, int dy)
{
    const unsigned char control[] = {0x80, 0x90, 0x81, 0x8F};
    return {twosComplement(dx), twosComplement(dy), control[static_cast<int>(op)]};
}

Bytes sunstar(Op op, int dx, int dy)
{
    const unsigned char command[] = {0x07, 0x04, 0x87, 0x00};
    return {signAndSize(dx), signAndSize(dy), command[static_cast<int>(op)]};
}

Bytes barudan(Op op, int dx, int dy)
{
    const unsigned char command[] = {0x00, 0x01, 0x0A, 0x18};  // the change: to needle 2
    // Bit 7 is set on every record by the OR, so the end goes out as 0x98. The sign bits and the
    // order of y before x are the same as in toyota10o.
    return {static_cast<unsigned char>(0x80 | command[static_cast<int>(op)] | signs(dx, dy, 0x20, 0x40)), size(dy),
            size(dx)};
}

// A TBF header whose needle order sews the first block with needle 2, the next with needle 3.
Bytes tbfHeader()
{
    Bytes header(0x600, ' ');
    const std::string order = "DO:";
    // The order's needles follow the three letters directly, at 0x10A. The zero after 2 and 3 ends
    // the order, so a further change finds no needle and is read as a stop.
    std::copy(order.begin(), order.end(), header.begin() + 0x107);
    header[0x10A] = 2;
    header[0x10B] = 3;
    header[0x10C] = 0;
    // Five bytes for each needle, with red, green and blue after the letter. Needle n is the entry
    // n - 1, so needle 2 sews in (0, 150, 0), which is colour 1; that is why the table below gives
    // TBF a first colour of 1.
    const Bytes colours = {'E', 200, 0, 0, ' ', 'E', 0, 150, 0, ' ', 'E', 0, 0, 100, ' '};
    std::copy(colours.begin(), colours.end(), header.begin() + 0x20E);
    return header;
}

// The formats of 2-byte stitches and records after an 0x80 escape.
Bytes escapedStitch(int dx, int dy)
{
    // dx must not be -128: its byte would be 0x80, the escape that starts a command record.
    return {twosComplement(dx), twosComplement(dy)};
}

Bytes dataStitch(Op op, int dx, int dy)
{
    switch (op) {
    case Op::Stitch:
        return escapedStitch(dx, dy);
    case Op::Jump:
        return {0x80, 0x04, twosComplement(dx), twosComplement(dy)};
    case Op::Change:
        return {0x80, 0x01, 0, 0};
    default:
        // An empty record adds nothing in file(), so the tests can pass an End to this format as
        // to the others; hasEnd is false for it and tells them not to expect an end stitch.
        return {};  // STX has no end record
    }
}

Bytes elna(Op op, int dx, int dy)
{
    // Records differ in length: a jump has four bytes because it carries a move, while the change
    // and the end are two bytes. A reader has to take the right number for each, or it would read
    // the next record from the wrong byte.
    switch (op) {
    case Op::Stitch:
        return escapedStitch(dx, dy);
    case Op::Jump:
        return {0x80, 0x80, twosComplement(dx), twosComplement(dy)};
    case Op::Change:
        return {0x80, 0x2A};
    default:
        return {0x80, 0xFD};
    }
}

Bytes bitsAndVolts(Op op, int dx, int dy)
{
    // The first element is only a filler that keeps the other codes at their Op's index; a stitch
    // returns before the table is used.
    const unsigned char command[] = {0, 0x00, 0x02, 0x7E};
    if (op == Op::Stitch) {
        return escapedStitch(dx, dy);
    }
    // Each command has seven bytes, with dx and dy as 16-bit numbers, low byte first. The high
    // byte is only the sign carried on, enough for moves of -256..255: a jump by (30, -40) is 80
    // 01 00 1E 00 D8 FF.
    return {0x80, 0x01, command[static_cast<int>(op)], twosComplement(dx), static_cast<unsigned char>(dx < 0 ? 0xFF : 0),
            twosComplement(dy), static_cast<unsigned char>(dy < 0 ? 0xFF : 0)};
}

Bytes janome(Op op, int dx, int dy)
{
    switch (op) {
    case Op::Stitch:
        return escapedStitch(dx, dy);
    case Op::Jump:
        return {0x80, 0x02, twosComplement(dx), twosComplement(dy)};
    case Op::Change:
        return {0x80, 0x01, 0, 0};
    default:
        return {0x80, 0x10};
    }
}

Bytes littleEndian(std::uint32_t value)
{
    // Low byte first, whatever the byte order of the machine running the test: 0x18 becomes 18 00
    // 00 00.
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

Bytes stxHeader()
{
    Bytes header = {'S', 'T', 'X', '1', '.', '1', '0', 0};
    header.resize(0x14, 0);
    // The offset sits at 0x14 and takes four bytes, so the header ends at 0x18, exactly where the
    // offset says the stitches start. A change to the header's length has to change this value
    // too.
    const Bytes offset = littleEndian(0x18);
    header.insert(header.end(), offset.begin(), offset.end());
    return header;
}

Bytes emdHeader()
{
    Bytes header = {'J', 'E', 'M', 'D', '0', 0};
    header.resize(0x30, 0);
    return header;
}

// A JPX header for two colour blocks, with their chart indices (1 and 2) and,
// unless `ownThreads` is false, the file's own list of their threads.
Bytes jpxHeader(bool ownThreads = true)
{
    // Must equal the size of the header built below. The part up to the thread list is 0x3C + 16 =
    // 76 bytes; the list adds a count of 4 bytes and two threads of 44 (number 4, colour and
    // catalog number 8, name 32), which makes 168.
    const std::size_t stitches = ownThreads ? 0x3C + 2 * 8 + 4 + 2 * 44 : 0x3C + 2 * 8;
    Bytes header = littleEndian(static_cast<std::uint32_t>(stitches));
    header.resize(0x20, 0);
    // Eleven fields from 0x20 on. The eighth and ninth, at 0x3C and 0x40, are the chart indices of
    // the two blocks; the list ends at 76, where the count of threads or the stitches follow.
    for (std::uint32_t value : {2u, 0u, 0u, 0u, 0u, 0u, 0u, 1u, 2u, 13u, 13u}) {
        const Bytes field = littleEndian(value);
        header.insert(header.end(), field.begin(), field.end());
    }
    if (ownThreads) {
        const Bytes count = littleEndian(2);
        header.insert(header.end(), count.begin(), count.end());
        // The first three bytes are red, green and blue, and the last four the catalog number, low
        // byte first: 100 for the first thread and 200 for the second, which the reader gives back
        // as text.
        const std::vector<std::pair<Bytes, std::string>> threads = {{{200, 0, 0, 9, 100, 0, 0, 0}, "Red"},
                                                                    {{0, 0, 200, 9, 200, 0, 0, 0}, "Blue"}};
        for (std::size_t i = 0; i < threads.size(); ++i) {
            const Bytes number = littleEndian(static_cast<std::uint32_t>(i));
            header.insert(header.end(), number.begin(), number.end());
            header.insert(header.end(), threads[i].first.begin(), threads[i].first.end());
            Bytes name(threads[i].second.begin(), threads[i].second.end());
            // Names have a fixed width of 32 bytes, filled up with zeros; a name of another width
            // would break the 44 bytes per thread counted above.
            name.resize(32, 0);
            header.insert(header.end(), name.begin(), name.end());
        }
    }
    return header;
}

// ZHS moves interleave the bits of dx and dy over two bytes.
Bytes zengHsing(Op op, int dx, int dy)
{
    const unsigned char command[] = {0x02, 0x01, 0x04, 0x80};
    const auto x = static_cast<unsigned char>(dx);
    const auto y = static_cast<unsigned char>(dy);
    // The second byte takes the even bits of x and the odd bits of y, and the third byte the
    // others. A stitch by (10, 20) is 02 00 1E: 0x0A has only odd bits and 0x14 only even ones, so
    // both land in the last byte.
    return {command[static_cast<int>(op)], static_cast<unsigned char>((x & 0x55) | (y & 0xAA)),
            static_cast<unsigned char>((y & 0x55) | (x & 0xAA))};
}

// A ZHS header whose thread list has two colours.
Bytes zhsHeader()
{
    Bytes header = {'H', 'S', 'I', 'N', 'G', '1', '1'};
    header.resize(0x0F, 0);
    // Two offsets, to the stitches and to the thread list. They fill 0x0F to 0x16, so the list
    // really starts at 0x17, and the padding below makes the stitches start at 0x20.
    for (std::uint32_t value : {0x20u, 0x17u}) {
        const Bytes field = littleEndian(value);
        header.insert(header.end(), field.begin(), field.end());
    }
    // The count of colours, then red, green and blue for each. Tests that add names after the list
    // rely on these seven bytes.
    const Bytes threads = {2, 200, 0, 0, 0, 0, 200};
    header.insert(header.end(), threads.begin(), threads.end());
    header.resize(0x20, 0);
    return header;
}

// One row of the table that the shared tests loop over: a format's file name, header and encoder,
// with the traits that change what is expected of it. The members with defaults come last, so a
// row names them only where its format differs.
struct MachineFormat {
    const char* path;
    const char* name;
    Bytes header;
    // Gives the bytes of one record; file() calls it for each move, so a format needs no code of
    // its own in the shared tests.
    Bytes (*record)(Op op, int dx, int dy);
    Bytes unknown;  // a record the reader does not know; empty when there is none
    // The colour index the first stitch is expected in; the colour after the first change is
    // expected to be one higher.
    unsigned char firstColour;
    std::size_t unknownNamed = 0;  // how many bytes of the unknown record its warning names, when not all
    bool hasEnd = true;
    bool fixedHeader = true;  // false: the header's size depends on what it holds
};

// Paths must stay unique, because CommandsOfTheirOwn finds its row by path. Names need not be: two
// layouts are both called DAT, and here they differ in header and records.
const std::vector<MachineFormat>& machineFormats()
{
    static const std::vector<MachineFormat> formats = {
        {"design.10o", "10O", {}, toyota10o, {0x8B, 0, 0}, 0},
        {"design.100", "100", {}, toyota100, {0x05, 0, 0, 0}, 0},
        {"design.tap", "TAP", {}, tajima, {}, 0},
        {"design.exy", "EXY", Bytes(0x100, '0'), tajima, {}, 0},
        {"design.fxy", "FXY", Bytes(0x100, '0'), zskYFirst, {}, 0},
        {"design.gt", "GT", Bytes(0x200, ' '), zskYFirst, {}, 0},
        {"design.new", "NEW", {9, 0}, zskXFirst, {}, 0},
        {"design.inb", "INB", Bytes(0x2000, 0), inbro, {0, 0, 0x03}, 0},
        {"design.stc", "STC", Bytes(0x28, ' '), gunold, {0, 0, 0x1A}, 0},
        {"design.zxy", "ZXY", {0, 0, 2, 7, 7}, zskTc, {0x40, 0, 0}, 0},
        {"design.ksm", "KSM", Bytes(0x200, 0), pfaff, {0, 0, 0x9F}, 0},
        {"design.tbf", "TBF", tbfHeader(), tajimaTbf, {0, 0, 0x82}, 1},
        {"sunstar.dat", "DAT", Bytes(0x100, 0), sunstar, {0, 0, 0x01}, 0},
        {"barudan.dat", "DAT", {}, barudan, {}, 0},  // its unknown commands are U01's
        {"design.stx", "STX", stxHeader(), dataStitch, {0x80, 0x03, 0, 0}, 0, 2, false},
        {"design.emd", "EMD", emdHeader(), elna, {0x80, 0x11}, 0, 2},
        {"design.bro", "BRO", Bytes(0x100, 0), bitsAndVolts, {0x80, 0x01, 0x05, 0, 0, 0, 0}, 0, 2},
        {"design.zhs", "ZHS", zhsHeader(), zengHsing, {0x03, 0, 0}, 0, 0, true, false},
        {"design.jpx", "JPX", jpxHeader(), janome, {0x80, 0x05, 0, 0}, 0, 2, true, false},
    };
    return formats;
}

// Each record is {operation, dx, dy}, with the operation as one of the k constants below. All
// three numbers must be there, because they are read without a check. No end is added by itself,
// which the tests of cut files rely on.
Bytes file(const MachineFormat& format, const std::vector<std::vector<int>>& records)
{
    Bytes bytes = format.header;
    for (const std::vector<int>& record : records) {
        const Bytes encoded = format.record(static_cast<Op>(record[0]), record[1], record[2]);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

// "unknown command 80 03": the bytes of the format's unknown record that its fault names.
std::string unknownCommand(const MachineFormat& format)
{
    // Zero means that the warning names the whole record. For STX it is 2, so the four bytes 80 03
    // 00 00 are named as "80 03".
    const std::size_t named = format.unknownNamed > 0 ? format.unknownNamed : format.unknown.size();
    std::string message = "unknown command";
    for (std::size_t i = 0; i < named; ++i) {
        // Exactly enough for a space, two hex digits and the closing zero.
        char digits[4];
        std::snprintf(digits, sizeof digits, " %02x", format.unknown[i]);
        message += digits;
    }
    return message;
}

// Lists of records hold plain ints so that they can be written in braces; file() casts the first
// one back to Op.
constexpr int kStitch = static_cast<int>(Op::Stitch);
constexpr int kJump = static_cast<int>(Op::Jump);
constexpr int kChange = static_cast<int>(Op::Change);
constexpr int kEnd = static_cast<int>(Op::End);

TEST(MachineRecordFormats, EveryFormatReadsStitchesJumpsAndColourChangesWithYTurnedDown)
{
    for (const MachineFormat& format : machineFormats()) {
        SCOPED_TRACE(format.path);
        // Moves add up from (0, 0) with y turned: 20 up is -20, 7 down makes it -13, and 40 down
        // makes it 27. In x, 10 - 5 + 30 gives 35. The change and the end do not move, so they are
        // expected at (35, 27) too.
        const Design design = readAs(file(format, {{kStitch, 10, 20},
                                                   {kStitch, -5, -7},
                                                   {kJump, 30, -40},
                                                   {kChange, 0, 0},
                                                   {kEnd, 0, 0}}),
                                     format.path, format.name);
        const unsigned char first = format.firstColour;
        const auto next = static_cast<unsigned char>(first + 1);
        std::vector<ExpectedStitch> expected = {
            {10, -20, VStitch::Normal, first},
            {5, -13, VStitch::Normal, first},
            {35, 27, VStitch::Jump, first},
            {35, 27, VStitch::ColorChange, next},
        };
        if (format.hasEnd) {
            expected.push_back({35, 27, VStitch::EndRewind, next});
        }
        expectStitches(design, expected);
        EXPECT_TRUE(design.warnings.empty());
        EXPECT_EQ(design.unitsPerMillimetre, 10.0);
    }
}

TEST(MachineRecordFormats, EveryFormatConvertedToTextReadsBackTheSame)
{
    for (const MachineFormat& format : machineFormats()) {
        SCOPED_TRACE(format.path);
        const Design design = readAs(file(format, {{kStitch, 10, 20}, {kJump, -30, 40}, {kChange, 0, 0},
                                                   {kStitch, 1, 1}, {kEnd, 0, 0}}),
                                     format.path, format.name);
        const Design back = readTextDesign(writeTextDesign(design));
        // Stops the test when the sizes differ, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(back.stitches.size(), design.stitches.size());
        for (std::size_t i = 0; i < design.stitches.size(); ++i) {
            const VStitch& read = back.stitches[i];
            const VStitch& written = design.stitches[i];
            EXPECT_EQ(read.getPoint(), written.getPoint()) << "stitch " << i;
            EXPECT_EQ(read.getKinds(), written.getKinds()) << "stitch " << i;
            EXPECT_EQ(read.getColor(), written.getColor()) << "stitch " << i;
        }
        EXPECT_EQ(back.unitsPerMillimetre, design.unitsPerMillimetre);
    }
}

TEST(MachineRecordFormats, AFileCutShortIsDrawnAsFarAsItGoesWithAWarning)
{
    for (const MachineFormat& format : machineFormats()) {
        SCOPED_TRACE(format.path);
        // One whole stitch and no end, so its size is also the byte where a second record would
        // start. For 10O that is byte 3, and the file cut inside its second stitch has 5 bytes.
        const Bytes whole = file(format, {{kStitch, 1, 1}});
        Bytes inside = file(format, {{kStitch, 1, 1}, {kStitch, 2, 2}});
        inside.pop_back();
        std::vector<ExpectedCut> cuts = {{"inside a record", inside, 1, insideRecordAt(whole.size())}};
        // A format without an end record simply stops after its last record, so for it this file
        // is complete and would give no such warning.
        if (format.hasEnd) {
            cuts.push_back({"without its end", whole, 1,
                            "no end record before the end of the file at byte " + std::to_string(whole.size())});
        }
        expectCuts(cuts, format.path, format.name);
    }
}

TEST(MachineRecordFormats, AnUnknownRecordIsDrawnUpToWithAWarningNamingItsByte)
{
    for (const MachineFormat& format : machineFormats()) {
        if (format.unknown.empty()) {
            continue;
        }
        SCOPED_TRACE(format.path);
        Bytes bytes = file(format, {{kStitch, 1, 1}});
        const std::size_t at = bytes.size();
        bytes.insert(bytes.end(), format.unknown.begin(), format.unknown.end());
        // Good records after the unknown one show that reading stops there: the stitch by (5, 5)
        // must not turn up in the design. file() puts the header first, so it is skipped when the
        // rest is appended.
        const Bytes rest = file(format, {{kStitch, 5, 5}, {kEnd, 0, 0}});
        bytes.insert(bytes.end(), rest.begin() + static_cast<long>(format.header.size()), rest.end());
        expectCuts({{"unknown record", bytes, 1,
                     unknownCommand(format) + " at byte " + std::to_string(at) + "; the rest is ignored"}},
                   format.path, format.name);
    }
}

TEST(MachineRecordFormats, FilesWithoutStitchesOrTheirHeaderAreErrorsWithTheirPlace)
{
    using Where = DesignError::Where;
    for (const MachineFormat& format : machineFormats()) {
        SCOPED_TRACE(format.path);
        const std::size_t header = format.header.size();
        // These strings have names because the cases hold pointers from c_str(); they must live
        // until expectErrors has run.
        const std::string none = header > 0 ? "no stitch records after the header" : "no stitch records";
        std::vector<ExpectedError> cases = {
            {"no stitches", file(format, {{kEnd, 0, 0}}), none.c_str(), Where::Byte, header},
        };
        const std::string shortHeader =
            "too short to hold the " + std::to_string(header) + "-byte " + format.name + " header";
        Bytes unknownFirst = format.header;
        unknownFirst.insert(unknownFirst.end(), format.unknown.begin(), format.unknown.end());
        const std::string unknown = unknownCommand(format);
        if (!format.unknown.empty()) {
            cases.push_back({"an unknown record first", unknownFirst, unknown.c_str(), Where::Byte, header});
        }
        // Three bytes have to be fewer than the header for it to be cut, which leaves out NEW and
        // the formats without one. ZHS and JPX have headers of no fixed size, so the message with
        // a byte count does not fit them.
        if (header > 3 && format.fixedHeader) {
            cases.push_back({"header cut short", Bytes(format.header.begin(), format.header.begin() + 3),
                             shortHeader.c_str(), Where::Byte, 3});
        }
        expectErrors(cases, format.path);
    }
}

TEST(MachineRecordFormats, KsmTravelsFromATrimOrAColourChangeOrAJumpUntilSewingResumes)
{
    Bytes bytes(0x200, 0);
    // Each record is y, x, control. Fourteen records give thirteen stitches: the choice of needle
    // 2 adds nothing, as that colour is already being sewn. Moves count while travelling, so the
    // stitch where sewing resumes at 0x99 lands on (6, -6), after the jump to (5, -5).
    const Bytes records = {
        0, 0, 0x87,     // a trim before anything is sewn
        5, 5, 0x80,     // travels
        1, 1, 0x99,     // sewing resumes: a stitch
        2, 0, 0xA0,     // y -2
        0, 9, 0x97,     // a run of jumps starts
        0, 9, 0x80,     // in it
        0, 0, 0x98,     // it ends: a stitch
        0, 1, 0x80,     //
        0, 0, 0x9B,     // a cut before the change
        0, 0, 0x9C,     // the change travels on
        3, 0, 0x80,     //
        0, 0, 0x8C,     // needle 2: the same colour
        0, 0, 0x99,     //
        0, 0, 0x88,     // the end
    };
    bytes.insert(bytes.end(), records.begin(), records.end());
    expectStitches(readAs(bytes, "design.ksm", "KSM"), {
                                                           {0, 0, VStitch::Trim, 0},
                                                           {5, -5, VStitch::Jump, 0},
                                                           {6, -6, VStitch::Normal, 0},
                                                           {6, -4, VStitch::Normal, 0},
                                                           {15, -4, VStitch::Jump, 0},
                                                           {24, -4, VStitch::Jump, 0},
                                                           {24, -4, VStitch::Normal, 0},
                                                           {25, -4, VStitch::Normal, 0},
                                                           {25, -4, VStitch::Trim, 0},
                                                           {25, -4, VStitch::ColorChange, 1},
                                                           {25, -7, VStitch::Jump, 1},
                                                           {25, -7, VStitch::Normal, 1},
                                                           {25, -7, VStitch::EndRewind, 1},
                                                       });
}

TEST(MachineRecordFormats, TbfSewsEachBlockWithTheNeedleOfItsOrderInThatNeedlesColour)
{
    Bytes bytes = tbfHeader();
    // The choice of needle 3 is held back while the thread travels: the jump to (3, -3) and both
    // trims keep colour 1, and the change appears at (3, -3), just before the stitch to (4, -3).
    const Bytes records = {
        1, 1, 0x80,  // needle 2
        0, 0, 0x81,  // needle 3
        2, 2, 0x90,  //
        0, 0, 0x90,  // a jump that does not move: a trim
        0, 0, 0x86,  // a trim
        1, 0, 0x80,  //
        0, 0, 0x81,  // no needle in the order: a stop
        0, 0, 0x40,  // a stop
        0, 0, 0x8F,
    };
    bytes.insert(bytes.end(), records.begin(), records.end());
    const Design design = readAs(bytes, "design.tbf", "TBF");
    // The change to needle 3 comes where its first stitch starts.
    expectStitches(design, {
                               {1, -1, VStitch::Normal, 1},
                               {3, -3, VStitch::Jump, 1},
                               {3, -3, VStitch::Trim, 1},
                               {3, -3, VStitch::Trim, 1},
                               {3, -3, VStitch::ColorChange, 2},
                               {4, -3, VStitch::Normal, 2},
                               {4, -3, VStitch::Stop, 2},
                               {4, -3, VStitch::Stop, 2},
                               {4, -3, VStitch::EndRewind, 2},
                           });
    expectThreads(design, {ThreadProperty(GColor(200, 0, 0)), ThreadProperty(GColor(0, 150, 0)),
                           ThreadProperty(GColor(0, 0, 100))});
}

// Commands that only some of the formats have, each record read on its own
// after a stitch to (1, -1).
struct CommandCase {
    const char* path;
    const char* format;
    Bytes record;
    // The last stitch the design should hold, at its absolute position: the record's own move is
    // added to (1, -1).
    ExpectedStitch read;
};

TEST(MachineRecordFormats, CommandsOfTheirOwn)
{
    // For the 100 record, 0x85 and 0x83 are -5 and -3, so from (1, -1) it goes to (-4, 2). The ZXY
    // change names needle 4, which is colour 3, and not simply the next colour.
    const std::vector<CommandCase> cases = {
        {"design.10o", "10O", {0x8A, 2, 0}, {1, -3, VStitch::Jump, 0}},  // the start: only travels
        {"design.10o", "10O", {0x81, 0, 0}, {1, -1, VStitch::Trim, 0}},
        {"design.10o", "10O", {0x82, 0, 0}, {1, -1, VStitch::Stop, 0}},
        {"design.100", "100", {0x61, 0, 0x85, 0x83}, {-4, 2, VStitch::Normal, 0}},
        {"design.fxy", "FXY", {0, 0, 0x9B}, {1, -1, VStitch::Trim, 0}},
        {"design.fxy", "FXY", {0, 0, 0x85}, {1, -1, VStitch::ColorChange, 1}},  // any other code
        {"design.fxy", "FXY", {0, 0, 0x90}, {1, -1, VStitch::EndRewind, 0}},
        {"design.zxy", "ZXY", {0x20, 0x02, 0}, {1, -1, VStitch::Trim, 0}},
        {"design.zxy", "ZXY", {0x20, 0x00, 4}, {1, -1, VStitch::ColorChange, 3}},
        {"design.zxy", "ZXY", {0x0C, 2, 3}, {-1, 2, VStitch::Normal, 0}},
        {"design.stc", "STC", {0xFE, 0x02, 0x00}, {-1, -3, VStitch::Jump, 0}},
        {"sunstar.dat", "DAT", {0x82, 0, 0x80}, {-1, -1, VStitch::JumpTrim, 0}},
        {"sunstar.dat", "DAT", {0, 0x83, 0x84}, {1, 2, VStitch::Normal, 0}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.record[0]) + " " + std::to_string(c.record.back()));
        const MachineFormat* format = nullptr;
        for (const MachineFormat& candidate : machineFormats()) {
            if (std::string(candidate.path) == c.path) {
                format = &candidate;
            }
        }
        ASSERT_NE(format, nullptr);
        Bytes bytes = file(*format, {{kStitch, 1, 1}});
        bytes.insert(bytes.end(), c.record.begin(), c.record.end());
        const Design design = readAs(bytes, c.path, c.format);
        // Without a second stitch, back() would be the one sewn before the record, and the checks
        // below would compare the wrong one.
        ASSERT_GE(design.stitches.size(), 2u);
        const VStitch& read = design.stitches.back();
        EXPECT_EQ(read.xval(), c.read.x);
        EXPECT_EQ(read.yval(), c.read.y);
        EXPECT_EQ(read.getKinds(), c.read.kinds);
        EXPECT_EQ(read.getColor(), c.read.colour);
    }
}

TEST(MachineRecordFormats, JpxThreadsAreItsOwnListOrElseTheChartsByTheirIndices)
{
    // A stitch, a change, a stitch and the end. The same records follow both headers, so only the
    // source of the threads differs.
    const Bytes records = {1, 1, 0x80, 0x01, 0, 0, 1, 1, 0x80, 0x10};
    Bytes own = jpxHeader();
    own.insert(own.end(), records.begin(), records.end());
    expectThreads(readAs(own, "design.jpx", "JPX"),
                  {ThreadProperty(GColor(200, 0, 0), "Red", "100"), ThreadProperty(GColor(0, 0, 200), "Blue", "200")});
    Bytes charted = jpxHeader(false);
    charted.insert(charted.end(), records.begin(), records.end());
    const Design design = readAs(charted, "design.jpx", "JPX");
    ASSERT_EQ(design.threads.size(), 2u);
    EXPECT_EQ(design.threads[0].getName(), "Black");
    EXPECT_EQ(design.threads[1].getName(), "White");

    Bytes outside = jpxHeader();
    // Changes the second byte of the stitch offset: 168 is 0xA8, which becomes 0x10A8, or 4264,
    // far past the end of a file this short.
    outside[1] = 0x10;
    using Where = DesignError::Where;
    expectErrors({{"stitches outside", outside, "the stitch data's offset 4264 lies outside the file", Where::Byte, 0},
                  {"header cut short", Bytes(own.begin(), own.begin() + 3), "the file ends inside the JPX header",
                   Where::Byte, 0}},
                 "design.jpx");
}

TEST(MachineRecordFormats, AGtWithADstHeaderIsAGtByItsNameAndOtherwiseADsz)
{
    Bytes bytes = DstBytes("GT").bytes;
    // A stitch, a change, a stitch and the end as zskYFirst writes them, after the header of a
    // DST. The contents fit both GT and DSZ, so the file's name decides.
    const Bytes records = {1, 1, 0x80, 0, 0, 0x83, 2, 2, 0x80, 0, 0, 0x91};
    bytes.insert(bytes.end(), records.begin(), records.end());
    EXPECT_STREQ(findDesignFormat(bytes, "star.gt")->name, "GT");
    EXPECT_STREQ(findDesignFormat(bytes, "star.bin")->name, "DSZ");
    const Bytes dst = DstBytes("GT").add(1, 1).end().bytes;
    EXPECT_STREQ(findDesignFormat(dst, "star.gt")->name, "DST") << "DST records are no GT's";
}

TEST(MachineRecordFormats, MitMovesInFifthsOfAMillimetreAndTrimsBeforeItsTravels)
{
    // Pairs of bytes, x then y, with the distance in the low five bits: 25 6A moves 5 and 10
    // fifths, which is 10 and 20 tenths. In the second pair, bit 7 of A1 makes its single fifth
    // negative, so y goes from -20 to -18.
    const Bytes bytes = {0x25, 0x6A, 0xA0, 0xA1, 0x40, 0x00, 0x63, 0x03, 0x20, 0x00, 0x00, 0x00};
    expectStitches(readAs(bytes, "design.mit", "MIT"), {
                                                           {10, -20, VStitch::Normal, 0},
                                                           {10, -18, VStitch::Normal, 0},  // code 5
                                                           {10, -18, VStitch::Trim, 0},
                                                           {16, -24, VStitch::Jump, 0},
                                                           {16, -24, VStitch::Normal, 0},  // code 4
                                                           {16, -24, VStitch::EndRewind, 0},
                                                       });
    expectCuts({{"unknown code", {0x25, 0x6A, 0x60, 0x60}, 1, "unknown command 60 60 at byte 2; the rest is ignored"}},
               "design.mit", "MIT");
}

TEST(MachineRecordFormats, ZhsThreadsAreItsListsAndItsChangesDoNotMove)
{
    Bytes bytes = zhsHeader();
    // Drops the two bytes of padding so that the length of the names comes directly after the
    // colours. The names then push the stitches back, which is why the offset at 0x0F is written
    // anew below, once the size is known.
    bytes.resize(0x17 + 7);  // the names follow the colours
    // The first thread has a name and a number between its marks; the second has both empty and
    // must come out as a colour alone.
    const std::string names = "&$1&#Rose&#1234&%&$2&#&#&%";
    bytes.push_back(static_cast<unsigned char>(names.size()));
    bytes.push_back(0);
    bytes.insert(bytes.end(), names.begin(), names.end());
    const Bytes stitchOffset = littleEndian(static_cast<std::uint32_t>(bytes.size()));
    std::copy(stitchOffset.begin(), stitchOffset.end(), bytes.begin() + 0x0F);
    // Five records give four stitches. The one with 10 adds nothing, and its move is not applied;
    // neither is the move in the change, so the design stays at (1, 0) until the stitch by (0, 1).
    const Bytes records = {0x02, 0x01, 0x00, 0x10, 0x7F, 0x7F, 0x04, 0x03, 0x03, 0x02, 0x00, 0x01, 0x80, 0, 0};
    bytes.insert(bytes.end(), records.begin(), records.end());
    const Design design = readAs(bytes, "design.zhs", "ZHS");
    expectStitches(design, {
                               {1, 0, VStitch::Normal, 0},
                               {1, 0, VStitch::ColorChange, 1},
                               {1, -1, VStitch::Normal, 1},
                               {1, -1, VStitch::EndRewind, 1},
                           });
    expectThreads(design, {ThreadProperty(GColor(200, 0, 0), "Rose", "1234"), ThreadProperty(GColor(0, 0, 200))});
}

// The formats that list stitches only, without commands or an end record.
struct StitchListCase {
    const char* path;
    const char* format;
    Bytes bytes;
    std::vector<ExpectedStitch> read;
    // Not the same for all of these formats: PMV is expected at 4 units to the millimetre, the
    // others at 10.
    double unitsPerMillimetre;
};

Bytes spxRecord(int x, int y, int yMore)
{
    // Nine bytes between fixed marks, with y before x and the high byte first. yMore is a second,
    // signed part of the y move: from (10, -20), a record of (-300, -5, -10) leads to (-290, -5),
    // because 5 and 10 down are added.
    return {0x80, 0x2F, static_cast<unsigned char>(y >> 8), static_cast<unsigned char>(y), static_cast<unsigned char>(x >> 8),
            static_cast<unsigned char>(x), static_cast<unsigned char>(yMore), 0x80, 0x0F};
}

Bytes spxFile(const std::vector<Bytes>& records)
{
    Bytes bytes = {'%', 's', 'p', 'x', '%'};
    bytes.resize(0x11E, 0);
    for (const Bytes& record : records) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

Bytes maxFile(std::uint32_t count, const std::vector<std::pair<int, int>>& points)
{
    // The count sits at 0xD5, so the points start at 0xD9. It is passed apart from the points so
    // that a test can promise more than the file holds.
    Bytes bytes(0xD5, 0);
    const Bytes field = littleEndian(count);
    bytes.insert(bytes.end(), field.begin(), field.end());
    for (const auto& [x, y] : points) {
        const Bytes xBytes = littleEndian(static_cast<std::uint32_t>(x));
        const Bytes yBytes = littleEndian(static_cast<std::uint32_t>(y));
        // Each coordinate is three bytes, low byte first, then a zero, so a point takes eight
        // bytes. Negative values keep their two's complement: -7000 is A8 E4 FF.
        bytes.insert(bytes.end(), xBytes.begin(), xBytes.begin() + 3);
        bytes.push_back(0);
        bytes.insert(bytes.end(), yBytes.begin(), yBytes.begin() + 3);
        bytes.push_back(0);
    }
    return bytes;
}

Bytes pmvFile(const std::vector<Bytes>& blocks)
{
    Bytes bytes = {'#', 'P', 'M', 'V', '0', '0', '0', '1'};
    bytes.resize(0x64, '.');
    for (const Bytes& block : blocks) {
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

TEST(MachineRecordFormats, StitchListsReadEveryStitchWhereTheFileSays)
{
    // MAX holds absolute points with y down already, so they come out unchanged. In PMV, x adds up
    // while y is absolute: 60 stands for -4 and 30 for -2, which takes (10, -3) to (6, 2). Its
    // empty block adds nothing, and the last block, whose size does not fit its count, ends the
    // list without a warning.
    const std::vector<StitchListCase> cases = {
        {"design.spx", "SPX", spxFile({spxRecord(10, 20, 0), spxRecord(-300, -5, -10)}),
         {{10, -20, VStitch::Normal, 0}, {-290, -5, VStitch::Normal, 0}}, 10.0},
        {"design.max", "MAX", maxFile(2, {{100, 200}, {-70000 / 10, -5}}),
         {{100, 200, VStitch::Normal, 0}, {-7000, -5, VStitch::Normal, 0}}, 10.0},
        {"design.pmv", "PMV",
         pmvFile({{2, 0, 4, 0, 10, 3, 60, 30}, {0, 0, 0, 0}, {1, 0, 2, 0, 1, 0}, {2, 0, 0, 1, 0, 0, 0, 0}}),
         {{10, -3, VStitch::Normal, 0}, {6, 2, VStitch::Normal, 0}, {7, 0, VStitch::Normal, 0}}, 4.0},
    };
    for (const StitchListCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Design design = readAs(c.bytes, c.path, c.format);
        expectStitches(design, c.read);
        EXPECT_TRUE(design.warnings.empty());
        EXPECT_EQ(design.unitsPerMillimetre, c.unitsPerMillimetre);
    }
}

TEST(MachineRecordFormats, StitchListsCutShortOrBadAreReadAsFarAsTheyGo)
{
    Bytes spx = spxFile({spxRecord(1, 1, 0), spxRecord(2, 2, 0)});
    spx.pop_back();
    // The header is 0x11E bytes and a record nine, so the second record starts here.
    const std::size_t second = 0x11E + 9;
    Bytes spxBad = spxFile({spxRecord(1, 1, 0), spxRecord(2, 2, 0)});
    // Spoils only the last of the marks; the moves are still whole, but the record is refused and
    // named with all its nine bytes.
    spxBad[second + 8] = 0x0E;
    expectCuts({{"inside a record", spx, 1, insideRecordAt(second)},
                {"bad marks", spxBad, 1,
                 "unknown command 80 2f 00 02 00 02 00 80 0e at byte " + std::to_string(second) +
                     "; the rest is ignored"}},
               "design.spx", "SPX");
    // Three points are promised and two are there: the third would start 16 bytes after 0xD9,
    // where the file ends.
    expectCuts({{"fewer than counted", maxFile(3, {{1, 1}, {2, 2}}), 2, insideRecordAt(0xD9 + 16)}}, "design.max",
               "MAX");
    // The block announces three stitches in six bytes but holds four, so two stitches are read and
    // the third is missing right at the end of the file.
    Bytes pmv = pmvFile({{3, 0, 6, 0, 1, 1, 2, 2}});
    expectCuts({{"inside a block", pmv, 2, insideRecordAt(pmv.size())}}, "design.pmv", "PMV");

    using Where = DesignError::Where;
    // The second file has one byte of the four-byte count, and the fault is placed where the count
    // starts, not where the file ends.
    expectErrors({{"no stitches", maxFile(0, {}), "no stitch records after the header", Where::Byte, 0xD9},
                  {"count cut short", Bytes(0xD6, 0), "the file ends inside the MAX header", Where::Byte, 0xD5}},
                 "design.max");
    expectErrors({{"header cut short", Bytes({'#', 'P', 'M', 'V'}), "too short to hold the 100-byte PMV header",
                   Where::Byte, 4}},
                 "design.pmv");
}

TEST(MachineRecordFormats, OffsetsOfTheirHeadersAreCheckedAndAMissingThreadListCostsOnlyTheColours)
{
    Bytes stxInside = stxHeader();
    // Points the stitches to byte 16, before the end of the 24-byte header. The error is placed at
    // the offset field, 0x14, not at the byte it points to.
    stxInside[0x14] = 0x10;
    Bytes zhsOutside = zhsHeader();
    zhsOutside[0x0F] = 0x40;
    using Where = DesignError::Where;
    expectErrors({{"STX stitches inside the header", stxInside, "the stitch data's offset 16 lies inside the header",
                   Where::Byte, 0x14}},
                 "design.stx");
    expectErrors({{"ZHS stitches outside", zhsOutside, "the stitch data's offset 64 lies outside the file", Where::Byte,
                   0x0F}},
                 "design.zhs");

    Bytes zhsWithoutList = zhsHeader();
    // Moves the thread list to byte 240 of a file of 38 bytes. The stitches have their own offset,
    // so they are still read and the colours alone are lost.
    zhsWithoutList[0x13] = 0xF0;
    const Bytes records = {0x02, 0x01, 0x00, 0x80, 0, 0};
    zhsWithoutList.insert(zhsWithoutList.end(), records.begin(), records.end());
    const Design design = readAs(zhsWithoutList, "design.zhs", "ZHS");
    EXPECT_EQ(design.stitches.size(), 2u);
    EXPECT_TRUE(design.threads.empty());
    ASSERT_EQ(design.warnings.size(), 1u);
    EXPECT_EQ(design.warnings[0], "the thread list at byte 240 runs past the end of the file; default colours are used");
}

TEST(MachineRecordFormats, ZxyFindsItsRecordsAfterTheHeaderLengthItGives)
{
    // The third byte says that two more header bytes follow, so records start at byte 5; AA and BB
    // must not be taken for one. Needle 3 comes before any stitch, so the design starts in colour
    // 2 without a colour change.
    const Bytes bytes = {0, 0, 2, 0xAA, 0xBB, 0x20, 0x00, 0x03, 0x00, 5, 5, 0x20, 0xFF, 0x00};
    expectStitches(readAs(bytes, "design.zxy", "ZXY"), {
                                                           {5, -5, VStitch::Normal, 2},
                                                           {5, -5, VStitch::EndRewind, 2},
                                                       });
}

// Needles chosen one after another with nothing sewn between them make one
// colour change, to the last of them, where the next stitch starts (none when
// the last is the needle sewing already); the first needle of all is the
// colour the design starts in.
TEST(MachineRecordFormats, NeedlesChosenInARowMakeOneColourChange)
{
    using Command = MachineRecord::Command;
    const MachineRecord stitch{Command::Stitch, 1, 1};
    // Needles count from 1 and colours from 0, so needle(2) leads to colour 1. The optional move
    // lets a needle record travel as well.
    const auto needle = [](int n, int dx = 0, int dy = 0) { return MachineRecord{Command::Needle, dx, dy, n}; };
    const MachineRecord end{Command::End};
    struct Case {
        const char* what;
        std::vector<MachineRecord> records;
        std::vector<ExpectedStitch> read;
    };
    // In the case with travel, both needle records move, giving jumps to (6, -1) and (6, -6) in
    // the old colour. One change to colour 2 follows at (6, -6), and the stitch then goes to (7,
    // -7). A needle chosen last of all still gives its change, with or without an end record.
    const Case cases[] = {
        {"to 8, then to 2", {stitch, needle(8), needle(2), stitch, end},
         {{1, -1, VStitch::Normal, 0}, {1, -1, VStitch::ColorChange, 1}, {2, -2, VStitch::Normal, 1},
          {2, -2, VStitch::EndRewind, 1}}},
        {"to 8, then back to 1", {stitch, needle(8), needle(1), stitch, end},
         {{1, -1, VStitch::Normal, 0}, {2, -2, VStitch::Normal, 0}, {2, -2, VStitch::EndRewind, 0}}},
        {"twice before the first stitch", {needle(3), needle(5), stitch, end},
         {{1, -1, VStitch::Normal, 4}, {1, -1, VStitch::EndRewind, 4}}},
        {"with travel between", {stitch, needle(2, 5, 0), needle(3, 0, 5), stitch, end},
         {{1, -1, VStitch::Normal, 0}, {6, -1, VStitch::Jump, 0}, {6, -6, VStitch::Jump, 0},
          {6, -6, VStitch::ColorChange, 2}, {7, -7, VStitch::Normal, 2}, {7, -7, VStitch::EndRewind, 2}}},
        {"at the end", {stitch, needle(4), end},
         {{1, -1, VStitch::Normal, 0}, {1, -1, VStitch::ColorChange, 3}, {1, -1, VStitch::EndRewind, 3}}},
        {"at the end of a format without an end record", {stitch, needle(4)},
         {{1, -1, VStitch::Normal, 0}, {1, -1, VStitch::ColorChange, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineDesign design(StitchCursor::YAxis::Up, 0);
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            // There is no file behind these records, so their index stands in for the position in
            // it.
            design.add(c.records[i], i);
        }
        // Looks at the last record, so a case must have at least one. It is false only for the
        // case of a format without an end record.
        const bool hasEnd = c.records.back().command == Command::End;
        expectStitches(design.finish(c.records.size(), c.records.size(), hasEnd), c.read);
    }
}

// Codes found in the middle of real files, with records after them: BRO's
// E0, which ends most BRO files, and KSM's control 1e. Both are read past with
// a warning; where E0 is the last record it ends the file as before, and an
// end record followed by more records says so.
TEST(MachineRecordFormats, CodesFoundBeforeTheRestOfTheRecordsAreReadPast)
{
    const auto bro = [](const Bytes& body) {
        Bytes bytes(0x100, 0);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    // Carries a move of 5 in x, so when it is read on it becomes a jump from (2, -3) to (7, -3).
    // It follows a two-byte stitch after the 256-byte header, hence byte 258 in the remark.
    const Bytes e0 = {0x80, 0x01, 0xE0, 0x05, 0x00, 0x00, 0x00};
    const Bytes end7e = {0x80, 0x01, 0x7E, 0x00, 0x00, 0x00, 0x00};
    const std::string broRemark = "an end code E0 with more records after it, where the other BRO files end, is read "
                                  "as a move and the records after it are read on (first at byte 258)";

    Bytes readOn = {0x02, 0x03};
    readOn.insert(readOn.end(), e0.begin(), e0.end());
    readOn.insert(readOn.end(), {0x01, 0x01});
    readOn.insert(readOn.end(), end7e.begin(), end7e.end());
    Design design = readAs(bro(readOn), "cake.bro", "BRO");
    expectStitches(design, {{2, -3, VStitch::Normal, 0},
                            {7, -3, VStitch::Jump, 0},
                            {8, -4, VStitch::Normal, 0},
                            {8, -4, VStitch::EndRewind, 0}});
    EXPECT_EQ(design.warnings, std::vector<std::string>{broRemark});

    Bytes lastE0 = {0x02, 0x03};
    lastE0.insert(lastE0.end(), e0.begin(), e0.end());
    // Two bytes left over after E0 do not count as more records: the design ends there and no
    // warning is expected.
    lastE0.insert(lastE0.end(), {0x00, 0x1A});
    design = readAs(bro(lastE0), "end.bro", "BRO");
    expectStitches(design, {{2, -3, VStitch::Normal, 0}, {7, -3, VStitch::Jump, 0}, {7, -3, VStitch::EndRewind, 0}});
    EXPECT_TRUE(design.warnings.empty());

    Bytes after7e = {0x02, 0x03};
    after7e.insert(after7e.end(), end7e.begin(), end7e.end());
    // Would be two more stitches if it were read. After 7E, unlike after E0, reading stops, and
    // the four bytes are only counted in the warning.
    after7e.insert(after7e.end(), {0x01, 0x01, 0x01, 0x01});
    design = readAs(bro(after7e), "more.bro", "BRO");
    EXPECT_EQ(design.stitches.size(), 2u);
    EXPECT_EQ(design.warnings,
              std::vector<std::string>{"the end record at byte 258 is followed by 4 more bytes, which are not read"});

    Bytes ksm(0x200, 0);
    // The control appears at bytes 515 and 521, but a single warning names the first place. The
    // stitches around it stay stitches, so it neither ends the design nor starts a travel.
    const Bytes records = {
        2, 1, 0x80,  // a stitch to (1, -2)
        0, 0, 0x9E,  // the unnamed control
        1, 1, 0x80,  //
        0, 0, 0x9E,  // warned once
        1, 1, 0x80,  //
        0, 0, 0x88,  // the end
    };
    ksm.insert(ksm.end(), records.begin(), records.end());
    design = readAs(ksm, "design.ksm", "KSM");
    expectStitches(design, {{1, -2, VStitch::Normal, 0},
                            {2, -3, VStitch::Normal, 0},
                            {3, -4, VStitch::Normal, 0},
                            {3, -4, VStitch::EndRewind, 0}});
    EXPECT_EQ(design.warnings, std::vector<std::string>{"control code 1e, whose meaning is not known, is read as a "
                                                        "record that sews nothing and the records after it are read "
                                                        "on (first at byte 515)"});
}

}  // namespace
