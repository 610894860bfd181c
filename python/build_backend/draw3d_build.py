"""The draw3d package's build backend: the wheel made with the standard library alone.

pip calls it (pyproject.toml names it) to build the package from the
repository: the C library draw3d_c is built with CMake, with only what it needs
(no tests, no command) and static internals, so that the one shared library the
package carries depends on nothing but the system's libraries; the wheel is
the package's modules beside it. Nothing beyond the standard library is
needed, so any Python 3.9+ with the pip it comes with builds it offline, with
or without setuptools and wheel.

The CMake build keeps to the repository's build/python-lib, out of the
sources; DRAW3D_PYTHON_BUILD_DIR names another folder, CMAKE another program,
CMAKE_BUILD_PARALLEL_LEVEL the number of jobs, and DRAW3D_SOURCE_DIR the
repository when pip builds from a copy of this folder (pip before 21.3 does).
"""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import zipfile

_HERE = os.path.dirname(os.path.abspath(__file__))
_PACKAGE_ROOT = os.path.dirname(_HERE)
_NAME = "draw3d"
_SUMMARY = "Paints machine-embroidery designs as shaded thread (the draw3d library's C interface)"
# What the optional parts need: the catalogue on Dask, its Parquet tables.
_EXTRAS = {"catalogue": ["dask", "distributed"], "parquet": ["pyarrow"]}
_LIBRARY = {"win32": "draw3d_c.dll", "darwin": "libdraw3d_c.dylib"}.get(sys.platform, "libdraw3d_c.so")


def _repository():
    found = os.environ.get("DRAW3D_SOURCE_DIR") or os.path.dirname(_PACKAGE_ROOT)
    if not os.path.isfile(os.path.join(found, "capi", "CMakeLists.txt")):
        raise RuntimeError(
            f"the draw3d package is built from the repository around its python folder, and {found} is not it "
            "(an older pip builds from a copy of the folder: set DRAW3D_SOURCE_DIR to the repository)")
    return found


def _version(repository):
    """The library's version, from its CMake project, the one place it is written."""
    with open(os.path.join(repository, "CMakeLists.txt"), encoding="utf-8") as file:
        found = re.search(r"project\(\s*draw3d\s+VERSION\s+([0-9.]+)", file.read())
    if not found:
        raise RuntimeError("no project(draw3d VERSION ...) in the repository's CMakeLists.txt")
    return found.group(1)


def _tag():
    """py3-none-<platform>: the modules run on any Python 3, the library on this platform only."""
    return "py3-none-" + re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())


def _dist_info(version):
    return f"{_NAME}-{version}.dist-info"


def _metadata_files(version):
    metadata = (f"Metadata-Version: 2.1\nName: {_NAME}\nVersion: {version}\nSummary: {_SUMMARY}\n"
                "License: MIT\nRequires-Python: >=3.9\n")
    for extra, requirements in _EXTRAS.items():
        metadata += f"Provides-Extra: {extra}\n"
        metadata += "".join(f'Requires-Dist: {requirement}; extra == "{extra}"\n' for requirement in requirements)
    wheel = f"Wheel-Version: 1.0\nGenerator: {_NAME}_build\nRoot-Is-Purelib: false\nTag: {_tag()}\n"
    return {"METADATA": metadata, "WHEEL": wheel}


def _build_library(repository):
    build_dir = os.environ.get("DRAW3D_PYTHON_BUILD_DIR") or os.path.join(repository, "build", "python-lib")
    cmake = os.environ.get("CMAKE", "cmake")
    configure = [cmake, "-S", repository, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                 "-DBUILD_SHARED_LIBS=OFF", "-DDRAW3D_BUILD_TESTS=OFF", "-DDRAW3D_BUILD_COMMAND=OFF",
                 "-DDRAW3D_BUILD_BENCH=OFF", "-DDRAW3D_BUILD_FUZZ=OFF"]
    if sys.platform.startswith("linux"):
        # The debugging symbols stay behind.
        configure.append("-DCMAKE_SHARED_LINKER_FLAGS=-s")
    if shutil.which("ninja") and not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        configure += ["-G", "Ninja"]
    # pip shows a backend's output only when asked to or when it fails: all of it goes to stderr.
    subprocess.check_call(configure, stdout=sys.stderr)
    # No --parallel: cmake takes the number of jobs from CMAKE_BUILD_PARALLEL_LEVEL, the tool's own default without it.
    subprocess.check_call([cmake, "--build", build_dir, "--target", "draw3d_c"], stdout=sys.stderr)
    for folder in ("capi", os.path.join("capi", "RelWithDebInfo")):
        built = os.path.join(build_dir, folder, _LIBRARY)
        if os.path.exists(built):
            return os.path.realpath(built)
    raise RuntimeError(f"the build made no {_LIBRARY} under {build_dir}")


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return f"{name},sha256={digest},{len(data)}\n"


def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    version = _version(_repository())
    folder = os.path.join(metadata_directory, _dist_info(version))
    os.makedirs(folder, exist_ok=True)
    for name, text in _metadata_files(version).items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
            file.write(text)
    return _dist_info(version)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    repository = _repository()
    version = _version(repository)
    library = _build_library(repository)
    members = []
    package = os.path.join(_PACKAGE_ROOT, _NAME)
    for folder, subfolders, names in os.walk(package):
        subfolders[:] = sorted(d for d in subfolders if d != "__pycache__")
        for name in sorted(names):
            if name.endswith(".py") or name.endswith(".pyi") or name == "py.typed":
                path = os.path.join(folder, name)
                with open(path, "rb") as file:
                    inside = os.path.relpath(path, _PACKAGE_ROOT).replace(os.sep, "/")
                    members.append((inside, file.read(), 0o644))
    with open(library, "rb") as file:
        # The file itself, not a link: ctypes loads it by this name from the package's folder.
        members.append((f"{_NAME}/{_LIBRARY}", file.read(), 0o755))
    dist_info = _dist_info(version)
    for name, text in _metadata_files(version).items():
        members.append((f"{dist_info}/{name}", text.encode("utf-8"), 0o644))
    record = "".join(_record_line(name, data) for name, data, _ in members) + f"{dist_info}/RECORD,,\n"
    members.append((f"{dist_info}/RECORD", record.encode("utf-8"), 0o644))

    wheel_name = f"{_NAME}-{version}-{_tag()}.whl"
    os.makedirs(wheel_directory, exist_ok=True)
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data, mode in members:
            # A fixed time, so that the same sources give the same wheel.
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(entry, data)
    return wheel_name
