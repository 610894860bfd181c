#pragma once

#include "api/PictureFormats.h"
#include "api/RenderSettings.h"
#include "io/png/PngWriter.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A command line that cannot be carried out; the command exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command { Render, Demo, Shapes, Info, Convert, Thumbnail, Animate, Help, Version };

// The file formats of an animation.
enum class AnimationFormat { WebP, Apng, Mp4 };

// How animate paces its frames.
struct AnimationOptions {
    int frames = 100;
    std::optional<double> fps;       // none: 25, or as the duration makes it
    std::optional<double> duration;  // the sewing's seconds, instead of fps
    double pauseAtColour = 0.0;
    double hold = 2.0;
    bool needle = false;
    std::optional<AnimationFormat> format;  // none: by the output's extension
};

struct Options {
    Command command = Command::Help;
    std::vector<std::string> inputs;
    std::optional<std::string> output;
    std::optional<std::string> palette;
    std::optional<std::string> colours;  // a thread-colour file for the designs' colour blocks
    std::optional<std::string> format;  // an extension that names the input format
    draw3d::RenderSettings render;
    bool strict = false;
    bool json = false;  // info: a line of JSON a design
    int jobs = 0;  // 0: one per core, as many as the memory limit lets run at once
    std::optional<std::uint64_t> memoryLimit;  // --memory-limit; none: half of the machine's memory (thumbnail: its own)
    std::optional<double> timeLimit;           // --time-limit, seconds
    draw3d::PngCompression compression = draw3d::PngCompression::Fast;
    std::optional<draw3d::PictureFormat> pictureFormat;  // --format png|webp|jpeg
    std::optional<int> quality;                  // --quality, for WebP and JPEG
    // --look realistic, and which of what it sets the command line gave itself.
    bool realistic = false;
    draw3d::LookChoices lookGiven;
    AnimationOptions animation;
};

// Reads the arguments after the program name. Throws UsageError.
Options parseOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::string usageText();
