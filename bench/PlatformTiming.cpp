// The same renders, timed the same way on every platform, so that the Linux
// build and the Windows build under Wine can be compared: each synthetic case
// rendered REPEATS times (default 15), the median time in milliseconds, and
// a checksum of the picture, which must be the same on both.
//
//     draw3d_platform_timing [REPEATS]
#include "bench/BenchCases.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    for (const BenchCase& c : syntheticCases()) {
        BenchDesign design(generateDesign(c.recipe));
        DrawBuffer picture(c.setup.width, c.setup.height);
        std::vector<double> times;
        for (int i = 0; i < repeats; ++i) {
            const auto start = std::chrono::steady_clock::now();
            renderWithDraw3d(design, c.setup, picture);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("%s\t%.2f ms\t%016llx\t%s\n", c.name.c_str(), times[times.size() / 2],
                    static_cast<unsigned long long>(pictureChecksum(picture)), c.description.c_str());
    }
    return 0;
}
