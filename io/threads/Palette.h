#pragma once

#include "platform/Export.h"
#include "platform/GColor.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace draw3d {

// A palette text that cannot be read; the line counts from 1, 0 for a list.
class DRAW3D_IO_API PaletteError : public std::runtime_error {
public:
    PaletteError(const std::string& message, std::size_t line) : std::runtime_error(message), line_(line) {}
    std::size_t line() const { return line_; }

private:
    std::size_t line_;
};

// How a message names the colours that parseColour reads.
constexpr const char* kColourForms = "#rgb, #rrggbb or a colour name";

// "#rgb", "#rrggbb", "rrggbb" (hex digits of either case) or one of the colour
// names of web pages ("teal", "Crimson"); nothing for any other text.
DRAW3D_IO_API std::optional<GColor> parseColour(std::string_view text);

// A colour that may be seen through, as a background is.
struct ColourWithAlpha {
    GColor colour;
    unsigned char alpha;  // 0 transparent .. 255 opaque
};

// What parseColour reads, and also "#rgba", "#rrggbbaa" and "transparent".
DRAW3D_IO_API std::optional<ColourWithAlpha> parseColourWithAlpha(std::string_view text);

// One of the colour names of web pages, in any case.
DRAW3D_IO_API std::optional<GColor> namedColour(std::string_view name);

// "#rrggbb" in lower case.
DRAW3D_IO_API std::string colourText(GColor colour);

// Distinct thread colours that look like real threads, for files without colours.
DRAW3D_IO_API const std::vector<ThreadProperty>& defaultThreads();

// A palette file: one colour a line, optionally followed by a name; blank
// lines and lines starting with "# " or ";" are comments. Throws PaletteError
// naming the line.
DRAW3D_IO_API std::vector<ThreadProperty> parsePaletteText(std::string_view text);

// A comma-separated list of colours, such as "#c8102e,#1946aa". Throws PaletteError.
DRAW3D_IO_API std::vector<ThreadProperty> parseColourList(std::string_view text);

// The palette for drawing these stitches: the threads repeated in turn, so
// that every colour index the stitches use (colour and display colour) has an
// entry; the default threads when none are given.
DRAW3D_IO_API ThreadPalette paletteFor(const std::vector<VStitch>& stitches, const std::vector<ThreadProperty>& threads);

}  // namespace draw3d
