#pragma once

// The sample designs the tests of the drawing run over, and the pixels they compare.
#include "api/Render.h"
#include "io/Design.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline bool samePixels(const DrawBuffer& a, const DrawBuffer& b)
{
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
           std::memcmp(a.getPixels(), b.getPixels(), a.pixelCount() * sizeof(_DRAWRGBAQUAD)) == 0;
}

// The folder DRAW3D_SAMPLES names, or an empty string.
inline std::string sampleFolder()
{
    const char* folder = std::getenv("DRAW3D_SAMPLES");
    return folder != nullptr ? folder : "";
}

// Calls each(path, design) for every design in the folder that a reader
// reads with stitches; files of no format, refused or empty are left out.
// Returns how many it called it for.
template <typename Each>
int forEachSampleDesign(const std::string& folder, Each each)
{
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        std::ifstream file(path, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                               std::istreambuf_iterator<char>());
        const draw3d::DesignFormat* format = draw3d::findDesignFormat(bytes, path);
        if (format == nullptr) {
            continue;
        }
        draw3d::Design design;
        try {
            design = format->read(bytes);
        } catch (const draw3d::DesignError&) {
            continue;
        }
        if (design.stitches.empty()) {
            continue;
        }
        each(path, design);
        ++read;
    }
    return read;
}
