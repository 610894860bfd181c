"""Designs written for machines: read back by draw3d and, over the sample designs, by pyembroidery."""

import math
import os
import pathlib
import sys

import pytest

import draw3d
from conftest import REPOSITORY

FORMATS = ("dst", "exp", "jef", "pes")
# The formats that carry colours, and those that centre the design on the hoop.
COLOURED = ("dst", "jef", "pes")
CENTRED = ("jef", "pes")


def _sample_files():
    files = []
    for variable in ("DRAW3D_SAMPLES", "DRAW3D_MORE_SAMPLES"):
        folder = os.environ.get(variable)
        manifest = pathlib.Path(folder or "") / "MANIFEST.tsv"
        if folder and manifest.is_file():
            lines = manifest.read_text(encoding="utf-8").splitlines()[1:]
            files += [pathlib.Path(folder) / line.split("\t")[0] for line in lines if line.strip()]
    return files


def _pyembroidery():
    """pyembroidery, an independent reader, from DRAW3D_PYEMBROIDERY or the shared folder beside the repository."""
    folder = os.environ.get("DRAW3D_PYEMBROIDERY") or str(REPOSITORY.parent / "shared" / "pyembroidery")
    if not os.path.isdir(os.path.join(folder, "pyembroidery")):
        pytest.skip("no pyembroidery: set DRAW3D_PYEMBROIDERY to the folder that holds it")
    if folder not in sys.path:
        sys.path.insert(0, folder)
    import pyembroidery

    return pyembroidery


def _tenths(value, units):
    """A coordinate in 0.1 mm, rounded half away from zero as the writers round."""
    scaled = abs(value) * 10 / units
    return int(math.copysign(math.floor(scaled + 0.5), value))


def _needles(command, path):
    """draw3d's reading of a file: the sewn stitch points in 0.1 mm, each with its thread's colour."""
    status, text, err = command("convert", path, "-")
    assert status == 0, err
    threads, needles, colour, units = [], [], 0, 10
    for line in text.splitlines():
        words = line.split()
        if words and words[0].startswith("units="):
            units = float(words[0][6:]) or 10
            continue
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "thread":
            threads.append(words[1])
            continue
        kinds = [w for w in words[2:] if "=" not in w]
        keys = dict(w.split("=", 1) for w in words[2:] if "=" in w)
        if "color" in kinds:
            colour = int(keys.get("display", keys.get("color", 0)))
        if not kinds or "normal" in kinds or "stop" in kinds:
            x, y = (int(words[0]), int(words[1])) if units == 10 else (_tenths(int(words[0]), units),
                                                                       _tenths(int(words[1]), units))
            needles.append((x, y, threads[colour] if threads else None))
    return needles


def _pyembroidery_needles(pyembroidery, path):
    pattern = pyembroidery.read(str(path))
    assert pattern is not None, f"pyembroidery cannot read {path}"
    threads = [thread.hex_color() for thread in pattern.threadlist]
    needles, block = [], 0
    for x, y, command in pattern.stitches:
        command &= pyembroidery.COMMAND_MASK
        if command == pyembroidery.COLOR_CHANGE:
            block += 1
        elif command == pyembroidery.STITCH:
            thread = threads[block] if block < len(threads) else None
            needles.append((round(x), round(y), thread))
    return needles


def _moved(needles, reference):
    """The needles moved so that their first is the reference's first (JEF and PES centre the design)."""
    if not needles or not reference:
        return needles
    dx, dy = reference[0][0] - needles[0][0], reference[0][1] - needles[0][1]
    return [(x + dx, y + dy, colour) for x, y, colour in needles]


@pytest.mark.parametrize("extension", FORMATS)
def test_the_demo_reads_back_with_its_colour_blocks(tmp_path, extension):
    design = draw3d.demo()
    path = tmp_path / f"flower.{extension}"
    warnings = design.save(path)
    # The demo's sequin run goes into DST's sequin mode; the others sew a stitch for each sequin.
    assert warnings == ([] if extension == "dst" else
                        [f"{extension.upper()} holds no sequins: each sequin is written as a stitch where it drops"])
    back = draw3d.read(path).info()
    assert back["format"] == extension.upper()
    assert back["colour_changes"] == design.info()["colour_changes"]
    own_threads = [thread for thread in back["threads"] if thread["source"] != "defaults"]
    assert len(own_threads) == (back["colour_changes"] + 1 if extension in COLOURED else 0)


def test_a_path_of_no_format_written_or_a_missing_folder_is_an_error(tmp_path):
    design = draw3d.demo()
    with pytest.raises(draw3d.Draw3dError, match=r"not a file that designs are written in \(\.txt, \.dst"):
        design.save(tmp_path / "flower.png")
    with pytest.raises(draw3d.Draw3dError, match="No such file or directory") as caught:
        design.save(tmp_path / "missing" / "flower.dst")
    assert caught.value.code == 8


@pytest.mark.parametrize("sample", _sample_files(), ids=lambda path: path.name)
def test_each_sample_written_reads_back_alike_in_draw3d_and_pyembroidery(tmp_path, command, sample):
    """Every sample draw3d reads, written in each format: the same stitches and colours both ways."""
    pyembroidery = _pyembroidery()
    try:
        design = draw3d.read(sample)
    except draw3d.Draw3dError:
        pytest.skip(f"{sample.name}: not a design draw3d reads")
    original = _needles(command, sample)
    for extension in FORMATS:
        written = tmp_path / f"{sample.stem}.{extension}"
        try:
            design.save(written)
        except draw3d.Draw3dError as error:
            # Only a design larger than PES reaches, or with more blocks than it counts.
            assert extension == "pes", error
            continue
        ours = _needles(command, written)
        theirs = _pyembroidery_needles(pyembroidery, written)
        assert len(ours) >= len(original), f"{written.name}: stitches lost"
        assert [(x, y) for x, y, _ in ours] == [(x, y) for x, y, _ in theirs], f"{written.name}: readers differ"
        if extension in COLOURED:
            assert [c for _, _, c in ours] == [c for _, _, c in theirs], f"{written.name}: colours differ"
        if extension == "dst" and len(ours) == len(original):
            assert [(x, y) for x, y, _ in ours] == [(x, y) for x, y, _ in original]
        if extension in CENTRED and len(ours) == len(original):
            assert [(x, y) for x, y, _ in _moved(ours, original)] == [(x, y) for x, y, _ in original]
