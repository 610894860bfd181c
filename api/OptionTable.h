#pragma once

#include "api/RenderSettings.h"

#include <string>
#include <vector>

namespace draw3d {

// The options of the command and of the C interface, one row each. The
// command reads its arguments, writes its usage text and completes its words
// from these rows; the C interface checks and applies the fields of
// draw3d_options by them.

// The subcommands an option applies to.
enum OptionCommands : unsigned {
    ForRender = 1u << 0,
    ForDemo = 1u << 1,
    ForInfo = 1u << 2,
    ForConvert = 1u << 3,
    ForShapes = 1u << 4,
    ForThumbnail = 1u << 5,
    ForAnimate = 1u << 6,
    ForDrawing = ForRender | ForDemo | ForAnimate,
    ForAny = ForRender | ForDemo | ForInfo | ForConvert | ForShapes | ForThumbnail | ForAnimate,
};

// What an option's value is, and so how it is read and checked.
enum class OptionValue {
    Switch,       // no value: given or not
    WholeNumber,  // lowest to highest, or the auto word
    RealNumber,   // finite, lowest to highest (above lowest when aboveLowest)
    Choice,       // one of the words of `choices`, by its index
    Special,      // read by the option's own rule: text, a size, a view, a colour, ...
};

// Where the usage text lists an option.
enum class OptionSection {
    Drawing,  // options for render and demo
    Reading,  // options for render, info and convert
    Thumbnail,  // options for thumbnail alone
    Animation,  // options for animate alone
    General,  // help and version
    None,     // not the command's: a field of the C interface alone
};

struct OptionRow {
    const char* flag;  // the long name, without "--"; "" for a field of the C interface alone
    char shortFlag;    // 0: none
    // The fields of draw3d_options that carry it, separated by spaces; "" for the command alone.
    const char* fields;
    OptionValue value;
    double lowest;
    double highest;
    bool aboveLowest;
    const char* autoWord;  // a word that stands for autoValue; "" for none
    double autoValue;
    const char* choices;   // for a Choice, its words separated by '|'
    const char* expected;  // what a bad value is not, in its message
    const char* placeholder;  // the value's name in the usage text; "" for a switch
    const char* defaultValue;  // what the usage text gives as the default
    // The usage text's description, its lines after the first indented by the text.
    const char* help;
    unsigned commands;
    OptionSection section;
    // Sets the option's value on the settings, for the options that the
    // command and the C interface read alike from one field; null otherwise.
    // A switch is applied only when it is given (its field is not 0).
    void (*apply)(RenderSettings& settings, double value);
};

const std::vector<OptionRow>& optionTable();

// The row of a long flag; null for none.
const OptionRow* optionRow(const std::string& flag);

// The row whose fields name this field of draw3d_options; null for none.
const OptionRow* optionRowOfField(const std::string& field);

// The words of a row's choices.
std::vector<std::string> optionChoices(const OptionRow& row);

// Whether a number is a value that the row takes.
bool optionValueInRange(const OptionRow& row, double value);

// The usage text's lines for one section's options.
std::string optionHelp(OptionSection section);

}  // namespace draw3d
