#include "platform/VSequinShape.h"

#include <stdexcept>
#include <utility>

// Defined once in the library as well, so that a caller of the Windows DLL
// that binds it to a reference finds it exported there.
constexpr int VSequinShape::kNoHole;

VSequinShape::VSequinShape(const VGUIDWrapper& identifier, std::string name, Paths paths, int holeIndex,
                           bool eccentric)
    : identifier_(identifier), name_(std::move(name)), paths_(std::move(paths)), holeIndex_(holeIndex),
      eccentric_(eccentric)
{
    if (!identifier_.isValid()) {
        throw std::invalid_argument("a sequin shape needs a non-empty identifier");
    }
    for (const VHashablePointer<SimplePath>& path : paths_) {
        if (path->isEmpty() || !path->isClosed()) {
            throw std::invalid_argument("sequin shape '" + name_ + "': every path must be a closed outline");
        }
    }
    if (holeIndex_ != kNoHole && (holeIndex_ < 0 || holeIndex_ >= static_cast<int>(paths_.size()))) {
        throw std::invalid_argument("sequin shape '" + name_ + "': the hole index names no path");
    }
}
