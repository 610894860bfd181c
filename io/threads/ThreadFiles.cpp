/*
 * Reads thread colours from COL, EDR and INF files into a ThreadList. A caller finds the format by
 * the path's extension and passes the file's bytes to that format's `read` function. Malformed
 * data throws a DesignError with its line or byte, while a file that stops early keeps the threads
 * read so far and adds a warning. The readers keep no state between calls.
 */
#include "io/threads/ThreadFiles.h"

#include "io/records/ByteReader.h"
#include "io/records/FileExtension.h"
#include "io/records/StitchCursor.h"
#include "io/records/TextEncoding.h"

#include <optional>
#include <string_view>

namespace draw3d {

namespace {

constexpr std::size_t kMostThreads = 256;  // as many as a colour index can name

// Taking '\r' off as well lets lines that end in "\r\n" be split at '\n' alone.
std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return std::string_view();
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Accepts digits only, so a sign, a decimal point or an empty field gives nothing; `most` itself
// is allowed.
std::optional<long> wholeNumber(std::string_view text, long most)
{
    text = trimmed(text);
    // Nine digits at most keep the value within 999999999, which fits any long, so std::stol
    // cannot throw.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const long value = std::stol(std::string(text));
    return value <= most ? std::optional<long>(value) : std::nullopt;
}

// Gives one part more than there are separators: "a,,b" gives three with an empty middle, and an
// empty text gives one empty part. The parts point into `text`, which must outlive them.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// COL, text: the number of threads on the first line, then a line a thread:
// its number, red, green and blue, separated by commas.
ThreadList readCol(const std::vector<unsigned char>& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::vector<std::string_view> lines = splitAt(text, '\n');
    // `lines` has at least one entry even for an empty file, so index 0 exists; its empty text
    // then fails as a number.
    const std::optional<long> count = wholeNumber(lines[0], static_cast<long>(kMostThreads));
    if (!count) {
        throw DesignError("the first line is the number of threads, 0 to 256", DesignError::Where::Line, 1);
    }
    ThreadList list;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(*count); ++i) {
        // For "2\n1,255,0,0\n" the split leaves an empty third part, so the second thread is
        // missing and the warning says 1 of 2.
        if (i >= lines.size() || trimmed(lines[i]).empty()) {
            list.warnings.push_back("lists " + std::to_string(i - 1) + " of its " + std::to_string(*count) +
                                    " threads before it ends");
            break;
        }
        const std::vector<std::string_view> fields = splitAt(lines[i], ',');
        std::optional<long> rgb[3];
        for (std::size_t k = 0; k < 3 && k + 1 < fields.size(); ++k) {
            rgb[k] = wholeNumber(fields[k + 1], 255);
        }
        if (fields.size() < 4 || !rgb[0] || !rgb[1] || !rgb[2]) {
            // Thread i stands at `lines[i]`, which is line i + 1 when counting from 1.
            throw DesignError("a thread line is its number, red, green and blue (0 to 255), separated by commas",
                              DesignError::Where::Line, i + 1);
        }
        list.threads.emplace_back(GColor(static_cast<unsigned char>(*rgb[0]), static_cast<unsigned char>(*rgb[1]),
                                         static_cast<unsigned char>(*rgb[2])),
                                  std::string(), asUtf8(std::string(trimmed(fields[0]))));
    }
    return list;
}

// EDR: four bytes a thread, red, green, blue and one unused.
ThreadList readEdr(const std::vector<unsigned char>& bytes)
{
    ThreadList list;
    std::size_t offset = 0;
    // Ten bytes give two threads and stop at offset 8, with two bytes left over for the warning
    // below.
    for (; offset + 4 <= bytes.size() && list.threads.size() < kMostThreads; offset += 4) {
        list.threads.emplace_back(GColor(bytes[offset], bytes[offset + 1], bytes[offset + 2]));
    }
    if (list.threads.empty()) {
        throw DesignError("no threads: a thread is four bytes", DesignError::Where::Byte, bytes.size());
    }
    // Bytes left after 256 threads come from the limit and not from a record cut short, so they
    // raise no warning.
    if (offset < bytes.size() && list.threads.size() < kMostThreads) {
        list.warnings.push_back(endsInsideRecord(offset));
    }
    return list;
}

// A text ended by a zero byte, from `offset` within `end`; the offset moves past it.
std::string zeroEnded(const std::vector<unsigned char>& bytes, std::size_t& offset, std::size_t end)
{
    std::string text;
    while (offset < end && bytes[offset] != 0) {
        text.push_back(static_cast<char>(bytes[offset++]));
    }
    // Steps over the zero byte. If none was found, the offset ends one past `end`, so it must be
    // checked before further use.
    ++offset;
    return asUtf8(text);
}

// INF, big-endian: three numbers, the number of threads, then each thread as
// a record: its length (counting the length's own two bytes), its number, red,
// green and blue, two bytes, its name and its chart's name, each ended by a zero.
ThreadList readInf(const std::vector<unsigned char>& bytes)
{
    ByteReader reader(bytes, 12, "the INF header");
    const std::uint32_t count = reader.u32be();
    ThreadList list;
    for (std::uint32_t i = 0; i < count && list.threads.size() < kMostThreads; ++i) {
        const std::size_t start = reader.position();
        if (start + 2 > bytes.size()) {
            list.warnings.push_back("lists " + std::to_string(i) + " of its " + std::to_string(count) +
                                    " threads before it ends at byte " + std::to_string(start));
            break;
        }
        const unsigned length = reader.u16be();
        // Nine bytes are the fixed part: length 2, number 2, colours 3 and two more. The minimum
        // also makes every pass move forward.
        if (length < 9) {
            throw DesignError("a thread record of " + std::to_string(length) + " bytes; it needs 9 or more",
                              DesignError::Where::Byte, start);
        }
        if (start + length > bytes.size()) {
            list.warnings.push_back(endsInsideRecord(start));
            break;
        }
        reader.skip(2);
        const auto red = static_cast<unsigned char>(reader.u8());
        const auto green = static_cast<unsigned char>(reader.u8());
        const auto blue = static_cast<unsigned char>(reader.u8());
        // A record at byte 100 with length 30 has its colours at 104 to 106 and its name from 109;
        // the next record starts at 130.
        std::size_t text = start + 9;
        const std::string name = zeroEnded(bytes, text, start + length);
        list.threads.emplace_back(GColor(red, green, blue), name);
        // Seeking by the stated length passes over the chart's name, which is not read.
        reader.seek(start + length);
    }
    // An empty list with a warning is a file cut short and is returned; without one, the file
    // lists no threads.
    if (list.threads.empty() && list.warnings.empty()) {
        throw DesignError("no threads", DesignError::Where::Byte, 12);
    }
    return list;
}

}  // namespace

const std::vector<ThreadFileFormat>& threadFileFormats()
{
    static const std::vector<ThreadFileFormat> formats = {
        {"COL", "col", readCol},
        {"EDR", "edr", readEdr},
        {"INF", "inf", readInf},
    };
    return formats;
}

// The result points into the static table, so it stays valid and the caller must not delete it.
const ThreadFileFormat* findThreadFileFormat(const std::string& path)
{
    const std::string extension = lowerCaseExtension(path);
    if (extension.empty()) {
        return nullptr;
    }
    for (const ThreadFileFormat& format : threadFileFormats()) {
        if (extension == format.extension) {
            return &format;
        }
    }
    return nullptr;
}

}  // namespace draw3d
