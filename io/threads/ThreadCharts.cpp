/*
 * Turns a thread index stored in a design file into a thread with colour, name and code by looking
 * it up in one constant table per format. The five public lookups hand their table to one shared
 * template, which checks the index, subtracts the chart's first index and builds the thread from
 * that row. PEC and JEF number their threads from 1, while HUS, SEW and SHV number them from 0, so
 * a row's position is part of the data and rows may not be sorted, removed or inserted in the
 * middle. An index outside a chart is no error: the lookup answers with a grey thread. The tables
 * are constant and nothing else is shared, so calls may come in any order.
 */
#include "io/threads/ThreadCharts.h"

#include <iterator>

namespace draw3d {

// The thread charts of the formats that store a thread as an index into a
// fixed chart instead of a colour. Entry i of a table is chart index i + 1.

namespace {

// One row of a chart. The tables fill it by position, so the order of the fields must stay red,
// green, blue, name, code; swapping two of the colour fields would still compile and would change
// the colours of every chart.
struct ChartThread {
    // The components are bytes, 0 to 255. A row with a larger constant does not compile, because
    // brace initialisation refuses a value that does not fit.
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    // Points to a string literal, so it stays valid for the whole run. Names are not unique within
    // a chart: PEC has "Flesh Pink" at 42 and again, in another colour, at 57. A name therefore
    // cannot serve as a key.
    const char* name;
    // Kept as text because leading zeros matter, as in "002". It need not equal the index: index 1
    // of the JEF chart has code "002" and index 2 has "001".
    const char* code;
};

// 64 rows for indices 1 to 64. Here the code repeats the index, so it shows whether a row sits in
// its place: the row with code "5" is the fifth, at array offset 4.
const ChartThread kPecChart[] = {
    {14, 31, 124, "Prussian Blue", "1"},
    {10, 85, 163, "Blue", "2"},
    {0, 135, 119, "Teal Green", "3"},
    {75, 107, 175, "Cornflower Blue", "4"},
    {237, 23, 31, "Red", "5"},
    {209, 92, 0, "Reddish Brown", "6"},
    {145, 54, 151, "Magenta", "7"},
    {228, 154, 203, "Light Lilac", "8"},
    {145, 95, 172, "Lilac", "9"},
    {158, 214, 125, "Mint Green", "10"},
    {232, 169, 0, "Deep Gold", "11"},
    {254, 186, 53, "Orange", "12"},
    {255, 255, 0, "Yellow", "13"},
    {112, 188, 31, "Lime Green", "14"},
    {186, 152, 0, "Brass", "15"},
    {168, 168, 168, "Silver", "16"},
    {125, 111, 0, "Russet Brown", "17"},
    {255, 255, 179, "Cream Brown", "18"},
    {79, 85, 86, "Pewter", "19"},
    {0, 0, 0, "Black", "20"},
    {11, 61, 145, "Ultramarine", "21"},
    {119, 1, 118, "Royal Purple", "22"},
    {41, 49, 51, "Dark Gray", "23"},
    {42, 19, 1, "Dark Brown", "24"},
    {246, 74, 138, "Deep Rose", "25"},
    {178, 118, 36, "Light Brown", "26"},
    {252, 187, 197, "Salmon Pink", "27"},
    {254, 55, 15, "Vermilion", "28"},
    {240, 240, 240, "White", "29"},
    {106, 28, 138, "Violet", "30"},
    {168, 221, 196, "Seacrest", "31"},
    {37, 132, 187, "Sky Blue", "32"},
    {254, 179, 67, "Pumpkin", "33"},
    {255, 243, 107, "Cream Yellow", "34"},
    {208, 166, 96, "Khaki", "35"},
    {209, 84, 0, "Clay Brown", "36"},
    {102, 186, 73, "Leaf Green", "37"},
    {19, 74, 70, "Peacock Blue", "38"},
    {135, 135, 135, "Gray", "39"},
    {216, 204, 198, "Warm Gray", "40"},
    {67, 86, 7, "Dark Olive", "41"},
    {253, 217, 222, "Flesh Pink", "42"},
    {249, 147, 188, "Pink", "43"},
    {0, 56, 34, "Deep Green", "44"},
    {178, 175, 212, "Lavender", "45"},
    {104, 106, 176, "Wisteria Violet", "46"},
    {239, 227, 185, "Beige", "47"},
    {247, 56, 102, "Carmine", "48"},
    {181, 75, 100, "Amber Red", "49"},
    {19, 43, 26, "Olive Green", "50"},
    {199, 1, 86, "Dark Fuchsia", "51"},
    {254, 158, 50, "Tangerine", "52"},
    {168, 222, 235, "Light Blue", "53"},
    {0, 103, 62, "Emerald Green", "54"},
    {78, 41, 144, "Purple", "55"},
    {47, 126, 32, "Moss Green", "56"},
    {255, 204, 204, "Flesh Pink", "57"},
    {255, 217, 17, "Harvest Gold", "58"},
    {9, 91, 166, "Electric Blue", "59"},
    {240, 249, 112, "Lemon Yellow", "60"},
    {227, 243, 91, "Fresh Green", "61"},
    {255, 153, 0, "Orange", "62"},
    {255, 240, 141, "Cream Yellow", "63"},
    {255, 200, 200, "Applique", "64"},
};

// 78 rows for indices 1 to 78. The codes do not follow the row order (the last row, index 78, has
// code "224"), so sorting the table by code would give designs the wrong colours.
const ChartThread kJefChart[] = {
    {0, 0, 0, "Black", "002"},
    {255, 255, 255, "White", "001"},
    {255, 255, 23, "Yellow", "204"},
    {255, 102, 0, "Orange", "203"},
    {47, 89, 51, "Olive Green", "219"},
    {35, 115, 54, "Green", "226"},
    {101, 194, 200, "Sky", "217"},
    {171, 90, 150, "Purple", "208"},
    {246, 105, 160, "Pink", "201"},
    {255, 0, 0, "Red", "225"},
    {177, 112, 78, "Brown", "214"},
    {11, 47, 132, "Blue", "207"},
    {228, 195, 93, "Gold", "003"},
    {72, 26, 5, "Dark Brown", "205"},
    {172, 156, 199, "Pale Violet", "209"},
    {252, 242, 148, "Pale Yellow", "210"},
    {249, 153, 183, "Pale Pink", "211"},
    {250, 179, 129, "Peach", "212"},
    {201, 164, 128, "Beige", "213"},
    {151, 5, 51, "Wine Red", "215"},
    {160, 184, 204, "Pale Sky", "216"},
    {127, 194, 28, "Yellow Green", "218"},
    {229, 229, 229, "Silver Gray", "220"},
    {136, 155, 155, "Gray", "221"},
    {152, 214, 189, "Pale Aqua", "227"},
    {178, 225, 227, "Baby Blue", "228"},
    {54, 139, 160, "Powder Blue", "229"},
    {79, 131, 171, "Bright Blue", "230"},
    {56, 106, 145, "Slate Blue", "231"},
    {7, 22, 80, "Navy Blue", "232"},
    {249, 153, 162, "Salmon Pink", "233"},
    {249, 103, 107, "Coral", "234"},
    {227, 49, 31, "Burnt Orange", "235"},
    {226, 161, 136, "Cinnamon", "236"},
    {181, 148, 116, "Umber", "237"},
    {228, 207, 153, "Blond", "238"},
    {255, 203, 0, "Sunflower", "239"},
    {225, 173, 212, "Orchid Pink", "240"},
    {195, 0, 126, "Peony Purple", "241"},
    {128, 0, 75, "Burgundy", "242"},
    {84, 5, 113, "Royal Purple", "243"},
    {177, 5, 37, "Cardinal Red", "244"},
    {202, 224, 192, "Opal Green", "245"},
    {137, 152, 86, "Moss Green", "246"},
    {92, 148, 26, "Meadow Green", "247"},
    {0, 49, 20, "Dark Green", "248"},
    {93, 174, 148, "Aquamarine", "249"},
    {76, 191, 143, "Emerald Green", "250"},
    {0, 119, 114, "Peacock Green", "251"},
    {89, 91, 97, "Dark Gray", "252"},
    {255, 255, 242, "Ivory White", "253"},
    {177, 88, 24, "Hazel", "254"},
    {203, 138, 7, "Toast", "255"},
    {152, 108, 128, "Salmon", "256"},
    {152, 105, 45, "Cocoa Brown", "257"},
    {77, 52, 25, "Sienna", "258"},
    {76, 51, 11, "Sepia", "259"},
    {51, 32, 10, "Dark Sepia", "260"},
    {82, 58, 151, "Violet Blue", "261"},
    {13, 33, 126, "Blue Ink", "262"},
    {30, 119, 172, "Sola Blue", "263"},
    {178, 221, 83, "Green Dust", "264"},
    {243, 54, 137, "Crimson", "265"},
    {222, 100, 158, "Floral Pink", "266"},
    {152, 65, 97, "Wine", "267"},
    {76, 86, 18, "Olive Drab", "268"},
    {76, 136, 31, "Meadow", "269"},
    {228, 222, 121, "Mustard", "270"},
    {203, 138, 26, "Yellow Ocher", "271"},
    {203, 162, 28, "Old Gold", "272"},
    {255, 152, 5, "Honey Dew", "273"},
    {252, 178, 87, "Tangerine", "274"},
    {255, 229, 5, "Canary Yellow", "275"},
    {240, 51, 31, "Vermilion", "202"},
    {26, 132, 45, "Bright Green", "206"},
    {56, 108, 174, "Ocean Blue", "222"},
    {227, 196, 180, "Beige Gray", "223"},
    {227, 172, 129, "Bamboo", "224"},
};

// SEW: entry i is chart index i.
const ChartThread kSewChart[] = {
    {0, 0, 0, "Unknown", "0"},
    {0, 0, 0, "Black", "1"},
    {255, 255, 255, "White", "2"},
    {255, 255, 23, "Sunflower", "3"},
    {250, 160, 96, "Hazel", "4"},
    {92, 118, 73, "Green Dust", "5"},
    {64, 192, 48, "Green", "6"},
    {101, 194, 200, "Sky", "7"},
    {172, 128, 190, "Purple", "8"},
    {245, 188, 203, "Pink", "9"},
    {255, 0, 0, "Red", "10"},
    {192, 128, 0, "Brown", "11"},
    {0, 0, 240, "Blue", "12"},
    {228, 195, 93, "Gold", "13"},
    {165, 42, 42, "Dark Brown", "14"},
    {213, 176, 212, "Pale Violet", "15"},
    {252, 242, 148, "Pale Yellow", "16"},
    {240, 208, 192, "Pale Pink", "17"},
    {255, 192, 0, "Peach", "18"},
    {201, 164, 128, "Beige", "19"},
    {155, 61, 75, "Wine Red", "20"},
    {160, 184, 204, "Pale Sky", "21"},
    {127, 194, 28, "Yellow Green", "22"},
    {185, 185, 185, "Silver Grey", "23"},
    {160, 160, 160, "Grey", "24"},
    {152, 214, 189, "Pale Aqua", "25"},
    {184, 240, 240, "Baby Blue", "26"},
    {54, 139, 160, "Powder Blue", "27"},
    {79, 131, 171, "Bright Blue", "28"},
    {56, 106, 145, "Slate Blue", "29"},
    {0, 32, 107, "Nave Blue", "30"},
    {229, 197, 202, "Salmon Pink", "31"},
    {249, 103, 107, "Coral", "32"},
    {227, 49, 31, "Burnt Orange", "33"},
    {226, 161, 136, "Cinnamon", "34"},
    {181, 148, 116, "Umber", "35"},
    {228, 207, 153, "Blonde", "36"},
    {225, 203, 0, "Sunflower", "37"},
    {225, 173, 212, "Orchid Pink", "38"},
    {195, 0, 126, "Peony Purple", "39"},
    {128, 0, 75, "Burgundy", "40"},
    {160, 96, 176, "Royal Purple", "41"},
    {192, 64, 32, "Cardinal Red", "42"},
    {202, 224, 192, "Opal Green", "43"},
    {137, 152, 86, "Moss Green", "44"},
    {0, 170, 0, "Meadow Green", "45"},
    {33, 138, 33, "Dark Green", "46"},
    {93, 174, 148, "Aquamarine", "47"},
    {76, 191, 143, "Emerald Green", "48"},
    {0, 119, 114, "Peacock Green", "49"},
    {112, 112, 112, "Dark Grey", "50"},
    {242, 255, 255, "Ivory White", "51"},
    {177, 88, 24, "Hazel", "52"},
    {203, 138, 7, "Toast", "53"},
    {247, 146, 123, "Salmon", "54"},
    {152, 105, 45, "Cocoa Brown", "55"},
    {162, 113, 72, "Sienna", "56"},
    {123, 85, 74, "Sepia", "57"},
    {79, 57, 70, "Dark Sepia", "58"},
    {82, 58, 151, "Violet Blue", "59"},
    {0, 0, 160, "Blue Ink", "60"},
    {0, 150, 222, "Solar Blue", "61"},
    {178, 221, 83, "Green Dust", "62"},
    {250, 143, 187, "Crimson", "63"},
    {222, 100, 158, "Floral Pink", "64"},
    {181, 80, 102, "Wine", "65"},
    {94, 87, 71, "Olive Drab", "66"},
    {76, 136, 31, "Meadow", "67"},
    {228, 220, 121, "Canary Yellow", "68"},
    {203, 138, 26, "Toast", "69"},
    {198, 170, 66, "Beige", "70"},
    {236, 176, 44, "Honey Dew", "71"},
    {248, 128, 64, "Tangerine", "72"},
    {255, 229, 5, "Ocean Blue", "73"},
    {250, 122, 122, "Sepia", "74"},
    {107, 224, 0, "Royal Purple", "75"},
    {56, 108, 174, "Yellow Ocher", "76"},
    {208, 186, 176, "Beige Grey", "77"},
    {227, 190, 129, "Bamboo", "78"},
};

// SHV: entry i is chart index i.
const ChartThread kShvChart[] = {
    {0, 0, 0, "Black", "0"},
    {0, 0, 255, "Blue", "1"},
    {51, 204, 102, "Green", "2"},
    {255, 0, 0, "Red", "3"},
    {255, 0, 255, "Purple", "4"},
    {255, 255, 0, "Yellow", "5"},
    {127, 127, 127, "Gray", "6"},
    {51, 154, 255, "Light Blue", "7"},
    {0, 255, 0, "Light Green", "8"},
    {255, 127, 0, "Orange", "9"},
    {255, 160, 180, "Pink", "10"},
    {153, 75, 0, "Brown", "11"},
    {255, 255, 255, "White", "12"},
    {0, 0, 0, "Black", "13"},
    {0, 0, 0, "Black", "14"},
    {0, 0, 0, "Black", "15"},
    {0, 0, 0, "Black", "16"},
    {0, 0, 0, "Black", "17"},
    {0, 0, 0, "Black", "18"},
    {255, 127, 127, "Light Red", "19"},
    {255, 127, 255, "Light Purple", "20"},
    {255, 255, 153, "Light Yellow", "21"},
    {192, 192, 192, "Light Gray", "22"},
    {0, 0, 0, "Black", "23"},
    {0, 0, 0, "Black", "24"},
    {255, 165, 65, "Light Orange", "25"},
    {255, 204, 204, "Light Pink", "26"},
    {175, 90, 10, "Light Brown", "27"},
    {0, 0, 0, "Black", "28"},
    {0, 0, 0, "Black", "29"},
    {0, 0, 0, "Black", "30"},
    {0, 0, 0, "Black", "31"},
    {0, 0, 0, "Black", "32"},
    {0, 0, 127, "Dark Blue", "33"},
    {0, 127, 0, "Dark Green", "34"},
    {127, 0, 0, "Dark Red", "35"},
    {127, 0, 127, "Dark Purple", "36"},
    {200, 200, 0, "Dark Yellow", "37"},
    {60, 60, 60, "Dark Gray", "38"},
    {0, 0, 0, "Black", "39"},
    {0, 0, 0, "Black", "40"},
    {232, 63, 0, "Dark Orange", "41"},
    {255, 102, 122, "Dark Pink", "42"},
};

// HUS and VIP: entry i is chart index i.
const ChartThread kHusChart[] = {
    {0, 0, 0, "Black", "026"},
    {0, 0, 231, "Blue", "005"},
    {0, 198, 0, "Green", "002"},
    {255, 0, 0, "Red", "014"},
    {132, 0, 132, "Purple", "008"},
    {255, 255, 0, "Yellow", "020"},
    {132, 132, 132, "Grey", "024"},
    {132, 132, 231, "Light Blue", "006"},
    {0, 255, 132, "Light Green", "003"},
    {255, 123, 49, "Orange", "017"},
    {255, 140, 165, "Pink", "011"},
    {132, 82, 0, "Brown", "028"},
    {255, 255, 255, "White", "022"},
    {0, 0, 132, "Dark Blue", "004"},
    {0, 132, 0, "Dark Green", "001"},
    {123, 0, 0, "Dark Red", "013"},
    {255, 99, 132, "Light Red", "015"},
    {82, 41, 82, "Dark Purple", "007"},
    {255, 0, 255, "Light Purple", "009"},
    {255, 222, 0, "Dark Yellow", "019"},
    {255, 255, 156, "Light Yellow", "021"},
    {82, 82, 82, "Dark Grey", "025"},
    {214, 214, 214, "Light Grey", "023"},
    {255, 82, 8, "Dark Orange", "016"},
    {255, 156, 90, "Light Orange", "018"},
    {255, 82, 181, "Dark Pink", "010"},
    {255, 198, 222, "Light Pink", "012"},
    {82, 49, 0, "Dark Brown", "027"},
    {181, 165, 132, "Light Brown", "029"},
};

// Looks up one index in any of the charts. The table is taken by reference to an array, which lets
// the compiler deduce Size from it; a pointer would lose the length. A row added at the end of a
// table thus widens the accepted range without a change here. `firstIndex` is the index that row 0
// stands for: 1 unless the caller says otherwise. `chartName` is used just for the name of an
// unknown thread.
template <std::size_t Size>
ThreadProperty chartThread(const ChartThread (&chart)[Size], long index, const char* chartName, long firstIndex = 1)
{
    // The order of the two tests matters. The first turns away negative indices, so the
    // subtraction in the second cannot overflow or go below 0. Size is cast to long to keep the
    // comparison signed. For PEC, with 64 rows from index 1, index 64 gives 63 and passes, while
    // 65 gives 64 and is refused, as is 0 by the first test.
    if (index < firstIndex || index - firstIndex >= static_cast<long>(Size)) {
        // No known colour: a neutral grey that says which index it stands for.
        return ThreadProperty(GColor::MediumGrey,
                              std::string("unknown ") + chartName + " thread " + std::to_string(index));
    }
    // From here on the offset is within 0 to Size - 1. With a first index of 1, PEC index 5 reads
    // row 4, "Red"; with a first index of 0, HUS index 5 reads row 5, "Yellow".
    const ChartThread& entry = chart[index - firstIndex];
    // The code goes in as the third argument. The grey thread above is built without one, since
    // there is no chart row to take it from.
    return ThreadProperty(GColor(entry.red, entry.green, entry.blue), entry.name, entry.code);
}

}  // namespace

// Index 1 gives "Prussian Blue" and 64 gives "Applique"; 0 and 65 give grey threads named "unknown
// PEC thread 0" and "unknown PEC thread 65".
ThreadProperty pecChartThread(long index)
{
    // Leaves `firstIndex` at its default of 1, which the range test in isPecChartIndex must match.
    return chartThread(kPecChart, index, "PEC");
}

// Tells whether pecChartThread would find a row. The lookup itself returns an ordinary thread in
// both cases, so a caller who must treat an unknown index differently asks here.
bool isPecChartIndex(long index)
{
    // Both ends count: 1 and 64 are in the chart, 0 and 65 are not. The upper end comes from the
    // table's length and follows it when rows are added.
    return index >= 1 && index <= static_cast<long>(std::size(kPecChart));
}

// Index 1 gives "Black" with code "002"; index 78 reads row 77, "Bamboo" with code "224". The
// index is the position in the chart and not the catalogue code, so 204 is unknown here although a
// row has that code.
ThreadProperty jefChartThread(long index)
{
    return chartThread(kJefChart, index, "JEF");
}

// The same question as isPecChartIndex, for the JEF chart; true exactly when jefChartThread finds
// a row.
bool isJefChartIndex(long index)
{
    // Starts at 1 because jefChartThread uses the default first index. A change to one must be
    // made in the other.
    return index >= 1 && index <= static_cast<long>(std::size(kJefChart));
}

// Index 0 is a real thread here, "Black" with code "026", and the last of the 29 rows is index 28,
// "Light Brown". Index 29 gives the grey thread.
ThreadProperty husChartThread(long index)
{
    // The explicit 0 is needed: with the default of 1, index 0 would count as unknown and each
    // other index would get the colour of the row before its own.
    return chartThread(kHusChart, index, "HUS", 0);
}

// Index 0 is caught before the table is read. Otherwise it would come back as plain black from row
// 0 and look like the real black at index 1. Row 0 still has to stay in the table, since it keeps
// index and offset equal: index 78 reads row 78, "Bamboo".
ThreadProperty sewChartThread(long index)
{
    // Entry 0 is the chart's "Unknown": no colour is known for it.
    return index == 0 ? ThreadProperty(GColor::MediumGrey, "unknown SEW thread 0")
                      : chartThread(kSewChart, index, "SEW", 0);
}

// Unlike in the SEW chart, index 0 is an ordinary entry, "Black". Several rows, such as 13 to 18,
// are also black and differ only in their code; they count as known and give black instead of
// grey.
ThreadProperty shvChartThread(long index)
{
    // The rows that repeat black hold the later ones in position: index 41 must read row 41, "Dark
    // Orange". The first index is 0, so the 43 rows cover 0 to 42.
    return chartThread(kShvChart, index, "SHV", 0);
}

}  // namespace draw3d
