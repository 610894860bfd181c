#include "io/formats/FormatReaders.h"
#include "io/formats/PyembroideryCommands.h"
#include "io/records/BadRecord.h"
#include "io/records/TextEncoding.h"
#include "io/threads/ColourBlocks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace draw3d {

// The embroidery CSV that digitizing programs export: one row a line, its
// first field saying what the row is: '#' a comment, '>' a variable, '$' a
// thread (number, red, green, blue, description, catalogue code) and '*' a
// stitch-list entry (STITCH, JUMP, TRIM, COLOR, STOP or END, then x and y in
// millimetres with y running up, then optionally x and y relative to the
// previous entry, used where x and y are blank). Fields may be quoted.
//
// Another dialect, that of open-source embroidery tools, numbers its entries:
// '*', the entry's index, its command (perhaps followed by thread, needle and
// order arguments: "NEEDLE_SET n2"), then x and y in tenths of a millimetre
// with y running down, and in two of its three forms the move from the entry
// before (dx, dy, and perhaps its length and angle), which the absolute x and
// y make redundant; its threads are '$', number, "#rrggbb", description, brand
// and catalogue code, its metadata '@', name and value (a value may run over
// several lines, in quotes). Each row says which dialect it is written in.
// What its commands draw is in PyembroideryCommands.cpp.

namespace {

constexpr double kUnitsPerMillimetre = 10.0;
constexpr std::size_t kRecognitionWindow = 1 << 16;

struct EntryKind {
    const char* name;
    unsigned kind;
};

constexpr EntryKind kEntryKinds[] = {
    {"STITCH", VStitch::Normal}, {"JUMP", VStitch::Jump}, {"TRIM", VStitch::Trim},
    {"COLOR", VStitch::ColorChange}, {"STOP", VStitch::Stop}, {"END", VStitch::EndRewind},
};

// The value written where the other dialect's thread has no brand or code.
constexpr char kNone[] = "None";

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return std::string_view();
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The fields of a row, with the quotes around a field (and doubled quotes in it) undone.
std::vector<std::string> fields(std::string_view line)
{
    std::vector<std::string> result;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        std::string field;
        if (i < line.size() && line[i] == '"') {
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else if (line[i] == '"') {
                    ++i;
                    break;
                } else {
                    field.push_back(line[i]);
                }
            }
            const std::size_t comma = line.find(',', i);
            i = comma == std::string_view::npos ? line.size() : comma;
        } else {
            const std::size_t comma = line.find(',', i);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            field = std::string(trimmed(line.substr(i, end - i)));
            i = end;
        }
        result.push_back(field);
        if (i >= line.size()) {
            return result;
        }
        ++i;  // the comma
    }
}

// A decimal number ("-7.35") times ten to the power `places` (0 or 1),
// rounded half away from zero, read digit by digit so that no locale and no
// binary fraction comes into it. Nothing when the text is not such a number.
std::optional<long long> scaledDecimal(const std::string& text, int places)
{
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    constexpr long long limit = 1000000000;  // far beyond any design, and far from overflow
    long long whole = 0;
    int digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        whole = std::min(limit, whole * 10 + (text[i] - '0'));
    }
    int keptDecimal = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (int place = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, ++place) {
            if (place < places) {
                keptDecimal = text[i] - '0';
            } else if (place == places) {
                roundUp = text[i] >= '5';
            }
        }
    }
    if (digits == 0 || i != text.size()) {
        return std::nullopt;
    }
    const long long magnitude = (places == 1 ? whole * 10 + keptDecimal : whole) + (roundUp ? 1 : 0);
    return negative ? -magnitude : magnitude;
}

// A length in millimetres in tenths of a millimetre.
std::optional<long long> tenths(const std::string& text)
{
    return scaledDecimal(text, 1);
}

// A length already in tenths of a millimetre, rounded to a whole one.
std::optional<long long> wholeTenths(const std::string& text)
{
    return scaledDecimal(text, 0);
}

std::optional<int> colourComponent(const std::string& text)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    return value <= 255 ? std::optional<int>(value) : std::nullopt;
}

template <std::size_t Size>
const EntryKind* findKind(const EntryKind (&kinds)[Size], const std::string& name)
{
    for (const EntryKind& entry : kinds) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

const EntryKind* entryKind(const std::string& name)
{
    return findKind(kEntryKinds, name);
}

// The entry's index in the numbered dialect, where the other has its kind.
bool isEntryIndex(const std::string& field)
{
    return !field.empty() && field.find_first_not_of("0123456789") == std::string::npos;
}

bool isNumberedEntry(const std::vector<std::string>& row)
{
    return row.size() > 2 && isEntryIndex(row[1]);
}

// The first field of a row without its quote: "$" for a thread row, say.
char rowType(std::string_view line)
{
    const std::string_view start = trimmed(line);
    if (start.empty()) {
        return '\0';
    }
    return start[0] == '"' && start.size() > 1 ? start[1] : start[0];
}

// "$0" or "*STITCH" in one field, or "$" and "0" in two: always two.
std::vector<std::string> withMarkerApart(std::vector<std::string> row)
{
    if (row[0].size() > 1) {
        row.insert(row.begin() + 1, row[0].substr(1));
        row[0].resize(1);
    }
    return row;
}

// Where the row starting at `start` ends: at the first newline outside quotes,
// or at the end of the text.
std::size_t quotedRowEnd(std::string_view text, std::size_t start)
{
    bool quoted = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == '\n' && !quoted) {
            return i;
        }
    }
    return text.size();
}

bool recognisesCsv(const std::vector<unsigned char>& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                                std::min(bytes.size(), kRecognitionWindow));
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (rowType(line) == '*') {
            const std::vector<std::string> row = withMarkerApart(fields(line));
            if ((row.size() >= 2 && entryKind(row[1]) != nullptr) ||
                (isNumberedEntry(row) && isPyembroideryCommand(row[2]))) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

class CsvReader {
public:
    Design read(std::string_view text);

private:
    void readThread(const std::vector<std::string>& row);
    void readHexThread(const std::vector<std::string>& row);
    // False when the entry ends the design.
    bool readEntry(const std::vector<std::string>& row);
    bool readNumberedEntry(const std::vector<std::string>& row);
    [[noreturn]] void fail(const std::string& message) const
    {
        throw BadRecord(message, DesignError::Where::Line, lineNumber_);
    }

    std::size_t lineNumber_ = 0;
    PyembroideryStitches stitches_;
    std::vector<ThreadProperty> threads_;
};

std::string unlessNone(const std::vector<std::string>& row, std::size_t field)
{
    return row.size() > field && row[field] != kNone ? asUtf8(row[field]) : std::string();
}

void CsvReader::readHexThread(const std::vector<std::string>& row)
{
    const std::optional<GColor> colour = hexThreadColour(row[2]);
    if (!colour) {
        fail("a thread's colour is written #rrggbb");
    }
    threads_.emplace_back(*colour, unlessNone(row, 3), unlessNone(row, 5));
}

void CsvReader::readThread(const std::vector<std::string>& row)
{
    if (row.size() > 2 && !row[2].empty() && row[2][0] == '#') {
        readHexThread(row);
        return;
    }
    if (row.size() < 5) {
        fail("a thread row needs its number, red, green and blue");
    }
    const std::optional<int> red = colourComponent(row[2]);
    const std::optional<int> green = colourComponent(row[3]);
    const std::optional<int> blue = colourComponent(row[4]);
    if (!red || !green || !blue) {
        fail("a thread's red, green and blue are whole numbers from 0 to 255");
    }
    const std::string name = row.size() > 5 ? asUtf8(row[5]) : std::string();
    const std::string code = row.size() > 6 ? asUtf8(row[6]) : std::string();
    threads_.emplace_back(GColor(static_cast<unsigned char>(*red), static_cast<unsigned char>(*green),
                                 static_cast<unsigned char>(*blue)),
                          name, code);
}

bool CsvReader::readEntry(const std::vector<std::string>& row)
{
    if (isNumberedEntry(row)) {
        return readNumberedEntry(row);
    }
    const EntryKind* kind = row.size() > 1 ? entryKind(row[1]) : nullptr;
    if (kind == nullptr) {
        fail("unknown stitch-list entry '" + (row.size() > 1 ? row[1] : std::string()) + "'");
    }
    const long long fileX = stitches_.lastX();
    const long long fileY = stitches_.lastY();
    std::optional<long long> x;
    std::optional<long long> y;
    if (row.size() > 3 && !row[2].empty() && !row[3].empty()) {
        x = tenths(row[2]);
        y = tenths(row[3]);
    } else if (row.size() > 5 && !row[4].empty() && !row[5].empty()) {
        const std::optional<long long> dx = tenths(row[4]);
        const std::optional<long long> dy = tenths(row[5]);
        if (dx && dy) {
            x = fileX + *dx;
            y = fileY + *dy;
        }
    }
    if (!x || !y) {
        fail("an entry needs x and y in millimetres (or, where they are blank, relative x and y)");
    }
    return stitches_.place(kind->kind, *x, *y);
}

bool CsvReader::readNumberedEntry(const std::vector<std::string>& row)
{
    // A command without a place stays where the last entry was.
    long long x = stitches_.lastX();
    long long y = stitches_.lastY();
    if (row.size() > 3) {
        const std::optional<long long> fileX = row.size() > 4 ? wholeTenths(row[3]) : std::nullopt;
        const std::optional<long long> fileY = row.size() > 4 ? wholeTenths(row[4]) : std::nullopt;
        if (!fileX || !fileY) {
            fail("a numbered entry needs x and y in tenths of a millimetre");
        }
        x = *fileX;
        y = -*fileY;
    }
    return stitches_.command(row[2], x, y);
}

Design CsvReader::read(std::string_view text)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark) {
        text.remove_prefix(byteOrderMark.size());
    }
    Design design;
    design.unitsPerMillimetre = kUnitsPerMillimetre;
    bool ended = false;
    std::size_t start = 0;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        while (start < text.size() && !ended) {
            ++lineNumber_;
            stitches_.atLine(lineNumber_);
            const std::size_t newline = text.find('\n', start);
            const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
            const std::string_view line = text.substr(start, end - start);
            start = end + 1;
            const char type = rowType(line);
            if (type == '@') {
                // A metadata value (a picture, say) may run over several lines in its quotes.
                const std::size_t recordEnd = quotedRowEnd(text, end - line.size());
                lineNumber_ += static_cast<std::size_t>(
                    std::count(text.begin() + static_cast<std::ptrdiff_t>(end),
                               text.begin() + static_cast<std::ptrdiff_t>(recordEnd), '\n'));
                start = recordEnd + 1;
            }
            if (type == '\0' || type == '#' || type == '>' || type == '@') {
                continue;
            }
            try {
                if (type == '$') {
                    readThread(withMarkerApart(fields(line)));
                } else if (type == '*') {
                    ended = !readEntry(withMarkerApart(fields(line)));
                } else {
                    fail("not a row of an embroidery CSV (rows begin with #, >, $ or *)");
                }
            } catch (const DesignError&) {
                // A last line cut off before its newline is the end of a file cut short.
                if (newline != std::string_view::npos) {
                    throw;
                }
                design.warnings.push_back("ends inside line " + std::to_string(lineNumber_) + "; the rest is ignored");
                ended = true;
            }
        }
    });
    if (!fault) {
        stitches_.finish();
    }
    if (stitches_.cursor.stitches.empty()) {
        throwNothingRead(fault, DesignError("no stitch-list entries"));
    }
    design.warnings.insert(design.warnings.begin(), stitches_.warnings.begin(), stitches_.warnings.end());
    if (!ended && !fault) {
        design.warnings.push_back("no END entry; the file ends after line " + std::to_string(lineNumber_));
    }
    design.stitches = std::move(stitches_.cursor.stitches);
    assignBlockThreads(design, threads_);
    return design;
}

Design readCsv(const std::vector<unsigned char>& bytes)
{
    return CsvReader().read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

DesignFormat csvFormat()
{
    return DesignFormat{"CSV", {"csv"}, recognisesCsv, readCsv};
}

}  // namespace draw3d
