#pragma once

// Marks the names that callers of a shared library may use; everything else
// stays inside it. Each library has its macro: DRAW3D_API for the core,
// DRAW3D_IO_API for the readers, DRAW3D_LOOK_API for the finish around the
// thread, DRAW3D_RENDER_API for the command's pictures, DRAW3D_C_API for the
// C interface. On Windows a library's own sources are compiled with its
// _BUILDING name defined (exporting its names), its callers import them, and
// its _STATIC name marks code linked with a static copy of it. Elsewhere
// everything is built with hidden visibility and these names are made visible.
#if defined(_WIN32)
#define DRAW3D_DLL_EXPORT __declspec(dllexport)
#define DRAW3D_DLL_IMPORT __declspec(dllimport)
#define DRAW3D_DLL_STATIC
#else
#define DRAW3D_DLL_EXPORT __attribute__((visibility("default")))
#define DRAW3D_DLL_IMPORT __attribute__((visibility("default")))
#define DRAW3D_DLL_STATIC __attribute__((visibility("default")))
#endif

#if defined(DRAW3D_STATIC)
#define DRAW3D_API DRAW3D_DLL_STATIC
#elif defined(DRAW3D_BUILDING)
#define DRAW3D_API DRAW3D_DLL_EXPORT
#else
#define DRAW3D_API DRAW3D_DLL_IMPORT
#endif

#if defined(DRAW3D_IO_STATIC)
#define DRAW3D_IO_API DRAW3D_DLL_STATIC
#elif defined(DRAW3D_IO_BUILDING)
#define DRAW3D_IO_API DRAW3D_DLL_EXPORT
#else
#define DRAW3D_IO_API DRAW3D_DLL_IMPORT
#endif

#if defined(DRAW3D_LOOK_STATIC)
#define DRAW3D_LOOK_API DRAW3D_DLL_STATIC
#elif defined(DRAW3D_LOOK_BUILDING)
#define DRAW3D_LOOK_API DRAW3D_DLL_EXPORT
#else
#define DRAW3D_LOOK_API DRAW3D_DLL_IMPORT
#endif

#if defined(DRAW3D_RENDER_STATIC)
#define DRAW3D_RENDER_API DRAW3D_DLL_STATIC
#elif defined(DRAW3D_RENDER_BUILDING)
#define DRAW3D_RENDER_API DRAW3D_DLL_EXPORT
#else
#define DRAW3D_RENDER_API DRAW3D_DLL_IMPORT
#endif

#if defined(DRAW3D_C_STATIC)
#define DRAW3D_C_API DRAW3D_DLL_STATIC
#elif defined(DRAW3D_C_BUILDING)
#define DRAW3D_C_API DRAW3D_DLL_EXPORT
#else
#define DRAW3D_C_API DRAW3D_DLL_IMPORT
#endif
