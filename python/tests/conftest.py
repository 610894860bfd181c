"""What the tests share: the repository, the draw3d command and its pictures, the sample designs."""

import os
import pathlib
import signal
import subprocess

import pytest

from pngread import read_png

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]

# A shell that starts the tests in the background without job control leaves
# Ctrl-C ignored, and the programs they start inherit that; the Ctrl-C tests
# need it delivered (a handled signal is reset to its default across exec).
if signal.getsignal(signal.SIGINT) is signal.SIG_IGN:
    signal.signal(signal.SIGINT, signal.default_int_handler)
EXAMPLES = sorted((REPOSITORY / "examples" / "designs").glob("*.txt"))


def text_facts(design):
    """What draw3d info's text tells of a design, from Design.info(): format, records, colour changes, threads, extent."""
    facts = design.info()
    return {
        "format": facts["format"],
        "stitches": facts["records"],
        "colour_changes": facts["colour_changes"],
        "threads": [(t["colour"], t["name"], t["code"]) for t in facts["threads"] if t["source"] != "defaults"],
        "extent": tuple(facts["extent"]),
    }


def _command_path():
    given = os.environ.get("DRAW3D_COMMAND")
    if given:
        return pathlib.Path(given)
    for preset in ("default", "asan", "coverage"):
        candidate = REPOSITORY / "build" / preset / "cli" / "draw3d"
        if candidate.is_file():
            return candidate
    return None


@pytest.fixture(scope="session")
def command():
    """Runs the draw3d command: command(*arguments) gives (status, stdout, stderr)."""
    path = _command_path()
    if path is None or not path.is_file():
        pytest.skip("no draw3d command: build the default preset or set DRAW3D_COMMAND")

    def run(*arguments):
        done = subprocess.run([str(path), *map(str, arguments)], capture_output=True, text=True)
        return done.returncode, done.stdout, done.stderr

    return run


@pytest.fixture
def command_pixels(command, tmp_path):
    """The RGBA bytes the command writes: command_pixels(design_or_"demo", *options) gives (width, height, bytes)."""

    def pixels(design, *options):
        picture = tmp_path / "command.png"
        arguments = ["demo"] if design == "demo" else ["render", design]
        status, _, err = command(*arguments, "-o", picture, *options)
        assert status == 0, err
        return read_png(picture)

    return pixels


def samples_folder():
    folder = os.environ.get("DRAW3D_SAMPLES")
    return pathlib.Path(folder) if folder and os.path.isdir(folder) else None


def sample(name):
    """A design of DRAW3D_SAMPLES by name; the test is skipped without it."""
    folder = samples_folder()
    if folder is None or not (folder / name).is_file():
        pytest.skip(f"{name}: DRAW3D_SAMPLES names no folder with it")
    return folder / name
