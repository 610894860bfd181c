/*
 * Keeps sequin shapes in a deque and finds them by a linear scan over identifiers. Adding runs the
 * same scan first, so a second shape under one identifier is refused before anything is stored.
 */
#include "platform/GSequinShapeTable.h"

#include <stdexcept>
#include <utility>

GSequinShapeTable gSequinShapeManager = GSequinShapeTable::withBuiltInShapes();

void GSequinShapeTable::add(VSequinShape shape)
{
    if (lookup(shape.getIdentifier()) != nullptr) {
        throw std::invalid_argument("a sequin shape with identifier " + shape.getIdentifier().toString() +
                                    " is already in the table");
    }
    // A deque's push_back moves no existing element, so pointers handed out earlier by lookup stay
    // good.
    shapes_.push_back(std::move(shape));
}

const VSequinShape* GSequinShapeTable::lookup(const VGUIDWrapper& identifier) const
{
    for (const VSequinShape& shape : shapes_) {
        if (shape.getIdentifier() == identifier) {
            return &shape;
        }
    }
    return nullptr;
}

std::vector<GSequinShapeTable::Entry> GSequinShapeTable::list() const
{
    std::vector<Entry> entries;
    entries.reserve(shapes_.size());
    for (const VSequinShape& shape : shapes_) {
        entries.push_back({shape.getIdentifier(), shape.getName()});
    }
    return entries;
}
