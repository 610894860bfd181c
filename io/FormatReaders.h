#pragma once

#include "io/Design.h"

// The formats read by this library, one function each; the table of
// DesignFormats.cpp lists them in the order recognition tries them.
DesignFormat dstFormat();
DesignFormat expFormat();
DesignFormat textFormat();
