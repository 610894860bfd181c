#pragma once

#include "platform/Export.h"
#include "platform/VGUIDWrapper.h"
#include "platform/VSequinShape.h"

#include <deque>
#include <string>
#include <vector>

// The sequin shapes known by identifier. Shapes stay where they are once
// added, so a pointer from lookup lives as long as the table. The table is
// not synchronised: add shapes before drawing starts on other threads.
class DRAW3D_API GSequinShapeTable {
public:
    struct Entry {
        VGUIDWrapper identifier;
        std::string name;
    };

    // An empty table.
    GSequinShapeTable() = default;
    // A table holding the built-in library: round, hexagon, square, star,
    // heart, flower and the eccentric teardrop, each with a hole.
    static GSequinShapeTable withBuiltInShapes();

    // Throws std::invalid_argument when a shape with the same identifier is
    // already in the table; the table is then unchanged.
    void add(VSequinShape shape);
    // The shape with this identifier, or null.
    const VSequinShape* lookup(const VGUIDWrapper& identifier) const;
    // Identifiers and names, in the order the shapes were added.
    std::vector<Entry> list() const;

private:
    std::deque<VSequinShape> shapes_;
};

// The table the renderer draws shaped sequins from; it starts with the built-in library.
DRAW3D_API extern GSequinShapeTable gSequinShapeManager;
