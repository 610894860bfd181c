// Times natively what the WebAssembly module's render does: a design read from
// its bytes and painted into RGBA pixels on one thread, through the C
// interface, as many times as asked. Prints the fastest and the median time
// in milliseconds as one line of JSON, for web/bench/speed.mjs.
//
//   draw3d_render_timing FILE WIDTH HEIGHT [REPEATS]

#include "draw3d_c.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double renderOnce(const std::vector<char>& bytes, const std::string& name, int width, int height,
                  std::vector<unsigned char>& rgba)
{
    const auto start = std::chrono::steady_clock::now();
    draw3d_design* design = nullptr;
    char message[256];
    if (draw3d_read(bytes.data(), bytes.size(), name.c_str(), &design, message, sizeof message) != 0) {
        std::fprintf(stderr, "draw3d_render_timing: %s\n", message);
        std::exit(1);
    }
    draw3d_options options;
    draw3d_default_options(&options);
    const int status = draw3d_render(design, &options, width, height, rgba.data(), static_cast<std::ptrdiff_t>(width) * 4);
    draw3d_free(design);
    if (status != 0) {
        std::fprintf(stderr, "draw3d_render_timing: render failed (%d)\n", status);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: draw3d_render_timing FILE WIDTH HEIGHT [REPEATS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        std::fprintf(stderr, "draw3d_render_timing: width and height are 1 to 65535\n");
        return 2;
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "draw3d_render_timing: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    renderOnce(bytes, name, width, height, rgba);  // warms the caches, as the module's first call does
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        times.push_back(renderOnce(bytes, name, width, height, rgba));
    }
    std::sort(times.begin(), times.end());
    std::printf("{\"fastest\": %.3f, \"median\": %.3f}\n", times.front(), times[times.size() / 2]);
    return 0;
}
