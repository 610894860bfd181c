/*
 * Turns a pyembroidery JSON design into stitches and block threads. readJson hands a
 * JsonDesignReader to nlohmann's SAX parser, which calls it for each value, key and bracket;
 * depth_, topKey_ and list_ tell where in the design a call falls. An entry's fields gather until
 * its bracket closes and then go to PyembroideryStitches as one command, while a thread's fields
 * gather the same way and join the thread list. Faults leave by exception, and stitches read
 * before a bad record are kept. Threads are assigned after the parse, so the two lists may come in
 * either order.
 */
#include "io/formats/FormatReaders.h"
#include "io/formats/PyembroideryCommands.h"
#include "io/records/BadRecord.h"
#include "io/threads/ColourBlocks.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace draw3d {

// pyembroidery's JSON design: one object whose "threadlist" holds the threads
// (objects with "color" as "#rrggbb", "description", "catalog_number" and
// details that are not drawn), whose "stitches" holds the entries, each
// [x, y, command] with x and y in tenths of a millimetre, y running down, and
// the command named as in its CSV ("NEEDLE_SET n2"), and whose "extras" holds
// metadata, not read. The file is parsed as a stream of events, so that a
// design takes no more memory than its stitches, however the JSON nests.

namespace {

constexpr double kUnitsPerMillimetre = 10.0;
constexpr std::size_t kRecognitionWindow = 1 << 12;

// The first key of the top object names one of the design's lists.
bool recognisesJson(const std::vector<unsigned char>& bytes)
{
    // A view, not a copy, of at most the first 4096 bytes; a key cut off by the window's end does
    // not match.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                                std::min(bytes.size(), kRecognitionWindow));
    const std::size_t brace = text.find_first_not_of(" \t\r\n");
    // The npos test must come first, since an empty or all-blank file has no character to index.
    if (brace == std::string_view::npos || text[brace] != '{') {
        return false;
    }
    const std::size_t key = text.find_first_not_of(" \t\r\n", brace + 1);
    if (key == std::string_view::npos) {
        return false;
    }
    // The quotes are part of the comparison, so a longer key such as "stitches2" does not match.
    for (const std::string_view name : {"\"threadlist\"", "\"stitches\"", "\"extras\""}) {
        if (text.substr(key, name.size()) == name) {
            return true;
        }
    }
    return false;
}

// The parser's events, followed through the one shape the design has; what
// lies elsewhere (extras, a thread's details) is passed over at any depth.
class JsonDesignReader {
public:
    using json = nlohmann::json;

    // nlohmann's SAX interface.
    bool null() { return scalar(Value{}); }
    bool boolean(bool) { return scalar(Value{}); }
    bool number_integer(json::number_integer_t value) { return number(static_cast<double>(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return number(static_cast<double>(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return number(value); }
    // The parser hands over its own string to be changed at will, so the text is moved out rather
    // than copied.
    bool string(json::string_t& value)
    {
        Value text;
        text.text = std::move(value);
        text.isText = true;
        return scalar(text);
    }
    bool binary(json::binary_t&) { return scalar(Value{}); }
    bool start_object(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    // Keys are kept at two depths only: 1, inside the top object, and 3, inside a thread's object.
    // Keys nested deeper in a thread's details leave threadKey_ alone.
    bool key(json::string_t& name)
    {
        if (depth_ == 1) {
            topKey_ = name;
        } else if (depth_ == 3 && list_ == List::Threads) {
            threadKey_ = name;
        }
        return true;
    }
    // nlohmann counts the bytes it has read, so the last one read lies at position - 1, counted
    // from zero; position 0 stays 0.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&)
    {
        throw BadRecord("not JSON (or cut short)", DesignError::Where::Byte, position > 0 ? position - 1 : 0);
    }

    PyembroideryStitches stitches;
    std::vector<ThreadProperty> threads;
    // Counts entries from 1, those after the END included.
    std::size_t entries = 0;
    bool sawStitches = false;
    // Set once command() returns false; later entries are then neither checked nor turned into
    // stitches, though the parse runs on to the file's end.
    bool ended = false;

private:
    // None covers the top object itself and every top-level value that is not read, such as
    // extras.
    enum class List { None, Threads, Stitches };

    struct Value {
        bool isNumber = false;
        bool isText = false;
        double number = 0.0;
        std::string text;
    };

    bool number(double value)
    {
        Value n;
        n.isNumber = true;
        n.number = value;
        return scalar(n);
    }

    // A place in whole tenths, rounded half away from zero; far-off places are
    // held far enough out for the range check to refuse them.
    static long long tenths(double value)
    {
        // The clamp comes before the cast because a double beyond the range of long long has no
        // defined conversion; 1e300 becomes 1000000000.
        return static_cast<long long>(std::round(std::clamp(value, -1e9, 1e9)));
    }

    // Takes every value that is not a list or an object. Depth 0 is the file itself, 1 a value of
    // the top object, 2 an element of a list, 3 a field of an entry or a thread. Returning true
    // tells the parser to go on.
    bool scalar(const Value& value)
    {
        if (depth_ == 0) {
            notADesign();
        }
        if (depth_ == 1 && topKey_ == "stitches") {
            notAList();
        }
        if (depth_ == 2 && list_ == List::Stitches && !ended) {
            ++entries;
            badEntry();
        }
        if (depth_ == 2 && list_ == List::Threads) {
            failThread("a thread is an object with its \"color\"");
        }
        if (depth_ == 3 && list_ == List::Stitches && !ended) {
            // Fields must come as number, number, text; a fourth value finds field_ at 3 and is
            // refused like one of the wrong type.
            if (field_ < 2 && value.isNumber) {
                place_[field_] = value.number;
            } else if (field_ == 2 && value.isText) {
                command_ = value.text;
            } else {
                badEntry();
            }
            ++field_;
        }
        // A "color" that is not text is passed over here, so its thread fails in close() for want
        // of a colour.
        if (depth_ == 3 && list_ == List::Threads && value.isText) {
            threadValue(value.text);
        }
        return true;
    }

    // The tests use the depth of the place where the bracket stands, before it is raised for the
    // contents: 1 for "stitches" itself, 2 for an entry.
    bool open(bool object)
    {
        if (depth_ == 0 && !object) {
            notADesign();
        }
        if (depth_ == 1) {
            list_ = List::None;
            if (topKey_ == "stitches") {
                if (object) {
                    notAList();
                }
                list_ = List::Stitches;
                sawStitches = true;
            } else if (topKey_ == "threadlist" && !object) {
                // A "threadlist" that is not a list leaves list_ at None, so its contents are
                // ignored, whereas "stitches" of the wrong shape is an error.
                list_ = List::Threads;
            }
        } else if (depth_ == 2 && list_ == List::Stitches) {
            ++entries;
            stitches.atEntry(entries);
            if (object && !ended) {
                badEntry();
            }
            field_ = 0;
        } else if (depth_ == 2 && list_ == List::Threads) {
            if (!object) {
                failThread("a thread is an object with its \"color\"");
            }
            // Starts afresh, so that a thread without a colour cannot pass with the colour of the
            // one before.
            thread_ = Thread{};
            threadKey_.clear();
        } else if (depth_ == 3 && list_ == List::Stitches && !ended) {
            badEntry();
        }
        ++depth_;
        return true;
    }

    bool close()
    {
        // Lowered first, so that the depths tested here are the ones open() tested for the same
        // bracket.
        --depth_;
        if (depth_ == 2 && list_ == List::Stitches && !ended) {
            if (field_ < 3) {
                badEntry();
            }
            // The file's y runs down and command() gets it negated: [10, 25.6, "STITCH"] passes 10
            // and -26. All three fields belong to this entry, as field_ has just been checked.
            ended = !stitches.command(command_, tenths(place_[0]), -tenths(place_[1]));
        } else if (depth_ == 2 && list_ == List::Threads) {
            if (!thread_.colour) {
                failThread("a thread needs its \"color\", written #rrggbb");
            }
            threads.emplace_back(*thread_.colour, thread_.name, thread_.code);
        } else if (depth_ == 1) {
            list_ = List::None;
        }
        return true;
    }

    void threadValue(const std::string& text)
    {
        if (threadKey_ == "color") {
            thread_.colour = hexThreadColour(text);
            if (!thread_.colour) {
                failThread("a thread's \"color\" is written #rrggbb");
            }
        } else if (threadKey_ == "description") {
            thread_.name = text;
        } else if (threadKey_ == "catalog_number") {
            thread_.code = text;
        }
    }

    [[noreturn]] void badEntry() const { stitches.fail("an entry is [x, y, command], two numbers and a name"); }
    [[noreturn]] void failThread(const std::string& message) const
    {
        // A thread joins the list only when its object closes, so the one being read is number
        // size() + 1.
        throw BadRecord("thread " + std::to_string(threads.size() + 1) + ": " + message);
    }
    [[noreturn]] static void notAList()
    {
        throw DesignError("the \"stitches\" are not a list of [x, y, command] entries");
    }
    [[noreturn]] static void notADesign()
    {
        throw DesignError("not a pyembroidery JSON design: the file is not one object of threads and stitches");
    }

    struct Thread {
        std::optional<GColor> colour;
        std::string name;
        std::string code;
    };

    std::size_t depth_ = 0;
    std::string topKey_;
    List list_ = List::None;
    std::size_t field_ = 0;
    double place_[2] = {0.0, 0.0};
    std::string command_;
    Thread thread_;
    std::string threadKey_;
};

Design readJson(const std::vector<unsigned char>& bytes)
{
    Design design;
    design.unitsPerMillimetre = kUnitsPerMillimetre;
    JsonDesignReader reader;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader);
    });
    // Finishing is only for a file parsed to its end; after a fault the stitches stay as the bad
    // record left them.
    if (!fault) {
        reader.stitches.finish();
    }
    if (reader.stitches.cursor.stitches.empty()) {
        throwNothingRead(fault, DesignError(reader.sawStitches
                                                ? "no stitch entries"
                                                : "not a pyembroidery JSON design: no \"stitches\" list"));
    }
    // Put in front, so that the reader's warnings precede those already in the design.
    design.warnings.insert(design.warnings.begin(), reader.stitches.warnings.begin(),
                           reader.stitches.warnings.end());
    if (!reader.ended && !fault) {
        design.warnings.push_back("no END entry; the file ends after stitch entry " +
                                  std::to_string(reader.entries));
    }
    // The move empties the cursor's list, so the check for no stitches has to come before it.
    design.stitches = std::move(reader.stitches.cursor.stitches);
    assignBlockThreads(design, reader.threads);
    return design;
}

}  // namespace

DesignFormat jsonFormat()
{
    return DesignFormat{"JSON", {"json"}, recognisesJson, readJson};
}

}  // namespace draw3d
