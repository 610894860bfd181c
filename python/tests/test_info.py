"""Facts as data: draw3d info --json and Design.info() against the schema, against each other and against info's text."""

import json
import re
import shutil

import pytest

import draw3d
from conftest import EXAMPLES, REPOSITORY, sample

jsonschema = pytest.importorskip("jsonschema")

SCHEMA = json.loads((REPOSITORY / "docs" / "design-info.schema.json").read_text())
CAPI_DATA = REPOSITORY / "tests" / "data" / "capi"


def validate(facts):
    jsonschema.validate(facts, SCHEMA, format_checker=jsonschema.FormatChecker())


def json_lines(command, *arguments):
    status, out, err = command("info", "--json", *arguments)
    return status, [json.loads(line) for line in out.splitlines()], err


@pytest.fixture
def designs(tmp_path):
    """A design with colours beside it, one with sequins, one cut short and one that is no design."""
    shutil.copyfile(CAPI_DATA / "sequins.txt", tmp_path / "zigzag.txt")
    shutil.copyfile(CAPI_DATA / "threads.col", tmp_path / "zigzag.col")
    shutil.copyfile(CAPI_DATA / "sequins.txt", tmp_path / "sequins.txt")
    (tmp_path / "half.txt").write_text("0 0\n10 10\n20 x\n")
    (tmp_path / "bad.dst").write_bytes(b"LA:star\r")
    return [tmp_path / name for name in ("zigzag.txt", "sequins.txt", "half.txt", "bad.dst")]


def text_counts(out):
    """What info's text says: records, the count of each kind, colour changes, threads, extent, sequin radii."""
    first = re.match(r".*: (\S+), (\d+) stitches$", out.splitlines()[0])
    kinds = dict((name, int(count)) for name, count in re.findall(r"(\w+) (\d+)", out.splitlines()[1].split(": ")[1]))
    x0, x1, y0, y1 = map(int, re.search(r"extent: x (-?\d+)\.\.(-?\d+), y (-?\d+)\.\.(-?\d+)", out).groups())
    mm = re.search(r"units, ([\d.]+) x ([\d.]+) mm", out)
    return {
        "format": first.group(1),
        "records": int(first.group(2)),
        "kinds": kinds,
        "colour_changes": int(re.search(r"colour changes: (\d+)", out).group(1)),
        "threads": len(re.findall(r"^  thread \d+: ", out, re.M)),
        "extent": [x0, y0, x1, y1],
        "mm": tuple(map(float, mm.groups())) if mm else None,
        "sequin_radii": list(map(int, re.search(r"radii: x (\d+), y (\d+)", out).groups())),
        "colours_from": (re.search(r"colours from: (.*)$", out, re.M) or [None, None])[1],
    }


def json_counts(facts):
    return {
        "format": facts["format"],
        "records": facts["records"],
        "kinds": facts["kinds"],
        "colour_changes": facts["colour_changes"],
        "threads": sum(t["source"] != "defaults" for t in facts["threads"]),
        "extent": facts["extent"],
        "mm": None if facts["width_mm"] is None else (round(facts["width_mm"], 1), round(facts["height_mm"], 1)),
        "sequin_radii": facts["sequin_radii"],
        "colours_from": facts["colours_from"],
    }


def sample_paths():
    names = ["dst_em_star.dst", "pes_frno7_complex-v6.pes", "pec_em_logo.pec", "vp3_pembroider_tsp-cmyk-v1.vp3"]
    return [sample(name) for name in names]


def test_json_lines_follow_the_inputs_and_the_schema(command, designs):
    paths = [*designs, *EXAMPLES]
    status, lines, err = json_lines(command, *paths)
    assert status == 1 and "bad.dst" in err
    assert [line["file"] for line in lines] == [str(path) for path in paths]
    for line in lines:
        validate(line)
    failed = lines[3]
    assert set(failed) == {"file", "error"} and failed["error"] in err
    assert failed["error"].startswith(f"{designs[3]}: read as DST")


def test_json_says_what_the_text_says(command, designs):
    for path in [*designs[:3], *EXAMPLES, *sample_paths()]:
        _, out, _ = command("info", path)
        _, (facts,), _ = json_lines(command, path)
        assert json_counts(facts) == text_counts(out), path


@pytest.mark.parametrize("options", [(), ("--jumps-per-trim", "1", "--jumps-as-sequins")])
def test_design_info_is_the_commands_line(command, designs, options):
    for path in [*designs[:3], *EXAMPLES, *sample_paths()]:
        _, (line,), _ = json_lines(command, *options, path)
        keywords = {"jumps_per_trim": 1, "jumps_as_sequins": True} if options else {}
        assert draw3d.read(path).info(**keywords) == line


def test_where_the_threads_come_from(designs):
    zigzag, sequins, half, _ = designs
    beside = draw3d.read(zigzag).info()
    assert beside["colours_from"] == str(zigzag.with_suffix(".col"))
    assert [(t["colour"], t["source"]) for t in beside["threads"]] == [
        ("#c8102e", "side-file"), ("#1946aa", "side-file"), ("#008c3c", "side-file")]
    plain = draw3d.read(sequins).info()
    assert plain["colours_from"] is None and {t["source"] for t in plain["threads"]} == {"defaults"}
    assert plain["sequins"] == 4 and plain["sequin_radii"][0] > 0
    cut = draw3d.read(half).info()
    assert cut["stitches"] == 2 and len(cut["warnings"]) == 1 and "line 3" in cut["warnings"][0]
    assert {t["source"] for t in draw3d.read(sample("pec_em_logo.pec")).info()["threads"]} == {"chart"}
    assert {t["source"] for t in draw3d.read(sample("vp3_pembroider_tsp-cmyk-v1.vp3")).info()["threads"]} == {"file"}


def test_blocks_in_sewing_order():
    facts = draw3d.read(sample("pes_frno7_complex-v6.pes")).info()
    validate(facts)
    assert len(facts["blocks"]) == facts["colour_changes"] + 1
    assert sum(block["stitches"] for block in facts["blocks"]) == facts["stitches"]
    assert all(0 <= block["thread"] < len(facts["threads"]) for block in facts["blocks"])
    demo = draw3d.demo().info()
    validate(demo)
    assert demo["file"] == "" and demo["format"] == ""


def test_names_that_are_not_utf8_stay_valid_json(command, tmp_path):
    path = tmp_path / "names.txt"
    path.write_bytes(b'thread #102030 name="a\\xff\\x01b \\"q\\""\n0 0\n10 0\n')
    _, (facts,), _ = json_lines(command, path)
    validate(facts)
    assert facts["threads"][0]["name"] == 'a\ufffd\x01b "q"'
    assert draw3d.read(path).info() == facts
