"""The installed package: the library it loads, its version, its documentation."""

import os
import pathlib
import re
import subprocess
import sys

import pytest

import draw3d
from conftest import REPOSITORY


def test_the_library_loaded_is_the_packages_own(tmp_path):
    if os.environ.get("DRAW3D_C_LIBRARY"):
        pytest.skip("DRAW3D_C_LIBRARY names the library instead of the package's own")
    # A fresh process, away from the repository, with no search path for libraries.
    environment = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    script = ("import draw3d, draw3d._library as library\n"
              "maps = open('/proc/self/maps').read()\n"
              "print(library.path, draw3d.__file__, 'libdraw3d_c' in maps and library.path in maps)\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, cwd=tmp_path,
                          env=environment)
    assert done.returncode == 0, done.stderr
    library, package, mapped = done.stdout.split()
    assert pathlib.Path(library).parent == pathlib.Path(package).parent
    assert mapped == "True"


def test_the_version_is_the_librarys():
    cmake = (REPOSITORY / "CMakeLists.txt").read_text()
    assert draw3d.__version__ == re.search(r"project\(draw3d VERSION ([0-9.]+)", cmake).group(1)


def test_every_public_name_is_documented():
    assert draw3d.__doc__
    for name in draw3d.__all__:
        if name != "__version__":
            assert getattr(draw3d, name).__doc__, name
    for name in ("info", "warnings", "close"):
        assert getattr(draw3d.Design, name).__doc__, name


def test_the_namespace_is_the_public_names():
    import draw3d

    assert set(dir(draw3d)) == set(draw3d.__all__)
    for name in draw3d.__all__:
        assert hasattr(draw3d, name)


def test_pictures_for_pillow_and_notebooks():
    import draw3d

    design = draw3d.demo()
    png = design._repr_png_()
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    picture = draw3d.render(design, width=400)
    assert int.from_bytes(png[16:20], "big") == 400 and int.from_bytes(png[20:24], "big") == picture.shape[0]
    pytest.importorskip("PIL")
    image = design.to_pil(120, 90)
    assert image.mode == "RGBA" and image.size == (120, 90)
    assert image.tobytes() == bytes(draw3d.render(design, 120, 90))


def test_info_by_attribute():
    import draw3d

    info = draw3d.demo().info()
    assert info.stitches == info["stitches"] > 0 and info.extent == info["extent"]
    assert info.blocks[0].stitches == info["blocks"][0]["stitches"]
    assert "colour_changes" in dir(info)
    with pytest.raises(AttributeError, match="no 'size'"):
        info.size
