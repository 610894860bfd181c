// Reads an embroidery design file with the readers of draw3d::io, paints it
// as the draw3d command does through draw3d::renderDesign and writes the
// picture as a PNG file: the C++ way to what render_design.c does through
// the C interface.
//
//     render_design_cpp IN OUT.png [WIDTH]
//
// Without WIDTH the picture has the command's default size; the file is the
// one "draw3d render IN --width WIDTH" writes. The settings' defaults are the
// command's (a thread 5 design units wide, white ground, the design's own
// threads); those of the core library's own _DRAW3DPARAM differ (3 units).
#include <draw3d/api/Render.h>
#include <draw3d/io/Design.h>
#include <draw3d/io/png/PngWriter.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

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
    const draw3d::DesignFormat* format = draw3d::findDesignFormat(bytes, input);
    if (format == nullptr) {
        std::fprintf(stderr, "render_design_cpp: %s: not a design format the readers know\n", input);
        return 1;
    }
    draw3d::Design design = format->read(bytes);  // throws DesignError
    if (design.stitches.empty()) {
        std::fprintf(stderr, "render_design_cpp: %s: no stitches\n", input);
        return 1;
    }
    for (const std::string& warning : design.warnings) {
        std::fprintf(stderr, "render_design_cpp: %s: warning: %s\n", input, warning.c_str());
    }

    draw3d::RenderSettings settings;  // the command's defaults
    if (width > 0) {
        settings.width = width;
    }
    const draw3d::Picture picture = draw3d::renderDesign(design, settings);  // throws RenderError

    const std::vector<unsigned char> png = draw3d::encodePng(picture.pixels, picture.density);
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "render_design_cpp: cannot write %s\n", output);
        return 1;
    }
    std::printf("%s: %dx%d\n", output, picture.pixels.getWidth(), picture.pixels.getHeight());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: render_design_cpp IN OUT.png [WIDTH]\n");
        return 2;
    }
    const int width = argc > 3 ? std::atoi(argv[3]) : 0;
    if (argc > 3 && (width < 1 || width > 16384)) {
        std::fprintf(stderr, "render_design_cpp: WIDTH must be 1 to 16384\n");
        return 2;
    }
    try {
        return render(argv[1], argv[2], width);
    } catch (const draw3d::DesignError& error) {
        std::fprintf(stderr, "render_design_cpp: %s: %s\n", argv[1], error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "render_design_cpp: %s\n", error.what());
    }
    return 1;
}
