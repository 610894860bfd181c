// Every design reader and thread-file reader, and the text format both ways: any bytes give a design
// or a DesignError, and a design read from anything survives being written as
// text and read back.

#include "fuzz/FuzzInput.h"
#include "io/Design.h"
#include "io/formats/TextFormat.h"
#include "io/threads/ThreadFiles.h"

#include <string>
#include <vector>

using namespace draw3d;

namespace {

// Compares value by value through the getters, with no tolerance, so the text form must lose
// nothing. A property missing from this list could change in the round trip unnoticed.
bool sameStitch(const VStitch& a, const VStitch& b)
{
    return a.getPoint() == b.getPoint() && a.getKinds() == b.getKinds() && a.getColor() == b.getColor() &&
           a.getDisplayColor() == b.getDisplayColor() && a.getFlags() == b.getFlags() &&
           a.getData() == b.getData() && a.getSequinXRadius() == b.getSequinXRadius() &&
           a.getSequinYRadius() == b.getSequinYRadius() &&
           a.getSequinIsProportionalResize() == b.getSequinIsProportionalResize() &&
           a.getSequinHoleRadius() == b.getSequinHoleRadius() &&
           a.getSequinBorderRadius() == b.getSequinBorderRadius() && a.getSequinNeedle() == b.getSequinNeedle() &&
           a.getSequinAngle() == b.getSequinAngle() && a.getSequinShape() == b.getSequinShape();
}

// A design without stitches has no text form: the text format refuses it.
void checkTextRoundTrip(const Design& design)
{
    if (design.stitches.empty()) {
        return;
    }
    const std::string text = writeTextDesign(design);
    Design back;
    try {
        back = readTextDesign(text);
    } catch (const DesignError&) {
        fuzzCheck(false, "the text written for a design reads back");
    }
    // Units that are not above zero, NaN included, are expected back as 0, the value for an
    // unknown unit: 10 stays 10 and -3 becomes 0.
    fuzzCheck(back.unitsPerMillimetre == (design.unitsPerMillimetre > 0.0 ? design.unitsPerMillimetre : 0.0),
              "the text keeps the units");
    // Comes before the loop, which indexes both lists by the size of one.
    fuzzCheck(back.stitches.size() == design.stitches.size(), "the text keeps every stitch");
    for (std::size_t i = 0; i < design.stitches.size(); ++i) {
        fuzzCheck(sameStitch(back.stitches[i], design.stitches[i]), "the text keeps each stitch as it was");
    }
}

void checkDesign(const Design& design)
{
    for (const std::string& warning : design.warnings) {
        fuzzCheck(!warning.empty(), "a warning says something");
    }
    checkTextRoundTrip(design);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    for (const DesignFormat& format : designFormats()) {
        // Formats without a signature have no function here. The answer is ignored, because the
        // call only has to cope with the bytes.
        if (format.recognises != nullptr) {
            format.recognises(bytes);
        }
        for (const std::string& extension : format.extensions) {
            // Pairs the bytes with each extension, so that the lookup also runs on to the
            // extensions when no signature matches.
            findDesignFormat(bytes, "design." + extension);
        }
        try {
            // Each reader gets the bytes whether or not it recognises them. Only DesignError
            // counts as a refusal; another exception leaves the target uncaught.
            checkDesign(format.read(bytes));
        } catch (const DesignError& error) {
            fuzzCheck(error.what()[0] != '\0', "a design error says something");
        }
    }
    for (const ThreadFileFormat& format : threadFileFormats()) {
        try {
            const ThreadList list = format.read(bytes);
            // An 8-bit colour index runs from 0 to 255, hence 256 threads.
            fuzzCheck(list.threads.size() <= 256, "a thread file gives no more threads than colour indices name");
        } catch (const DesignError& error) {
            fuzzCheck(error.what()[0] != '\0', "a thread-file error says something");
        }
    }
    return 0;
}
