#pragma once

#include "io/Design.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace draw3d {

// A design as the machine formats write it: one step a record the machine
// obeys, at positions in 0.1 mm with y running down (each writer turns y to
// its file's axis). A writer encodes the steps and nothing else, so that all
// of them read a design's stitch kinds alike.
struct MachineStep {
    enum class Kind {
        Stitch,       // the needle goes in at the point
        Jump,         // the frame travels to the point
        Trim,         // the thread is cut where the needle is
        ColourChange, // the next colour block begins
        Stop,         // the machine halts, then sews a block of the same thread
        SequinMode,   // sequin mode toggles, where the format has it
        SequinEject,  // a sequin drops at the point (a stitch where the format has no sequins)
        End,
    };
    Kind kind;
    int x = 0;
    int y = 0;
    std::size_t block = 0;  // the colour block a ColourChange or Stop begins, into blockThreads
};

struct MachineSteps {
    std::vector<MachineStep> steps;  // ends with End
    // The thread of each colour block (a stop begins a block of the same
    // thread); at least one, the design's own threads or the default ones it
    // is drawn in.
    std::vector<ThreadProperty> blockThreads;
    bool hasSequins = false;
    // The rectangle of every step's point: x0, y0, x1, y1.
    int extent[4] = {0, 0, 0, 0};
};

// The steps of a design, scaled from its units to 0.1 mm (designs whose
// units are not known are taken as 0.1 mm) and moved by (-shiftX, -shiftY)
// after scaling. Moves longer than `longestMove` on either axis are split
// into equal parts, stitches into stitches and travel into jumps. A stitch
// record's kinds are read as the interpreter reads them, so the machine
// sews what the picture shows. Throws DesignError when a position leaves
// the range of `coordinateLimit` (either sign) after the shift.
struct StepOptions {
    int longestMove;
    bool centre = false;  // shift the extent's centre to the origin (the hoop's centre)
    // Readers hold a design in 16-bit coordinates.
    int coordinateLimit = 32767;
};
MachineSteps machineSteps(const Design& design, const StepOptions& options);

// The index of the chart thread nearest in colour to `colour`, among the
// indices first to last for which `chart` gives a thread.
int nearestChartIndex(GColor colour, int first, int last, ThreadProperty (*chart)(long));

// The design's label as the formats' text headers take it: printable ASCII,
// at most `length` characters, "Untitled" when nothing is left.
std::string headerLabel(const std::string& name, std::size_t length);

// Little-endian fields, appended.
void appendU16le(std::vector<unsigned char>& bytes, unsigned value);
void appendU32le(std::vector<unsigned char>& bytes, std::uint32_t value);
void appendText(std::vector<unsigned char>& bytes, const std::string& text);

// The warning of a format without sequins.
std::string sequinsAsStitches(const char* formatName);

}  // namespace draw3d
