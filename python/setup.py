"""Builds the draw3d package: the Python modules and the C library draw3d_c, made with CMake from the repository.

The library is configured with only what it needs (no tests, no command) and
static internals, so that the one shared library the package carries depends
on nothing but the system's libraries. Both builds keep to the repository's
build/ folder (build/python-lib for CMake, build/python-setuptools), out of
the sources; DRAW3D_PYTHON_BUILD_DIR names another folder for CMake's. CMAKE
(default cmake) names the program.
"""

import os
import re
import shutil
import subprocess

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(HERE)


def project_version():
    """The library's version, from its CMake project, the one place it is written."""
    with open(os.path.join(REPOSITORY, "CMakeLists.txt"), encoding="utf-8") as file:
        found = re.search(r"project\(\s*draw3d\s+VERSION\s+([0-9.]+)", file.read())
    if not found:
        raise RuntimeError("no project(draw3d VERSION ...) in the repository's CMakeLists.txt")
    return found.group(1)


class BuildWithLibrary(build_py):
    """build_py that also builds libdraw3d_c.so and puts it into the package."""

    def run(self):
        super().run()
        build_dir = os.environ.get("DRAW3D_PYTHON_BUILD_DIR") or os.path.join(REPOSITORY, "build", "python-lib")
        cmake = os.environ.get("CMAKE", "cmake")
        configure = [cmake, "-S", REPOSITORY, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                     "-DBUILD_SHARED_LIBS=OFF", "-DDRAW3D_BUILD_TESTS=OFF", "-DDRAW3D_BUILD_COMMAND=OFF",
                     "-DDRAW3D_BUILD_BENCH=OFF", "-DDRAW3D_BUILD_FUZZ=OFF",
                     # Only the C names leave the library, and its debugging symbols stay behind.
                     "-DCMAKE_SHARED_LINKER_FLAGS=-s"]
        if shutil.which("ninja") and not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
            configure += ["-G", "Ninja"]
        subprocess.check_call(configure)
        subprocess.check_call([cmake, "--build", build_dir, "--target", "draw3d_c", "--parallel"])
        built = os.path.join(build_dir, "capi", "libdraw3d_c.so")
        target = os.path.join(self.build_lib, "draw3d", "libdraw3d_c.so")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        # The file itself, not the link: ctypes loads it by this name from the package's folder.
        shutil.copyfile(os.path.realpath(built), target)
        os.chmod(target, 0o755)


class BinaryDistribution(Distribution):
    """A package with a platform's library inside."""

    def has_ext_modules(self):
        return True


setup(
    name="draw3d",
    version=project_version(),
    description="Paints machine-embroidery designs as shaded thread (the draw3d library's C interface)",
    license="MIT",
    python_requires=">=3.9",
    packages=["draw3d", "draw3d.catalogue"],
    extras_require={"catalogue": ["dask", "distributed"], "parquet": ["pyarrow"]},
    cmdclass={"build_py": BuildWithLibrary},
    distclass=BinaryDistribution,
    zip_safe=False,
    options={"build": {"build_base": os.path.join(REPOSITORY, "build", "python-setuptools")}},
)
