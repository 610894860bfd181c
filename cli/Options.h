#pragma once

#include "platform/GColor.h"
#include "render3d/Draw3DParam.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A command line that cannot be carried out; the command exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A rectangle of the design, in design units.
struct View {
    double x0;
    double y0;
    double x1;
    double y1;
};

enum class Entry { Build, DeviceContext };

// How one design becomes a picture.
struct RenderSettings {
    // Drawing settings as the renderer reads them; buffer and view are set per picture.
    _DRAW3DPARAM param;
    std::optional<int> width;
    std::optional<int> height;  // only together with width, from --size
    std::optional<double> pixelsPerMillimetre;
    std::optional<View> view;
    std::optional<GColor> background = GColor(255, 255, 255);  // none: transparent
    unsigned char backgroundAlpha = 255;
    std::optional<GColor> maskColour;
    std::optional<GColor> ghostColour;
    bool maskMode = false;
    bool ghostMode = false;
    std::optional<unsigned> seed;
    Entry entry = Entry::Build;
};

enum class Command { Render, Demo, Shapes, Info, Convert, Help, Version };

struct Options {
    Command command = Command::Help;
    std::vector<std::string> inputs;
    std::optional<std::string> output;
    std::optional<std::string> palette;
    std::optional<std::string> format;  // an extension that names the input format
    RenderSettings render;
    bool strict = false;
    int jobs = 0;  // 0: one per core
};

// Reads the arguments after the program name. Throws UsageError.
Options parseOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::string usageText();
