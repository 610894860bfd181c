#include "platform/VStitch.h"

// The constants defined once in the library as well, so that a caller of the
// Windows DLL that binds one to a reference finds it exported there.
constexpr unsigned VStitch::AllKinds;
constexpr unsigned short VStitch::NoProportional;
constexpr unsigned short VStitch::NoAngle;
