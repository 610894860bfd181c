#pragma once

// Marks the names that callers of the shared library may use; everything
// else stays inside it. On Windows the library's own sources are compiled
// with DRAW3D_BUILDING (exporting these names) and its callers import them;
// DRAW3D_STATIC marks code linked with a static copy of the library. Elsewhere
// everything is built with hidden visibility and these names are made visible.
#if defined(_WIN32)
#if defined(DRAW3D_STATIC)
#define DRAW3D_API
#elif defined(DRAW3D_BUILDING)
#define DRAW3D_API __declspec(dllexport)
#else
#define DRAW3D_API __declspec(dllimport)
#endif
#else
#define DRAW3D_API __attribute__((visibility("default")))
#endif
