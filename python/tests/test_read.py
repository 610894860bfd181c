"""Reading designs: what they tell against draw3d info, the command's messages for bad files, colours beside them."""

import copy
import os
import pathlib
import pickle
import re
import shutil

import pytest

import draw3d
from conftest import EXAMPLES, REPOSITORY, sample, text_facts
from test_render import assert_same_pixels

THREAD_FILE = REPOSITORY / "tests" / "data" / "capi" / "threads.col"
COLOURLESS = REPOSITORY / "tests" / "data" / "capi" / "sequins.txt"


def command_info(command, path):
    """draw3d info's stitches, colour changes, threads and extent, in the shape of text_facts."""
    status, out, err = command("info", path)
    assert status == 0, err
    first = re.match(r".*: (\S+), (\d+) stitches$", out.splitlines()[0])
    threads = []
    for line in re.findall(r"^  thread \d+: (.*)$", out, re.M):
        colour, rest = line[:7], line[7:]
        name, _, code = rest.removeprefix(" ").partition(", code ")
        if rest.startswith(", code "):
            name, code = "", rest.removeprefix(", code ")
        threads.append((colour, name, code))
    extent = re.search(r"extent: x (-?\d+)\.\.(-?\d+), y (-?\d+)\.\.(-?\d+)", out)
    x0, x1, y0, y1 = map(int, extent.groups())
    return {
        "format": first.group(1),
        "stitches": int(first.group(2)),
        "colour_changes": int(re.search(r"colour changes: (\d+)", out).group(1)),
        "threads": threads,
        "extent": (x0, y0, x1, y1),
    }


@pytest.mark.parametrize("name", ["dst_em_star.dst", "pes_frno7_complex-v6.pes", "csv_em_test01.csv",
                                  "vp3_pembroider_tsp-cmyk-v1.vp3"])
def test_sample_info_is_the_commands(name, command):
    path = sample(name)
    assert text_facts(draw3d.read(path)) == command_info(command, path)


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.name)
def test_example_info_is_the_commands(path, command):
    from_path = draw3d.read(path)
    assert text_facts(from_path) == command_info(command, path)
    assert from_path.warnings == []
    assert draw3d.read(path.read_bytes(), name=path.name).info() == {**from_path.info(), "file": path.name}


def test_demo_info():
    info = text_facts(draw3d.demo())
    assert info["format"] == ""
    assert info["stitches"] > 1000 and info["colour_changes"] == len(info["threads"]) - 1
    assert all(re.fullmatch(r"#[0-9a-f]{6}", colour) and name for colour, name, _ in info["threads"])
    x0, y0, x1, y1 = info["extent"]
    assert x0 < x1 and y0 < y1


# Files the command refuses, by name and content.
BAD_FILES = {
    "empty.dst": b"",
    "short.dst": b"LA:star\r",
    "unknown.zzz": b"\x01\x02\x03",
    "words.txt": b"a line that is no stitch\n",
    "nothing.pes": b"#PES0001" + b"\0" * 8,
}


@pytest.mark.parametrize("name", sorted(BAD_FILES))
def test_bad_files_give_the_commands_message(name, command, tmp_path):
    path = tmp_path / name
    path.write_bytes(BAD_FILES[name])
    status, _, err = command("info", path)
    assert status != 0
    message = err.strip().removeprefix("draw3d: ")
    with pytest.raises(draw3d.Draw3dError) as raised:
        draw3d.read(path)
    assert str(raised.value) == message
    assert raised.value.code == 5
    with pytest.raises(draw3d.Draw3dError) as from_bytes:
        draw3d.read(BAD_FILES[name], name=str(path))
    assert str(from_bytes.value) == message


def test_files_that_cannot_be_read(command, tmp_path):
    large = tmp_path / "large.dst"
    with open(large, "wb") as file:
        file.truncate((256 << 20) + 1)
    for path in (tmp_path / "missing.dst", tmp_path, "/dev/zero", large):
        _, _, err = command("info", path)
        with pytest.raises(draw3d.Draw3dError) as raised:
            draw3d.read(path)
        assert str(raised.value) == err.strip().removeprefix("draw3d: ")


def test_misuse_gets_a_clear_error(tmp_path):
    # A Design made around any number would hand the library a wild pointer.
    for handle in (12345, 0, None):
        with pytest.raises(TypeError, match="use draw3d.read"):
            draw3d.Design(handle)
    design = draw3d.demo()
    for copying in (copy.copy, copy.deepcopy, pickle.dumps):
        with pytest.raises(TypeError, match="cannot be copied"):
            copying(design)
    # A NUL would cut the name short where the library takes it.
    with pytest.raises(ValueError, match="NUL"):
        draw3d.read(b"0 0\n10 10\n", name="a.txt\0.dst")
    with pytest.raises(ValueError, match="null byte"):
        draw3d.read(COLOURLESS, colours="threads.col\0x")
    with pytest.raises(ValueError, match="NUL"):
        draw3d.save_png(draw3d.render(design, 4, 4), str(tmp_path / "a.png\0b.png"))
    assert list(tmp_path.iterdir()) == []
    # Bytes without a name: the message names no empty file.
    with pytest.raises(draw3d.Draw3dError, match="^unknown format: its content does not say"):
        draw3d.read(b"")


def test_a_file_cut_short_keeps_its_stitches_and_warns(command, tmp_path):
    path = tmp_path / "half.txt"
    path.write_text("0 0\n10 10\n20 x\n")
    _, _, err = command("info", path)
    design = draw3d.read(path)
    assert design.info()["stitches"] == 2
    assert [f"{path}: warning: {w}" for w in design.warnings] == err.strip().removeprefix("draw3d: ").splitlines()


def test_colours_from_beside_the_design(command, command_pixels, tmp_path):
    path = tmp_path / "zigzag.txt"
    shutil.copyfile(COLOURLESS, path)
    assert text_facts(draw3d.read(path))["threads"] == []
    shutil.copyfile(THREAD_FILE, tmp_path / "zigzag.COL")
    design = draw3d.read(path)
    assert text_facts(design) == command_info(command, path)
    assert [(t["colour"], t["source"]) for t in design.info()["threads"]] == [
        ("#c8102e", "side-file"), ("#1946aa", "side-file"), ("#008c3c", "side-file")]
    assert design.info()["colours_from"] == str(tmp_path / "zigzag.COL")
    assert_same_pixels(draw3d.render(design, width=240, height=120), command_pixels(path, "--size", "240x120"))
    # Bytes have no place beside which to look.
    assert text_facts(draw3d.read(path.read_bytes(), name=str(path)))["threads"] == []


def test_colours_given_and_colours_that_cannot_be_read(tmp_path):
    path = tmp_path / "zigzag.txt"
    shutil.copyfile(COLOURLESS, path)
    (tmp_path / "zigzag.edr").write_bytes(b"\x01")
    design = draw3d.read(path)
    assert text_facts(design)["threads"] == []
    assert len(design.warnings) == 1 and "zigzag.edr: its colours are not used" in design.warnings[0]
    coloured = draw3d.read(path, colours=THREAD_FILE)
    assert len(coloured.info()["threads"]) == 3 and coloured.warnings == []
    with pytest.raises(draw3d.Draw3dError, match="threads.col"):
        draw3d.read(path, colours=tmp_path / "threads.col")


def test_file_system_errors_are_python_s_own_with_the_command_s_message(command, tmp_path):
    import errno

    missing = tmp_path / "missing.dst"
    with pytest.raises(FileNotFoundError) as raised:
        draw3d.read(missing)
    assert raised.value.errno == errno.ENOENT and raised.value.filename == str(missing)
    assert isinstance(raised.value, draw3d.Draw3dError)
    assert str(raised.value) == command("info", missing)[2].strip().removeprefix("draw3d: ")
    with pytest.raises(IsADirectoryError):
        draw3d.read(tmp_path)


def test_file_objects_and_path_likes(tmp_path):
    import io

    path = tmp_path / "square.txt"
    path.write_bytes(b"units=10\n0 0\n40 0\n40 40\n0 40\n0 0\n")
    with open(path, "rb") as file:
        from_file = draw3d.read(file)
    from_stream = draw3d.read(io.BytesIO(path.read_bytes()), name="square.txt")
    from_path = draw3d.read(path)
    facts = [design.info() for design in (from_file, from_stream, from_path)]
    assert [(f["stitches"], f["extent"]) for f in facts] == [(facts[2]["stitches"], facts[2]["extent"])] * 3
    assert facts[0]["file"] == str(path) and facts[1]["file"] == "square.txt"
    with pytest.raises(TypeError, match="binary"):
        draw3d.read(io.StringIO("0 0\n"))
    # A stream without a name is bytes without one.
    with pytest.raises(draw3d.Draw3dError, match="^unknown format: its content does not say"):
        draw3d.read(io.BytesIO(b"abc"))


def test_the_colour_file_beside_is_found_whatever_its_case(command, tmp_path):
    design = tmp_path / "geo.txt"
    design.write_bytes(COLOURLESS.read_bytes())
    (tmp_path / "GEO.COL").write_bytes(THREAD_FILE.read_bytes())
    _, out, _ = command("info", design)
    assert f"colours from: {tmp_path / 'GEO.COL'}" in out
    threads = draw3d.read(design).info()["threads"]
    assert threads and threads[0]["colour"] == "#c8102e"


# Designs whose stitches pyembroidery reads as draw3d does, in both sample folders.
# (Not the PES files of version 6, whose thread lists pyembroidery gives the
# blocks otherwise.)
JSON_SAMPLES = ("dst_em_logo.dst", "pes_frno7_complex-v1.pes", "pec_em_logo.pec", "u01_em_star.u01",
                "pes_pyemb_gen.pes", "csv_pyemb_gen.csv")


@pytest.mark.parametrize("name", JSON_SAMPLES)
def test_a_sample_written_to_json_by_pyembroidery_reads_as_the_original(tmp_path, command, name):
    """pyembroidery's JSON of a sample: the same sewn stitches, in the same colours, with the same changes."""
    from test_write import _needles, _pyembroidery

    folders = [os.environ.get(variable) for variable in ("DRAW3D_SAMPLES", "DRAW3D_MORE_SAMPLES")]
    found = [pathlib.Path(folder) / name for folder in folders if folder and (pathlib.Path(folder) / name).is_file()]
    if not found:
        pytest.skip(f"{name}: DRAW3D_SAMPLES and DRAW3D_MORE_SAMPLES name no folder with it")
    original = found[0]
    pyembroidery = _pyembroidery()
    written = tmp_path / (name + ".json")
    pyembroidery.write_json(pyembroidery.read(str(original)), str(written))
    if "JSON" not in command("--help")[1]:
        pytest.skip("this draw3d is built without nlohmann's JSON library")
    assert draw3d.read(written).info()["format"] == "JSON"
    assert _needles(command, written) == _needles(command, original)
    assert command_info(command, written)["colour_changes"] == command_info(command, original)["colour_changes"]
