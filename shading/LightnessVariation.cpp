#include "shading/LightnessVariation.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLeastLightness = 40;
constexpr int kMostLightness = 240;
constexpr int kPatterns = 5;

// The step of one pattern: d = (offset + sign * k) * l / divisor with
// k = |r| mod modulus. Integer division truncates toward zero, so a negated k
// gives -(k * l / divisor), and (5 - k) with k > 5 a negative step rounded
// toward zero.
struct StepRule {
    int modulus;
    int offset;
    int sign;
    int divisor;
};

// Dark threads are only lightened, middle ones vary both ways, light ones
// are only darkened.
constexpr StepRule kRules[kPatterns] = {
    {10, 0, 1, 20}, {10, 5, -1, 40}, {5, 0, -1, 30}, {5, 0, -1, 20}, {5, 0, -1, 30}};
// Twice the steps for patterns 0 to 2; pattern 3 goes both ways.
constexpr StepRule kStrongRules[kPatterns] = {
    {10, 0, 1, 10}, {10, 5, -1, 20}, {5, 0, -1, 15}, {5, 2, -1, 15}, {5, 0, -1, 15}};
constexpr StepRule kStrongFlatNearWhite = {10, 0, -1, 20};

// v / d and v % d for the few divisors of the rules, each written out so
// that the compiler divides by a constant (a multiplication) instead of
// dividing by a number read from the table; the quotients are the same.
int dividedBy(int v, int d)
{
    switch (d) {
    case 10:
        return v / 10;
    case 15:
        return v / 15;
    case 20:
        return v / 20;
    case 30:
        return v / 30;
    case 40:
        return v / 40;
    default:
        return v / d;
    }
}

int remainderBy(int v, int d)
{
    switch (d) {
    case 5:
        return v % 5;
    case 10:
        return v % 10;
    default:
        return v % d;
    }
}

unsigned char withStep(unsigned char lightness, const StepRule* rule, int r)
{
    // The raise comes after the pattern was chosen from the lightness.
    const int l = std::max<int>(lightness, kLeastLightness);
    int step = 0;
    if (rule != nullptr) {
        // |r| mod n taken as |r mod n|, defined for every r.
        const int k = std::abs(remainderBy(r, rule->modulus));
        step = dividedBy((rule->offset + rule->sign * k) * l, rule->divisor);
    }
    return static_cast<unsigned char>(std::min(l + step, kMostLightness));
}

const StepRule* ruleFor(const StepRule* rules, int pattern)
{
    return pattern >= 0 && pattern < kPatterns ? &rules[pattern] : nullptr;
}

}  // namespace

unsigned char varyLightness(unsigned char l, int pattern, int r)
{
    return withStep(l, ruleFor(kRules, pattern), r);
}

unsigned char varyLightnessStrong(unsigned char l, int pattern, int r, bool flatSegment)
{
    const StepRule* rule = pattern == 4 && flatSegment ? &kStrongFlatNearWhite : ruleFor(kStrongRules, pattern);
    return withStep(l, rule, r);
}
