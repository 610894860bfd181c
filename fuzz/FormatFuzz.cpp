// One reader an input: the input's first line names the format by its
// extension ("dst"), and the rest is the file, so that each run goes deep into
// one reader instead of shallowly through all of them. A first line that names
// no format still picks one, by its bytes.

#include "fuzz/FuzzInput.h"
#include "io/Design.h"
#include "io/threads/ThreadFiles.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

constexpr std::size_t kLongestTag = 8;

struct Reader {
    std::string extension;
    const DesignFormat* design;
    const ThreadFileFormat* threads;
};

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> all = [] {
        std::vector<Reader> list;
        for (const DesignFormat& format : designFormats()) {
            for (const std::string& extension : format.extensions) {
                list.push_back(Reader{extension, &format, nullptr});
            }
        }
        for (const ThreadFileFormat& format : threadFileFormats()) {
            list.push_back(Reader{format.extension, nullptr, &format});
        }
        return list;
    }();
    return all;
}

const Reader& readerFor(const std::string& tag)
{
    const std::vector<Reader>& all = readers();
    const auto named = std::find_if(all.begin(), all.end(), [&](const Reader& r) { return r.extension == tag; });
    if (named != all.end()) {
        return *named;
    }
    std::size_t sum = 0;
    for (const char c : tag) {
        sum = sum * 31 + static_cast<unsigned char>(c);
    }
    return all[sum % all.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* end = data + size;
    const std::uint8_t* newline = std::find(data, std::min(end, data + kLongestTag + 1), '\n');
    const std::string tag(data, newline);
    const std::vector<unsigned char> bytes(newline == end ? newline : newline + 1, end);
    const Reader& reader = readerFor(tag);
    if (reader.design != nullptr) {
        if (reader.design->recognises != nullptr) {
            reader.design->recognises(bytes);
        }
        try {
            const Design design = reader.design->read(bytes);
            for (const std::string& warning : design.warnings) {
                fuzzCheck(!warning.empty(), "a warning says something");
            }
        } catch (const DesignError& error) {
            fuzzCheck(error.what()[0] != '\0', "a design error says something");
        }
    } else {
        try {
            const ThreadList list = reader.threads->read(bytes);
            fuzzCheck(list.threads.size() <= 256, "a thread file gives no more threads than colour indices name");
        } catch (const DesignError& error) {
            fuzzCheck(error.what()[0] != '\0', "a thread-file error says something");
        }
    }
    return 0;
}
