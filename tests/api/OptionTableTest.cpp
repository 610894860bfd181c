/*
 * Holds the option table to three outside measures: the field list of the C struct, the table's
 * own rules on flags, and the wording of its help texts. The struct's field names come from a
 * macro list and each row's from a string split into words, so the two can be compared in both
 * directions. The last test then asks the lookups and the range check about chosen rows, at the
 * edges of what they accept.
 */
#include "api/OptionFields.h"
#include "api/OptionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

#define DRAW3D_FIELD_NAME(field, kind) #field,
// Built from the same list the macro walks, so a field added there is checked here without an
// edit.
const std::vector<std::string> kFields = {DRAW3D_OPTION_FIELDS(DRAW3D_FIELD_NAME)};
#undef DRAW3D_FIELD_NAME

// Splits at white space, so a row with an empty string names no fields.
std::vector<std::string> fieldsOf(const OptionRow& row)
{
    std::istringstream words(row.fields);
    std::vector<std::string> fields;
    for (std::string field; words >> field;) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace

// Each field of draw3d_options but the struct's own bookkeeping belongs to
// exactly one row, and every field a row names is one.
TEST(OptionTable, EveryFieldOfTheCStructHasOneRow)
{
    // A multiset keeps repeats: a field named by two rows counts 2 and fails, where a set would
    // hide it.
    std::multiset<std::string> named;
    for (const OptionRow& row : optionTable()) {
        for (const std::string& field : fieldsOf(row)) {
            named.insert(field);
        }
    }
    for (const std::string& field : kFields) {
        const std::size_t expected = field == "struct_size" || field == "reserved" ? 0 : 1;
        EXPECT_EQ(named.count(field), expected) << field;
    }
    // The loop above looks up struct fields only; a misspelt name in a row shows up here.
    for (const std::string& field : named) {
        EXPECT_NE(std::find(kFields.begin(), kFields.end(), field), kFields.end()) << field;
    }
}

// A row the two sides read alike is read from one field.
TEST(OptionTable, SharedRowsHaveOneField)
{
    for (const OptionRow& row : optionTable()) {
        if (row.apply != nullptr) {
            EXPECT_EQ(fieldsOf(row).size(), 1u) << row.flag;
            EXPECT_NE(row.value, OptionValue::Special) << row.flag;
        }
    }
}

TEST(OptionTable, FlagsAreUnique)
{
    std::set<std::string> flags;
    std::set<char> shortFlags;
    for (const OptionRow& row : optionTable()) {
        // Rows without a long flag are passed over, since their empty strings would count as
        // duplicates.
        if (row.flag[0] != '\0') {
            EXPECT_TRUE(flags.insert(row.flag).second) << row.flag;
        }
        if (row.shortFlag != 0) {
            EXPECT_TRUE(shortFlags.insert(row.shortFlag).second) << row.shortFlag;
        }
        EXPECT_EQ(row.flag[0] == '\0', row.section == OptionSection::None) << row.flag;
    }
}

// The usage text gives the default the row gives.
TEST(OptionTable, TheHelpSaysTheDefault)
{
    for (const OptionRow& row : optionTable()) {
        if (row.section == OptionSection::None || row.defaultValue[0] == '\0') {
            continue;
        }
        std::string help = row.help;
        // A phrase wrapped over two lines, "default" then "5", must still match as "default 5".
        for (char& c : help) {
            c = c == '\n' ? ' ' : c;
        }
        const std::string value = row.defaultValue;
        const bool said = help.find("default " + value) != std::string::npos ||
                          help.find("default: " + value) != std::string::npos ||
                          help.find(value + " (default)") != std::string::npos;
        EXPECT_TRUE(said) << row.flag << ": " << help;
    }
}

TEST(OptionTable, RangesAndChoices)
{
    const OptionRow& jumps = *optionRow("jumps-per-trim");
    EXPECT_TRUE(optionValueInRange(jumps, 0));
    EXPECT_TRUE(optionValueInRange(jumps, 32767));
    EXPECT_FALSE(optionValueInRange(jumps, 32768));
    EXPECT_FALSE(optionValueInRange(jumps, 1.5));
    // The lower bound is exclusive: zero fails, 1e-9 passes.
    const OptionRow& width = *optionRow("thread-width");
    EXPECT_FALSE(optionValueInRange(width, 0.0));
    EXPECT_TRUE(optionValueInRange(width, 1e-9));
    EXPECT_FALSE(optionValueInRange(width, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(optionValueInRange(width, std::numeric_limits<double>::quiet_NaN()));
    const OptionRow& margin = *optionRow("margin");
    EXPECT_TRUE(optionValueInRange(margin, kAutoMargin));
    EXPECT_FALSE(optionValueInRange(margin, -2));
    EXPECT_EQ(optionChoices(*optionRow("compression")), (std::vector<std::string>{"fast", "default", "small"}));
    // Lookup by field takes the struct's name, not the flag: "view" is a flag only, so it finds
    // nothing.
    EXPECT_EQ(optionRowOfField("view_y1"), optionRow("view"));
    EXPECT_EQ(optionRowOfField("view"), nullptr);
}
