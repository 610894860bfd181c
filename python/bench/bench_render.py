"""Times a picture drawn through the Python package against the same drawing through the C interface.

    python bench_render.py [DESIGN] [--size N] [--repeats R] [--timing PROGRAM]

DESIGN defaults to the 176,710-stitch VP3 sample of DRAW3D_SAMPLES. Three
figures, each the fastest and the median of R runs taken in turn:

  c call     draw3d_render of the package's own library, called directly
             (through ctypes) into a buffer made once: the C interface's cost
  python     draw3d.render(design, N, N): options, a new numpy array, the call
  c program  read and render by bench's draw3d_render_timing, a C++ program on
             the build tree's library, when --timing names it (or it is found);
             compared with draw3d.read + draw3d.render

The ratio python / c call is what the package adds; it should stay below 1.1.
"""

import argparse
import ctypes
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

import draw3d
from draw3d import _library

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = "vp3_pembroider_tsp-cmyk-v1.vp3"


def figures(times):
    return min(times), statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("design", nargs="?")
    parser.add_argument("--size", type=int, default=1024)
    parser.add_argument("--repeats", type=int, default=15)
    parser.add_argument("--timing", default=str(REPOSITORY / "build" / "default" / "bench" / "draw3d_render_timing"))
    arguments = parser.parse_args()
    path = arguments.design
    if path is None:
        samples = os.environ.get("DRAW3D_SAMPLES")
        if not samples:
            sys.exit("bench_render.py: give a design, or set DRAW3D_SAMPLES to the sample designs' folder")
        path = os.path.join(samples, SAMPLE)
    size = arguments.size
    data = pathlib.Path(path).read_bytes()
    name = os.path.basename(path)
    design = draw3d.read(data, name=name)

    options = _library.default_options()
    buffer = (ctypes.c_ubyte * (size * size * 4))()

    def c_call():
        code = _library.lib.draw3d_render(design._handle, ctypes.byref(options), size, size, buffer, size * 4)
        if code:
            raise draw3d.Draw3dError(_library.error_text(code), code)

    def python_render():
        draw3d.render(design, size, size)

    def python_read_render():
        draw3d.render(draw3d.read(data, name=name), size, size)

    runs = {"c call": [], "python": [], "python read+render": []}
    work = {"c call": c_call, "python": python_render, "python read+render": python_read_render}
    for function in work.values():
        function()  # warms the caches
    for _ in range(arguments.repeats):
        for label, function in work.items():
            start = time.perf_counter()
            function()
            runs[label].append((time.perf_counter() - start) * 1000.0)
    if bytes(buffer) != draw3d.render(design, size, size).tobytes():
        sys.exit("bench_render.py: the two ways gave different pixels")

    info = design.info
    print(f"{name}: {info['stitches']} stitches, {size} x {size} pixels, {arguments.repeats} runs each")
    for label, times in runs.items():
        fastest, median = figures(times)
        print(f"  {label:22} fastest {fastest:8.1f} ms   median {median:8.1f} ms")
    program = pathlib.Path(arguments.timing)
    if program.is_file():
        done = subprocess.run([str(program), path, str(size), str(size), str(arguments.repeats)],
                              capture_output=True, text=True, check=True)
        timing = json.loads(done.stdout)
        print(f"  {'c program read+render':22} fastest {timing['fastest']:8.1f} ms   median {timing['median']:8.1f} ms")
        ratio = statistics.median(runs["python read+render"]) / timing["median"]
        print(f"  python read+render / c program: {ratio:.3f} (medians)")
    ratio = statistics.median(runs["python"]) / statistics.median(runs["c call"])
    fastest_ratio = min(runs["python"]) / min(runs["c call"])
    print(f"  python / c call: {ratio:.3f} (medians), {fastest_ratio:.3f} (fastest); at most 1.1 is wanted")


if __name__ == "__main__":
    main()
