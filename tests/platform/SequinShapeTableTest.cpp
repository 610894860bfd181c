/*
 * Builds shape tables, looks shapes up by identifier and checks what the constructor of a shape
 * refuses. Each test but one fills a table or handle of its own, so an added shape stays local;
 * the exception only reads the process-wide table. Shapes are made from small closed squares,
 * wrapped into a path list whose positions the hole index refers to. The last test covers the
 * shared handle that such lists use for paths.
 */
#include "platform/GSequinShapeTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unordered_set>

namespace {

// Starts at (-half, -half) and is centred on the origin; three sides are drawn and close() adds
// the fourth. The handle test below relies on that starting corner.
SimplePath square(double half)
{
    SimplePath path;
    path.moveTo(-half, -half);
    path.lineTo(half, -half);
    path.lineTo(half, half);
    path.lineTo(-half, half);
    path.close();
    return path;
}

// Keeps the order of the list, so the hole index passed with it counts these paths from 0.
VSequinShape::Paths paths(std::initializer_list<SimplePath> list)
{
    VSequinShape::Paths result;
    for (const SimplePath& path : list) {
        result.emplace_back(path);
    }
    return result;
}

// Must differ from the built-in identifiers, or the first lookup in the adding test would find a
// shape.
const VGUIDWrapper kCustom(std::string_view("00000000-0000-4000-8000-000000000001"));

}  // namespace

TEST(GSequinShapeTable, BuiltInLibraryHasFixedIdentifiersAndNames)
{
    // Rows are compared by index, so their order is the order in which list() must return the
    // built-in shapes.
    const struct {
        const char* identifier;
        const char* name;
        bool eccentric;
    } expected[] = {
        {"6a1f0c3e-52b4-4d8a-9e07-3c5b81f2d460", "round", false},
        {"e85b6953-f065-44ed-9dc9-9d0724a8ebd3", "hexagon", false},
        {"02ff67b5-2577-4033-beba-69aba63b3536", "square", false},
        {"0d91be3c-d8ff-4cdc-834b-4f7f17402d22", "star", false},
        {"14110998-acc3-47e6-951a-52558ceea68a", "heart", false},
        {"8a4949ae-730d-4a25-b898-1768edf48310", "flower", false},
        {"a4a65c5c-9995-4ab2-91a9-3590eb836c84", "teardrop", true},
    };
    const GSequinShapeTable table = GSequinShapeTable::withBuiltInShapes();
    const std::vector<GSequinShapeTable::Entry> entries = table.list();
    // Stops the test on a different count, since the loop uses one index for both arrays.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].identifier.toString(), expected[i].identifier);
        EXPECT_EQ(entries[i].name, expected[i].name);
        const VSequinShape* shape = table.lookup(entries[i].identifier);
        ASSERT_NE(shape, nullptr) << expected[i].name;
        EXPECT_EQ(shape->getIsEccentricFlag(), expected[i].eccentric ? 1 : 0) << expected[i].name;
        // Every built-in shape has an outline and a hole.
        ASSERT_EQ(shape->getPaths().size(), 2u) << expected[i].name;
        // The outline comes first, so index 1 names the second path as the hole.
        EXPECT_EQ(shape->getHoleIndex(), 1) << expected[i].name;
    }
    EXPECT_TRUE(entries[0].identifier.isCircle());
}

TEST(GSequinShapeTable, HolesLieInsideTheirOutlines)
{
    const GSequinShapeTable table = GSequinShapeTable::withBuiltInShapes();
    for (const GSequinShapeTable::Entry& entry : table.list()) {
        const VSequinShape& shape = *table.lookup(entry.identifier);
        double ox0, oy0, ox1, oy1, hx0, hy0, hx1, hy1;
        // Path 0 is the outline and path 1 the hole. Their bounding boxes are compared strictly,
        // so a hole that reaches its outline's box on one side fails.
        shape.getPaths()[0]->getMinMax(ox0, oy0, ox1, oy1);
        shape.getPaths()[1]->getMinMax(hx0, hy0, hx1, hy1);
        EXPECT_LT(ox0, hx0) << entry.name;
        EXPECT_LT(oy0, hy0) << entry.name;
        EXPECT_GT(ox1, hx1) << entry.name;
        EXPECT_GT(oy1, hy1) << entry.name;
    }
}

TEST(GSequinShapeTable, GlobalTableStartsWithTheBuiltInLibrary)
{
    // Copied into a vector of its own, because the table that list() is called on is a temporary
    // that ends with this statement.
    const std::vector<GSequinShapeTable::Entry> builtIn = GSequinShapeTable::withBuiltInShapes().list();
    const std::vector<GSequinShapeTable::Entry> global = gSequinShapeManager.list();
    // The global table is shared by the process and may have gained shapes, so only its leading
    // entries are compared. The assertion also keeps global[i] in range.
    ASSERT_GE(global.size(), builtIn.size());
    for (std::size_t i = 0; i < builtIn.size(); ++i) {
        EXPECT_EQ(global[i].identifier, builtIn[i].identifier);
        EXPECT_EQ(global[i].name, builtIn[i].name);
    }
}

TEST(GSequinShapeTable, AddedShapesCanBeLookedUpAndAreListedLast)
{
    GSequinShapeTable table = GSequinShapeTable::withBuiltInShapes();
    // Null before the add, so the shape found afterwards can only come from it.
    EXPECT_EQ(table.lookup(kCustom), nullptr);
    table.add(VSequinShape(kCustom, "tile", paths({square(5)}), VSequinShape::kNoHole, false));
    const VSequinShape* found = table.lookup(kCustom);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getName(), "tile");
    EXPECT_EQ(found->getHoleIndex(), VSequinShape::kNoHole);
    EXPECT_EQ(table.list().back().name, "tile");
    // A default identifier matches no entry and gives null, not a fallback shape.
    EXPECT_EQ(table.lookup(VGUIDWrapper()), nullptr);
}

TEST(GSequinShapeTable, AddingAKnownIdentifierThrowsAndKeepsTheTable)
{
    GSequinShapeTable table = GSequinShapeTable::withBuiltInShapes();
    const std::size_t before = table.list().size();
    // The identifier alone decides: the name and the outline differ from the built-in round shape,
    // yet the add is refused.
    EXPECT_THROW(table.add(VSequinShape(VGUIDWrapper::roundShape(), "other round", paths({square(1)}),
                                        VSequinShape::kNoHole, false)),
                 std::invalid_argument);
    EXPECT_EQ(table.list().size(), before);
    // An unchanged count could still hide an overwritten entry, so the name is checked too.
    EXPECT_EQ(table.lookup(VGUIDWrapper::roundShape())->getName(), "round");
}

TEST(VSequinShape, RefusesShapesThatCannotBeDrawn)
{
    // A start and one straight piece, deliberately without close().
    SimplePath open;
    open.moveTo(0, 0);
    open.lineTo(1, 0);
    VSequinShape::Paths openPaths;
    openPaths.emplace_back(open);
    // A default VGUIDWrapper counts as no identifier, though the square itself is valid.
    EXPECT_THROW(VSequinShape(VGUIDWrapper(), "no identifier", paths({square(1)}), VSequinShape::kNoHole, false),
                 std::invalid_argument);
    EXPECT_THROW(VSequinShape(kCustom, "open", openPaths, VSequinShape::kNoHole, false), std::invalid_argument);
    EXPECT_THROW(VSequinShape(kCustom, "empty path", paths({SimplePath()}), VSequinShape::kNoHole, false),
                 std::invalid_argument);
    // With one path the only valid hole index is 0, so 1 is already past the end.
    EXPECT_THROW(VSequinShape(kCustom, "hole past the end", paths({square(1)}), 1, false), std::invalid_argument);
    // A negative value is refused too unless it is kNoHole, which the adding test passes without
    // an exception.
    EXPECT_THROW(VSequinShape(kCustom, "negative hole", paths({square(1)}), -2, false), std::invalid_argument);
    // The counterpart to the refusals: two closed paths make index 1 valid.
    EXPECT_NO_THROW(VSequinShape(kCustom, "hole", paths({square(2), square(1)}), 1, true));
}

TEST(VHashablePointer, CopiesShareTheObjectAndItsHash)
{
    VHashablePointer<SimplePath> first(square(1));
    const VHashablePointer<SimplePath> copy = first;
    const VHashablePointer<SimplePath> other(square(1));
    EXPECT_EQ(first, copy);
    EXPECT_EQ(first.get(), copy.get());
    // Equality follows the object, not its content: both squares have the same points.
    EXPECT_NE(first, other);
    V2DTrans doubled;
    doubled.scale(2.0, 2.0);
    // Changes the shared square through one handle; (-1, -1) doubled about the origin is (-2, -2),
    // which the copy must show while the separate square stays put.
    first->transform(doubled, DPoint());
    EXPECT_EQ(copy->getStart(), DPoint(-2, -2));
    EXPECT_EQ(other->getStart(), DPoint(-1, -1));
    // Three handles to two objects leave two elements, since the copy hashes and compares like the
    // first.
    std::unordered_set<VHashablePointer<SimplePath>> set = {first, copy, other};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(std::hash<VHashablePointer<SimplePath>>()(first), copy.hash());
}
