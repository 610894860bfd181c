/*
 * Turns a run of the stitch interpreter into one line of text that a test can compare with an
 * expected string. The recorder is given to the interpreter as its callback and appends a word per
 * call, while feedDesign submits the stitches and puts the result of each execute among those
 * words. InterpreterRun holds design, recorder and interpreter together and does the whole run in
 * its constructor, so the text is ready once it exists. Stitches are named by their address within
 * the design vector, which therefore must not grow or move while recording.
 */
#pragma once

#include "platform/VStitch.h"
#include "stitchstate/StitchDrawState.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Shapes the interpreter tests hand around; only their identity matters.
inline VGUIDWrapper testShapeA()
{
    return VGUIDWrapper(std::string_view("a0000000-0000-0000-0000-00000000000a"));
}

inline VGUIDWrapper testShapeB()
{
    return VGUIDWrapper(std::string_view("b0000000-0000-0000-0000-00000000000b"));
}

// An invalid shape is sorted out first, so the later checks see valid ones. A shape that is
// neither round nor one of the two test shapes prints its full identifier, which makes an
// unexpected one visible in the compared text.
inline std::string testShapeName(const VGUIDWrapper& shape)
{
    if (!shape.isValid()) {
        return "none";
    }
    if (shape.isCircle()) {
        return "round";
    }
    if (shape == testShapeA()) {
        return "A";
    }
    if (shape == testShapeB()) {
        return "B";
    }
    return shape.toString();
}

// A callback that logs every call with its arguments, one word per call:
//   S(from,to,flag)  drawStitch, stitches named by their index in the design ('-' for null)
//   C(color)         changeColor
//   M(x,y,kind)      drawMarker
//   N(x,y)           drawNeedlePoint
//   B(x,y)           drawBadLengthPoint
//   Q(x,y,xRadius,yRadius,proportional,hole,needle,shape,angle,border)  drawSequin
//   Ch(from,to,data) / Mo(from,to,data)  drawChain / drawMoss
// With chenilleDefaults set, chain and moss go to the base class's defaults instead.
class StitchRecorder : public StitchDrawState::Callback {
public:
    // Keeps the pointer, not a copy, so the vector has to outlive the recording. Without a design,
    // a stitch that is not null is logged as "?".
    explicit StitchRecorder(const std::vector<VStitch>* design = nullptr) : design(design) {}

    void drawStitch(VStitch* from, VStitch* to, int flag) override
    {
        log() << "S(" << name(from) << ',' << name(to) << ',' << flag << ')';
    }
    // The cast to int makes the stream print a number; an unsigned char would come out as a
    // character.
    void changeColor(unsigned char color) override { log() << "C(" << int(color) << ')'; }
    void drawMarker(const VCoord<short>& p, int kind) override
    {
        log() << "M(" << p.xval() << ',' << p.yval() << ',' << kind << ')';
    }
    void drawNeedlePoint(const VCoord<short>& p) override { log() << "N(" << p.xval() << ',' << p.yval() << ')'; }
    void drawBadLengthPoint(const VCoord<short>& p) override
    {
        log() << "B(" << p.xval() << ',' << p.yval() << ')';
    }
    void drawSequin(const VCoord<short>& p, double xRadius, double yRadius, int proportional, double holeRadius,
                    char needle, VGUIDWrapper* shape, double angle, double borderRadius) override
    {
        // Keeps the address alone, so a test can check which object was passed; it may be followed
        // only while that object lives.
        lastShape = shape;
        // The shape is dereferenced for its name, so it must not be null. Whole radii print
        // without a fraction: 6.0 gives 6, and 2.5 gives 2.5.
        log() << "Q(" << p.xval() << ',' << p.yval() << ',' << xRadius << ',' << yRadius << ',' << proportional << ','
              << holeRadius << ',' << int(needle) << ',' << testShapeName(*shape) << ',' << angle << ','
              << borderRadius << ')';
    }
    void drawChain(VStitch* from, VStitch* to, int data) override
    {
        if (chenilleDefaults) {
            // The qualified name runs the base version; an unqualified call would come back to
            // this override without end. No Ch word is logged on this path.
            Callback::drawChain(from, to, data);
            return;
        }
        log() << "Ch(" << name(from) << ',' << name(to) << ',' << data << ')';
    }
    void drawMoss(VStitch* from, VStitch* to, int data) override
    {
        if (chenilleDefaults) {
            Callback::drawMoss(from, to, data);
            return;
        }
        log() << "Mo(" << name(from) << ',' << name(to) << ',' << data << ')';
    }

    void note(const std::string& word) { log() << word; }
    std::string text() const { return out.str(); }

    const std::vector<VStitch>* design;
    bool chenilleDefaults = false;
    VGUIDWrapper* lastShape = nullptr;

private:
    std::ostringstream& log()
    {
        // The write position is 0 until the first word, so blanks stand between words but not
        // before the first or after the last.
        if (out.tellp() > 0) {
            out << ' ';
        }
        return out;
    }

    std::string name(const VStitch* stitch) const
    {
        if (stitch == nullptr) {
            return "-";
        }
        // The empty check comes first because front and back are undefined on an empty vector. A
        // pointer to the third stitch gives "2"; one to a copy held elsewhere gives "?".
        if (design != nullptr && !design->empty() && stitch >= &design->front() && stitch <= &design->back()) {
            return std::to_string(stitch - &design->front());
        }
        return "?";
    }

    std::ostringstream out;
};

// Feeds the design as the stitch-list driver does, resubmitting a stitch
// while execute returns 0, and logs each result as "=0" or "=1" among the calls.
inline void feedDesign(StitchDrawState& interpreter, StitchRecorder& recorder, std::vector<VStitch>& design)
{
    for (std::size_t k = 0; k < design.size();) {
        int submissions = 0;
        int consumed = 0;
        // The limit of three turns an interpreter that keeps refusing a stitch into a failed test
        // instead of an endless loop. A stitch refused once and then taken logs "=0" and later
        // "=1".
        while (consumed == 0 && submissions < 3) {
            consumed = interpreter.execute(&design[k]);
            recorder.note(consumed != 0 ? "=1" : "=0");
            ++submissions;
        }
        // A failed ASSERT returns from this function, which is why it must be void. The remaining
        // stitches are then not fed, but the caller carries on.
        ASSERT_NE(consumed, 0) << "stitch " << k << " was refused three times";
        ++k;
    }
}

// Stitch builders for the tables.
inline VStitch stitchAt(short x, short y, unsigned kinds = VStitch::Normal, unsigned char color = 0)
{
    return VStitch(x, y, kinds, color);
}

// Works on a copy and returns it, so these builders can be nested around stitchAt within a table
// row.
inline VStitch withFlags(VStitch s, unsigned char flags)
{
    s.setFlags(flags);
    return s;
}

inline VStitch withDisplayColor(VStitch s, unsigned char color)
{
    s.setDisplayColor(color);
    return s;
}

inline VStitch withData(VStitch s, unsigned short data)
{
    s.setData(data);
    return s;
}

// Short names of the stitch kinds for the tables.
namespace stitchkinds {
constexpr unsigned N = VStitch::Normal;
constexpr unsigned J = VStitch::Jump;
constexpr unsigned U = VStitch::NeedleUp;
constexpr unsigned T = VStitch::Trim;
constexpr unsigned JT = VStitch::JumpTrim;
constexpr unsigned UT = VStitch::UpperTrim;
constexpr unsigned CC = VStitch::ColorChange;
constexpr unsigned E = VStitch::EndRewind;
constexpr unsigned AC = VStitch::AutoCleaned;
constexpr unsigned CH = VStitch::Chain;
constexpr unsigned MO = VStitch::Moss;
constexpr unsigned ST = VStitch::Stop;
constexpr unsigned D = VStitch::DropSequin;
constexpr unsigned SS = VStitch::SequinStart;
constexpr unsigned SE = VStitch::SequinEnd;
constexpr unsigned CO = VStitch::ChangeOver;
}  // namespace stitchkinds

// The interpreter's settings as a table row gives them; the defaults are the constructor's.
struct InterpreterSettings {
    // Each setter returns the object itself, so calls can be chained on a temporary. Such a result
    // is a reference that ends with the full expression; store a copy to keep it longer.
    InterpreterSettings& trimAfter(short jumps)
    {
        jumpsPerTrim = jumps;
        return *this;
    }
    InterpreterSettings& untrimmed(int draw)
    {
        untrimmedJumps = draw;
        return *this;
    }
    InterpreterSettings& sequinJumps(int enable)
    {
        jumpsAsSequins = enable;
        return *this;
    }
    InterpreterSettings& lengths(short min, short max)
    {
        minLength = min;
        maxLength = max;
        return *this;
    }

    short jumpsPerTrim = 3;
    int untrimmedJumps = 1;
    int jumpsAsSequins = 1;
    short minLength = 0;
    short maxLength = 32767;
};

// A design fed through a fresh interpreter with a recording callback.
struct InterpreterRun {
    InterpreterRun(std::vector<VStitch> stitches, const InterpreterSettings& settings)
        : design(std::move(stitches)), recorder(&design), interpreter(&recorder, settings.untrimmedJumps)
    {
        // The settings go in before the first stitch, or the start of the design would be read
        // under the constructor's values.
        interpreter.setNumJumpsPerTrim(settings.jumpsPerTrim);
        interpreter.setJumpsAsSequins(settings.jumpsAsSequins);
        interpreter.setMinStitchLength(settings.minLength);
        interpreter.setMaxStitchLength(settings.maxLength);
        feedDesign(interpreter, recorder, design);
    }

    // The member order matters: the recorder is built with the address of design, and the
    // interpreter with the address of recorder. Moving a run elsewhere would leave the recorder
    // pointing at the old design.
    std::vector<VStitch> design;
    StitchRecorder recorder;
    StitchDrawState interpreter;
};
