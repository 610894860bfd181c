"""The installed package in a Python without numpy or pytest: python installed_check.py COMMAND.

Each example design read, painted and saved as a PNG by the package must give
the command's pixels; the picture is a Pixels, numpy being absent.
"""

import pathlib
import subprocess
import sys
import tempfile

import draw3d
from pngread import read_png

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples" / "designs"


def main(command):
    designs = sorted(EXAMPLES.glob("*.txt"))
    assert designs, f"no example designs in {EXAMPLES}"
    with tempfile.TemporaryDirectory() as folder:
        for design in designs:
            theirs = pathlib.Path(folder, "command.png")
            ours = pathlib.Path(folder, "package.png")
            subprocess.run([command, "render", str(design), "--size", "160x120", "-o", str(theirs)], check=True)
            picture = draw3d.render(draw3d.read(design), width=160, height=120)
            assert isinstance(picture, draw3d.Pixels), type(picture)
            draw3d.save_png(picture, ours)
            assert read_png(ours) == read_png(theirs), f"{design.name}: the package's picture is not the command's"
    print(f"draw3d {draw3d.__version__} from {pathlib.Path(draw3d.__file__).parent}: {len(designs)} designs as the command draws them")


if __name__ == "__main__":
    sys.modules.setdefault("numpy", None)
    main(sys.argv[1])
