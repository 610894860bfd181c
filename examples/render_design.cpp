// Reads an embroidery design file with the readers of draw3d::io, paints it
// with a renderer of the core library and writes the picture as a PNG file:
// the C++ way to what render_design.c does through the C interface.
//
//     render_design_cpp IN OUT.png [WIDTH]
//
// The view here is simply the extent of the stitch points with a thread's
// width around it; WIDTH defaults to 512 pixels.
#include <draw3d.h>
#include <io/Design.h>
#include <io/png/PngWriter.h>
#include <io/threads/Palette.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace draw3d;

namespace {

struct RendererDeleter {
    void operator()(Draw3D* renderer) const { Draw3D::Destroy(renderer); }
};

std::vector<unsigned char> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int render(const char* input, const char* output, int width)
{
    const std::vector<unsigned char> bytes = readFile(input);
    const DesignFormat* format = findDesignFormat(bytes, input);
    if (format == nullptr) {
        std::fprintf(stderr, "render_design_cpp: %s: not a design format the readers know\n", input);
        return 1;
    }
    Design design = format->read(bytes);  // throws DesignError
    if (design.stitches.empty()) {
        std::fprintf(stderr, "render_design_cpp: %s: no stitches\n", input);
        return 1;
    }
    for (const std::string& warning : design.warnings) {
        std::fprintf(stderr, "render_design_cpp: %s: warning: %s\n", input, warning.c_str());
    }

    _DRAW3DPARAM param;  // the defaults: 3-unit thread, 2 to 20 pixels wide
    double x0 = design.stitches.front().xval();
    double y0 = design.stitches.front().yval();
    double x1 = x0;
    double y1 = y0;
    for (const VStitch& stitch : design.stitches) {
        x0 = std::min<double>(x0, stitch.xval());
        y0 = std::min<double>(y0, stitch.yval());
        x1 = std::max<double>(x1, stitch.xval());
        y1 = std::max<double>(y1, stitch.yval());
    }
    x0 -= param.threadWidth;
    y0 -= param.threadWidth;
    x1 += param.threadWidth;
    y1 += param.threadWidth;
    const int height = std::max(1, static_cast<int>(width * (y1 - y0) / (x1 - x0) + 0.5));

    DrawBuffer picture(width, height);
    picture.fill(_DRAWRGBAQUAD{255, 255, 255, 255});
    param.buffer = &picture;
    param.xMin = x0;
    param.yMin = y0;
    param.xMax = x1;
    param.yMax = y1;
    std::unique_ptr<Draw3D, RendererDeleter> renderer(Draw3D::Build(&param));
    if (!renderer) {
        std::fprintf(stderr, "render_design_cpp: not enough memory\n");
        return 1;
    }
    // The file's own threads, or a default set, repeated over every colour index used.
    ThreadPalette palette = paletteFor(design.stitches, design.threads);
    std::vector<VStitch*> stitches;
    for (VStitch& stitch : design.stitches) {
        stitches.push_back(&stitch);
    }
    renderer->drawStitches(stitches.data(), static_cast<int>(stitches.size()), &palette, 0);

    const std::vector<unsigned char> png = encodePng(picture, std::nullopt);
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "render_design_cpp: cannot write %s\n", output);
        return 1;
    }
    std::printf("%s: %dx%d\n", output, width, height);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: render_design_cpp IN OUT.png [WIDTH]\n");
        return 2;
    }
    const int width = argc > 3 ? std::atoi(argv[3]) : 512;
    if (width < 1 || width > 16384) {
        std::fprintf(stderr, "render_design_cpp: WIDTH must be 1 to 16384\n");
        return 2;
    }
    try {
        return render(argv[1], argv[2], width);
    } catch (const DesignError& error) {
        std::fprintf(stderr, "render_design_cpp: %s: %s\n", argv[1], error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "render_design_cpp: %s\n", error.what());
    }
    return 1;
}
