"""The design as it is sewn: frames through Python against renders up to a stitch and the command's pictures, and
the command's animations read back by a second reader."""

import re
import shutil
import subprocess

import numpy
import pytest

import draw3d
from conftest import EXAMPLES
from test_render import assert_same_pixels


def test_until_is_the_commands(command_pixels):
    with draw3d.demo() as design:
        for words, options in (("--until 250", dict(until_stitch=250)), ("--until-block 2", dict(until_block=2)),
                               ("--until 0", dict(until_stitch=0))):
            picture = draw3d.render(design, 200, 150, **options)
            assert_same_pixels(picture, command_pixels("demo", "--size", "200x150", *words.split()))


@pytest.mark.parametrize("options", [dict(), dict(look="realistic"), dict(background="none", mask_mode=True)],
                         ids=["exact", "realistic", "mask"])
def test_each_frame_is_a_render_up_to_it(options):
    with draw3d.demo() as design:
        stitches = design.info()["records"]
        pictures = list(draw3d.frames(design, 7, 180, 140, **options))
        assert len(pictures) == 7
        for i, picture in enumerate(pictures, 1):
            expected = draw3d.render(design, 180, 140, until_stitch=stitches * i // 7, **options)
            assert numpy.array_equal(picture, expected), f"frame {i}"
        assert numpy.array_equal(pictures[-1], draw3d.render(design, 180, 140, **options))


def test_frames_with_the_default_size_and_random_variation():
    with draw3d.demo() as design:
        last = list(draw3d.frames(design, 3, random_variation=True, seed=5))[-1]
        assert numpy.array_equal(last, draw3d.render(design, random_variation=True, seed=5))
        assert numpy.array_equal(next(draw3d.frames(design, 1, width=150)), draw3d.render(design, width=150))


def test_bad_frames_and_ranges():
    with draw3d.demo() as design:
        with pytest.raises(ValueError):
            next(draw3d.frames(design, 0))
        with pytest.raises(TypeError):
            next(draw3d.frames(design, 3, until_stitch=4))
        with pytest.raises(draw3d.Draw3dError):
            draw3d.render(design, 100, 100, until_stitch=design.info()["records"] + 1)
        with pytest.raises(draw3d.Draw3dError):
            draw3d.render(design, 100, 100, until_stitch=3, until_block=1)


@pytest.mark.parametrize("extension", ["png", "webp"])
def test_the_commands_animation_reads_back(extension, command, command_pixels, tmp_path):
    image = pytest.importorskip("PIL.Image")
    design = EXAMPLES[0]
    animation = tmp_path / f"sewn.{extension}"
    status, _, err = command("animate", design, "-o", animation, "--frames", 12, "--size", "160x120",
                             "--pause-at-colour", "0.5", "--needle")
    assert status == 0, err
    with image.open(animation) as read:
        assert read.size == (160, 120)
        if extension == "png":
            assert read.n_frames == 12
        else:
            # libwebp's encoder folds a frame that shows nothing new into the one before, keeping its time.
            assert 1 < read.n_frames <= 12
        durations = []
        for frame in range(read.n_frames):
            read.seek(frame)
            durations.append(read.info.get("duration"))
        last = numpy.asarray(read.convert("RGBA"))
    if extension == "webp":
        # This Pillow gives no WebP frame times: libwebp's own webpmux lists them.
        webpmux = shutil.which("webpmux")
        if webpmux is None:
            pytest.skip("no webpmux (Debian's webp package) to read the frame times")
        listing = subprocess.run([webpmux, "-info", str(animation)], capture_output=True, text=True, check=True)
        rows = [line.split() for line in listing.stdout.splitlines() if re.match(r"\s*\d+:", line)]
        assert len(rows) == len(durations)
        durations = [int(row[6]) for row in rows]
    # 12 frames of 40 ms, a pause of 500 ms at each of the design's colour changes, the whole design held 2 s.
    with draw3d.read(design) as read_design:
        changes = read_design.info()["colour_changes"]
    assert sum(durations) == pytest.approx(12 * 40 + 500 * changes + 2000, abs=12)
    if extension == "png":
        assert_same_pixels(last, command_pixels(design, "--size", "160x120"))


def test_the_commands_range_errors(command, tmp_path):
    design = EXAMPLES[0]
    status, _, err = command("render", design, "-o", tmp_path / "a.png", "--until", 10 ** 8)
    assert status == 1
    assert "is past the design's end" in err
    status, _, err = command("animate", design, "-o", tmp_path / "a.webp", "--frames", 0)
    assert status == 2
