#pragma once

#include <string>
#include <string_view>

namespace draw3d {

// Text as messages show it, alike from the command and the C interface.

// The text as a line of a message may show it: control characters, and bytes
// that are not UTF-8, written as \xHH, so that no name can start a line of its
// own or send the terminal a command.
std::string printableText(std::string_view text);

// A count as people read it: 268435456 gives "268,435,456".
std::string withThousands(unsigned long long value);

}  // namespace draw3d
