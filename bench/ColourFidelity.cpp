// How near the looks come to the threads' own colours: every colour of the
// PEC, JEF and SEW charts, greys and dark greens, each as a 20 x 20 mm fill
// (rows 0.4 mm apart) whose middle is averaged in linear light and compared
// with the thread in CIEDE2000. Prints, for each look, the mean and worst
// difference and the inversions of lightness order among the greys and
// among the dark greens; with --list, every colour; with --unlit, the
// realistic look with --light none.
//   draw3d_colour_fidelity [--list] [--unlit] [--scale PX_PER_MM]
#include "api/ColourSwatch.h"
#include "io/threads/ThreadCharts.h"
#include "look/LinearLight.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

std::vector<GColor> greys()
{
    std::vector<GColor> ramp;
    for (int v : {0x08, 0x10, 0x18, 0x20, 0x30, 0x40, 0x60, 0x80}) {
        ramp.emplace_back(v, v, v);
    }
    return ramp;
}

std::vector<GColor> darkGreens()
{
    std::vector<GColor> ramp;
    for (int v : {0x18, 0x20, 0x28, 0x32, 0x40, 0x50}) {
        ramp.emplace_back(0, v, 0);
    }
    return ramp;
}

void addOnce(std::vector<GColor>& colours, GColor c)
{
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) {
        colours.push_back(c);
    }
}

std::vector<GColor> fidelityColours()
{
    std::vector<GColor> colours;
    for (long i = 1; i <= 64; ++i) {
        addOnce(colours, pecChartThread(i).getColour());
    }
    for (long i = 1; i <= 78; ++i) {
        addOnce(colours, jefChartThread(i).getColour());
    }
    for (long i = 0; i <= 78; ++i) {
        addOnce(colours, sewChartThread(i).getColour());
    }
    for (GColor c : greys()) {
        addOnce(colours, c);
    }
    for (GColor c : darkGreens()) {
        addOnce(colours, c);
    }
    return colours;
}

double lightness(const LinearColour& c)
{
    return labOfLinear(c.red, c.green, c.blue).l;
}

int inversions(const std::vector<GColor>& ramp, const RenderSettings& settings, double scale)
{
    int count = 0;
    double before = -1.0;
    for (GColor c : ramp) {
        const double l = lightness(swatchMean(c, settings, scale));
        count += l < before ? 1 : 0;
        before = l;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    bool list = false;
    bool unlit = false;
    double scale = 10.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else if (std::strcmp(argv[i], "--unlit") == 0) {
            unlit = true;
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            scale = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: draw3d_colour_fidelity [--list] [--unlit] [--scale PX_PER_MM]\n");
            return 2;
        }
    }
    const std::vector<GColor> colours = fidelityColours();
    RenderSettings exact;
    RenderSettings realistic;
    useRealisticLook(realistic, LookChoices{});
    if (unlit) {
        realistic.light.reset();
    }
    std::printf("%zu colours, swatches at %g px/mm\n", colours.size(), scale);
    for (const auto& [name, settings] : {std::make_pair("exact", exact), std::make_pair("realistic", realistic)}) {
        const auto start = std::chrono::steady_clock::now();
        double sum = 0.0;
        double worst = 0.0;
        GColor worstColour;
        for (GColor c : colours) {
            const LinearColour mean = swatchMean(c, settings, scale);
            const double d = colourDifference(labOfLinear(mean.red, mean.green, mean.blue), labOf(c));
            sum += d;
            if (d > worst) {
                worst = d;
                worstColour = c;
            }
            if (list) {
                std::printf("  %-9s #%02x%02x%02x  fill #%02x%02x%02x  dE %5.2f\n", name, c.red(), c.green(),
                            c.blue(), LinearLight::toByte(mean.red), LinearLight::toByte(mean.green),
                            LinearLight::toByte(mean.blue), d);
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-9s mean dE2000 %.2f, worst %.2f (#%02x%02x%02x); inversions: greys %d, dark greens %d (%.2f s)\n",
                    name, sum / colours.size(), worst, worstColour.red(), worstColour.green(), worstColour.blue(),
                    inversions(greys(), settings, scale), inversions(darkGreens(), settings, scale), seconds);
    }
    return 0;
}
