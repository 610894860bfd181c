#pragma once

// Marks the names that callers of the shared library may use; everything
// else is built with hidden visibility.
#define DRAW3D_API __attribute__((visibility("default")))
