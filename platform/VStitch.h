/*
 * Holds a stitch as a plain record: the constructor sets the position, kinds and colours, and
 * setters fill in the rest afterwards, in whatever order suits the caller. The kinds live in one
 * bit mask that the predicates test through a single private helper, so several of them can answer
 * yes for the same stitch. Setters store their argument as it comes, with no range check and no
 * effect on other fields: changing the kinds, for example, leaves the sequin settings standing.
 */
#pragma once

#include "platform/Export.h"
#include "platform/VCoord.h"
#include "platform/VGUIDWrapper.h"

// One stitch record of a design: a needle position in design units, a thread
// colour index, the kinds of stitch it is (a bitwise or of the kind values, so
// a stitch may answer to several predicates), and the sequin settings it gives.
class DRAW3D_API VStitch {
public:
    // Each kind has a bit of its own, so Trim | Stop is 8 + 2048 = 2056 and still answers to both.
    // A new kind must take an unused bit.
    enum Kind : unsigned {
        Normal = 1u << 0,
        Jump = 1u << 1,
        NeedleUp = 1u << 2,
        Trim = 1u << 3,
        JumpTrim = 1u << 4,
        UpperTrim = 1u << 5,
        ColorChange = 1u << 6,
        EndRewind = 1u << 7,
        AutoCleaned = 1u << 8,
        Chain = 1u << 9,
        Moss = 1u << 10,
        Stop = 1u << 11,
        DropSequin = 1u << 12,
        SequinStart = 1u << 13,
        SequinEnd = 1u << 14,
        ChangeOver = 1u << 15,
    };
    // Bits 0 to 15, 65535 in all. A kind added at bit 16 needs the shift here raised with it.
    static constexpr unsigned AllKinds = (1u << 16) - 1;

    // Sequin values that mean "not given".
    static constexpr unsigned short NoProportional = 0xFFFF;
    // The marker is the largest value of the type, so 0 remains an angle that can be given.
    static constexpr unsigned short NoAngle = 0xFFFF;

    // Both colours start equal but are separate afterwards: setColor leaves the display colour as
    // it was.
    VStitch(short x, short y, unsigned kinds = Normal, unsigned char color = 0)
        : point_(x, y), kinds_(kinds), color_(color), displayColor_(color)
    {
    }

    VCoord<short> getPoint() const { return point_; }
    // The non-const forms return references into the stitch, so assigning through them moves it;
    // getPoint hands out a copy.
    short& xval() { return point_.xval(); }
    short& yval() { return point_.yval(); }
    const short& xval() const { return point_.xval(); }
    const short& yval() const { return point_.yval(); }

    unsigned char getColor() const { return color_; }
    unsigned char getDisplayColor() const { return displayColor_; }
    unsigned char getFlags() const { return flags_; }
    unsigned short getData() const { return data_; }
    unsigned getKinds() const { return kinds_; }

    int isNormal() const { return has(Normal); }
    int isJump() const { return has(Jump); }
    int isNeedleUp() const { return has(NeedleUp); }
    int isTrim() const { return has(Trim); }
    int isJumpTrim() const { return has(JumpTrim); }
    int isUpperTrim() const { return has(UpperTrim); }
    int isColorChange() const { return has(ColorChange); }
    int isEndRewind() const { return has(EndRewind); }
    int isAutoCleaned() const { return has(AutoCleaned); }
    int isChain() const { return has(Chain); }
    int isMoss() const { return has(Moss); }
    int isStop() const { return has(Stop); }
    int isDropSequin() const { return has(DropSequin); }
    int isSequinStart() const { return has(SequinStart); }
    int isSequinEnd() const { return has(SequinEnd); }
    int isChangeOver() const { return has(ChangeOver); }

    unsigned short getSequinXRadius() const { return sequinXRadius_; }
    unsigned short getSequinYRadius() const { return sequinYRadius_; }
    // Not a plain yes or no: until it is set this returns NoProportional, which is non-zero, so
    // compare with that marker before testing for truth.
    unsigned short getSequinIsProportionalResize() const { return sequinProportional_; }
    unsigned short getSequinHoleRadius() const { return sequinHoleRadius_; }
    unsigned short getSequinBorderRadius() const { return sequinBorderRadius_; }
    unsigned short getSequinNeedle() const { return sequinNeedle_; }
    unsigned short getSequinAngle() const { return sequinAngle_; }
    VGUIDWrapper getSequinShape() const { return sequinShape_; }

    void setPoint(short x, short y) { point_ = VCoord<short>(x, y); }
    // Replaces the whole mask. To add a kind, pass getKinds() with the new bit or-ed in; a mask of
    // 0 makes every predicate return 0.
    void setKinds(unsigned kinds) { kinds_ = kinds; }
    void setColor(unsigned char color) { color_ = color; }
    void setDisplayColor(unsigned char color) { displayColor_ = color; }
    void setFlags(unsigned char flags) { flags_ = flags; }
    void setData(unsigned short data) { data_ = data; }
    void setSequinXRadius(unsigned short radius) { sequinXRadius_ = radius; }
    void setSequinYRadius(unsigned short radius) { sequinYRadius_ = radius; }
    void setSequinIsProportionalResize(unsigned short proportional) { sequinProportional_ = proportional; }
    void setSequinHoleRadius(unsigned short radius) { sequinHoleRadius_ = radius; }
    void setSequinBorderRadius(unsigned short radius) { sequinBorderRadius_ = radius; }
    void setSequinNeedle(unsigned short needle) { sequinNeedle_ = needle; }
    void setSequinAngle(unsigned short angle) { sequinAngle_ = angle; }
    void setSequinShape(const VGUIDWrapper& shape) { sequinShape_ = shape; }

private:
    // Reduces the masked bit to 1 or 0: with kinds 2056, Trim gives 2056 & 8 = 8 and so 1, while
    // Jump gives 0.
    int has(Kind kind) const { return (kinds_ & kind) != 0 ? 1 : 0; }

    VCoord<short> point_;
    unsigned kinds_;
    unsigned char color_;
    unsigned char displayColor_;
    unsigned char flags_ = 0;
    unsigned short data_ = 0;
    // The radii have no marker for "not given"; they simply start at zero, unlike the proportional
    // setting and the angle.
    unsigned short sequinXRadius_ = 0;
    unsigned short sequinYRadius_ = 0;
    unsigned short sequinProportional_ = NoProportional;
    unsigned short sequinHoleRadius_ = 0;
    unsigned short sequinBorderRadius_ = 0;
    unsigned short sequinNeedle_ = 0;
    unsigned short sequinAngle_ = NoAngle;
    // Starts as the empty identifier, which names no shape, until setSequinShape is called.
    VGUIDWrapper sequinShape_;
};
