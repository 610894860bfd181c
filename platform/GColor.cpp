/*
 * Defines the shared colour constants, both greys with equal channels.
 */
#include "platform/GColor.h"

const GColor GColor::White(255, 255, 255);
const GColor GColor::MediumGrey(128, 128, 128);
