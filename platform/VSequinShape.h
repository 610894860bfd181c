#pragma once

#include "platform/Export.h"
#include "platform/SimplePath.h"
#include "platform/VGUIDWrapper.h"
#include "platform/VHashablePointer.h"

#include <string>
#include <vector>

// A sequin shape: closed outlines in design units, one of which may be the
// sequin's hole. Its size is of no account, since a sequin is fitted to its
// radii; an eccentric shape turns with the sequin's angle, others never do.
class DRAW3D_API VSequinShape {
public:
    using Paths = std::vector<VHashablePointer<SimplePath>>;

    static constexpr int kNoHole = -1;

    // Throws std::invalid_argument when the identifier is empty, a path is
    // not a closed outline, or holeIndex is neither kNoHole nor the index of a path.
    VSequinShape(const VGUIDWrapper& identifier, std::string name, Paths paths, int holeIndex, bool eccentric);

    const VGUIDWrapper& getIdentifier() const { return identifier_; }
    const std::string& getName() const { return name_; }
    const Paths& getPaths() const { return paths_; }
    // The index of the hole path in getPaths, or kNoHole.
    int getHoleIndex() const { return holeIndex_; }
    int getIsEccentricFlag() const { return eccentric_ ? 1 : 0; }

private:
    VGUIDWrapper identifier_;
    std::string name_;
    Paths paths_;
    int holeIndex_;
    bool eccentric_;
};
