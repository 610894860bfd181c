"""Pictures through Python against the draw3d command's, pixel for pixel, and the options' checks."""

import _thread
import os
import pathlib
import subprocess
import sys
import threading

import numpy
import pytest

import draw3d
from conftest import EXAMPLES, REPOSITORY, sample
from pngread import read_png


def assert_same_pixels(picture, expected):
    width, height, pixels = expected
    assert picture.shape == (height, width, 4)
    ours = picture.tobytes() if isinstance(picture, numpy.ndarray) else bytes(picture)
    if ours != pixels:
        first = next(i for i in range(len(pixels)) if ours[i] != pixels[i])
        pixel = first // 4
        pytest.fail(f"pixel ({pixel % width}, {pixel // width}) channel {first % 4} is {ours[first]}, "
                    f"the command's {pixels[first]}")


# (keyword options, the command's options) for the built-in design.
DEMO_CASES = {
    "size": (dict(width=300, height=200), "--size 300x200"),
    "view_thread": (dict(width=256, height=256, view=(-200, -150, 300, 350), thread_width=6, flat_when_thin=True,
                         flat_thread_px=12),
                    "--size 256x256 --view -200,-150,300,350 --thread-width 6 --flat-when-thin --flat-thread-px 12"),
    "transparent_palette": (dict(width=200, height=200, background="none", palette=["#c8102e", 0x1946AA, "#00a651"]),
                            "--size 200x200 --background none --palette #c8102e,#1946aa,#00a651"),
    "pixels": (dict(width=320, height=180, min_thread_px=4, max_thread_px=5, background=0x203040),
               "--size 320x180 --min-thread-px 4 --max-thread-px 5 --background #203040"),
    "cdc": (dict(width=160, height=240, entry="cdc"), "--size 160x240 --entry cdc"),
    "mask_ghost": (dict(width=200, height=150, mask_mode=True, ghost_mode=True, ghost_color="#336699",
                        mask_color=0xFFEE00),
                   "--size 200x150 --mask --ghost --ghost-color #336699 --mask-color #ffee00"),
    "background_alpha": (dict(width=200, height=150, background="#20406080"), "--size 200x150 --background #20406080"),
    "seed": (dict(width=200, height=200, random_variation=True, seed=7),
             "--size 200x200 --random-variation --seed 7"),
    "margin_threads": (dict(width=200, height=160, margin=30, threads=4), "--size 200x160 --margin 30"),
    "realistic": (dict(width=240, height=300, look="realistic"), "--size 240x300 --look realistic"),
    "light": (dict(width=240, height=300, look="realistic", light=60), "--size 240x300 --look realistic --light 60"),
    "unlit": (dict(width=240, height=300, look="realistic", light="none"),
              "--size 240x300 --look realistic --light none"),
    "finish": (dict(width=256, height=256, supersample=3, fabric="twill", fabric_color="#304050", shadow=True,
                    shadow_offset_x=-2, shadow_offset_y=4, shadow_blur=7, shadow_opacity=0.6),
               "--size 256x256 --supersample 3 --fabric twill:#304050 --shadow-offset -2,4 --shadow-blur 7 "
               "--shadow-opacity 0.6"),
    "stitches": (dict(width=200, height=200, jumps_per_trim=1, jumps_as_sequins=True, max_stitch_length=40),
                 "--size 200x200 --jumps-per-trim 1 --jumps-as-sequins --max-stitch-length 40"),
    "width_only": (dict(width=333), "--width 333"),
    "scale": (dict(scale=0.25, thread_width=4), "--scale 0.25 --thread-width 4"),
}


@pytest.mark.parametrize("case", sorted(DEMO_CASES))
def test_demo_as_the_command_draws_it(case, command_pixels):
    options, words = DEMO_CASES[case]
    with draw3d.demo() as design:
        picture = draw3d.render(design, **options)
    assert picture.dtype == numpy.uint8
    assert_same_pixels(picture, command_pixels("demo", *words.split()))


def test_default_size_is_the_commands(command, tmp_path):
    status, _, err = command("demo", "-o", tmp_path / "demo.png", "--thread-width", 4)
    assert status == 0, err
    with open(tmp_path / "demo.png", "rb") as file:
        header = file.read(24)
    width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
    assert draw3d.render(draw3d.demo(), thread_width=4).shape == (height, width, 4)


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.name)
def test_examples_as_the_command_draws_them(path, command_pixels):
    picture = draw3d.render(draw3d.read(path), width=240, height=180)
    assert_same_pixels(picture, command_pixels(path, "--size", "240x180"))


@pytest.mark.parametrize("name", ["dst_em_star.dst", "pes_frno7_complex-v6.pes", "vp3_pembroider_tsp-bw.vp3",
                                  "csv_em_test01.csv", "pec_em_logo.pec"])
def test_samples_as_the_command_draws_them(name, command_pixels):
    path = sample(name)
    picture = draw3d.render(draw3d.read(path), width=256, height=192)
    assert_same_pixels(picture, command_pixels(path, "--size", "256x192"))


def test_without_numpy_the_same_bytes(tmp_path):
    # A process in which numpy cannot be imported.
    script = (
        "import sys; sys.modules['numpy'] = None\n"
        "import draw3d\n"
        "picture = draw3d.render(draw3d.demo(), width=120, height=90, background='#102030')\n"
        "assert isinstance(picture, bytearray) and picture.shape == (90, 120, 4), picture.shape\n"
        "assert (picture.width, picture.height) == (120, 90)\n"
        f"draw3d.save_png(picture, {str(tmp_path / 'plain.png')!r})\n"
        "sys.stdout.buffer.write(picture)\n"
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, env=os.environ.copy())
    assert done.returncode == 0, done.stderr.decode()
    expected = draw3d.render(draw3d.demo(), width=120, height=90, background="#102030")
    assert done.stdout == expected.tobytes()
    assert read_png(tmp_path / "plain.png") == (120, 90, expected.tobytes())


def test_options_that_are_refused():
    design = draw3d.demo()
    with pytest.raises(TypeError, match="colour_width"):
        draw3d.render(design, 10, 10, colour_width=3)
    with pytest.raises(TypeError):
        draw3d.render(design, 10, 10, thread_width="thick")
    with pytest.raises(TypeError):
        draw3d.render(design, 10.5, 10)
    with pytest.raises(TypeError):
        draw3d.render(design, 10, 10, background=True)
    with pytest.raises(TypeError):
        draw3d.render(design, height=10)
    with pytest.raises(TypeError):
        draw3d.render("star.dst", 10, 10)
    with pytest.raises(ValueError):
        draw3d.render(design, 10, 10, background="#12345")
    # Each with the command's message for the option, not a conversion's.
    for colour in ("#112233zz", "#112233+f", "#+12345", "#1_2345", "# 12345"):
        with pytest.raises(ValueError, match="^--background: '.*' is not a colour"):
            draw3d.render(design, 10, 10, background=colour)
    with pytest.raises(ValueError):
        draw3d.render(design, 10, 10, fabric="silk")
    with pytest.raises(ValueError):
        draw3d.render(design, 0, 10)
    with pytest.raises(ValueError):
        draw3d.render(design, scale=-1)
    with pytest.raises(TypeError):
        draw3d.render(design, 10, scale=2)
    with pytest.raises(draw3d.Draw3dError):
        draw3d.render(draw3d.read(b"0 0\n10 10\n", name="no-units.txt"), scale=2)
    # Values of the right type that the library refuses, and a size it cannot hold.
    for options in (dict(thread_width=-1.0), dict(supersample=9), dict(threads=0), dict(shadow_opacity=2.0),
                    dict(view=(10, 0, 0, 10)), dict(entry="cdc", mask_mode=True)):
        with pytest.raises(draw3d.Draw3dError):
            draw3d.render(design, 10, 10, **options)
    with pytest.raises(draw3d.Draw3dError, match="too large"):
        draw3d.render(design, 65536, 1)


def test_a_closed_design_is_not_drawn():
    design = draw3d.demo()
    design.close()
    with pytest.raises(ValueError, match="closed"):
        draw3d.render(design, 10, 10)
    design.close()


def test_closing_waits_for_renders_on_other_threads():
    import threading
    design = draw3d.read(b"".join(b"%d %d\n" % ((i * 37) % 900, (i * 53) % 700) for i in range(20000)), name="a.txt")
    expected = draw3d.render(design, 600, 600).tobytes()
    results = []

    def draw():
        try:
            results.append(draw3d.render(design, 600, 600).tobytes())
        except ValueError as error:
            results.append(error)

    workers = [threading.Thread(target=draw) for _ in range(4)]
    for worker in workers:
        worker.start()
    design.close()
    for worker in workers:
        worker.join()
    assert all(r == expected or "closed" in str(r) for r in results) and len(results) == 4
    with pytest.raises(ValueError):
        design.info()


def test_save_png_reads_back(tmp_path):
    picture = draw3d.render(draw3d.demo(), width=64, height=48, background="none")
    draw3d.save_png(picture, tmp_path / "a.png")
    assert read_png(tmp_path / "a.png") == (64, 48, picture.tobytes())
    # A part of a picture, whose rows lie further apart than its width, and pixels as plain bytes.
    part = picture[10:30, 5:45]
    draw3d.save_png(part, tmp_path / "part.png")
    assert read_png(tmp_path / "part.png") == (40, 20, part.tobytes())
    draw3d.save_png(part.tobytes(), str(tmp_path / "bytes.png"), width=40, height=20)
    assert read_png(tmp_path / "bytes.png") == (40, 20, part.tobytes())


def test_save_png_refuses(tmp_path):
    picture = draw3d.render(draw3d.demo(), width=8, height=8)
    with pytest.raises(ValueError):
        draw3d.save_png(picture[:, :, :3], tmp_path / "rgb.png")
    with pytest.raises(ValueError):
        draw3d.save_png(b"\0" * 10, tmp_path / "short.png", width=2, height=2)
    with pytest.raises(TypeError):
        draw3d.save_png(b"\0" * 16, tmp_path / "size.png")
    with pytest.raises(draw3d.Draw3dError, match="no-such-folder"):
        draw3d.save_png(picture, tmp_path / "no-such-folder" / "a.png")
    assert not (tmp_path / "no-such-folder").exists()


@pytest.mark.parametrize("draw, cancel, delay", [
    (lambda design: draw3d.render(design, width=2048, height=2048), "draw3d_cancel", 0.05),
    # As soon as the drawing starts.
    (lambda design: draw3d.render(design, width=1024, height=1024), "draw3d_cancel", 0.0),
    (lambda design: draw3d.thumbnail(design, 2048), "draw3d_cancel", 0.05),
    (lambda design: list(draw3d.frames(design, 1, width=2048, height=2048)), "draw3d_frames_cancel", 0.05),
], ids=["render", "render-at-its-start", "thumbnail", "frames"])
def test_ctrl_c_cancels_a_drawing_at_once(monkeypatch, draw, cancel, delay):
    # A fill drawn over and over: long enough that the interrupt comes while it is drawn.
    rows = "\n".join(f"{(i % 25) * 40 if (i // 25) % 2 == 0 else 1000 - (i % 25) * 40} {(i // 25) % 500 * 2}"
                     for i in range(600000))
    design = draw3d.read(f"units=10\n{rows}\n".encode(), name="long.txt")
    cancels = []
    returned = []
    # The interrupt comes after the drawing starts, whatever came before it.
    timer = threading.Timer(delay, _thread.interrupt_main)

    class Library:
        def __getattr__(self, name):
            if name in ("draw3d_cancel", "draw3d_frames_cancel"):
                def counted(handle):
                    cancels.append(name)
                    getattr(library, name)(handle)
                return counted
            if name in ("draw3d_render", "draw3d_thumbnail", "draw3d_frames_render"):
                def timed(*arguments):
                    timer.start()
                    code = getattr(library, name)(*arguments)
                    returned.append(code)
                    return code
                return timed
            return getattr(library, name)

    library = draw3d._lib
    monkeypatch.setattr(draw3d, "_lib", Library())
    with pytest.raises(KeyboardInterrupt):
        draw(design)
    timer.cancel()
    monkeypatch.undo()
    assert cancels == [cancel]
    # The interrupt is raised once the call has returned, which writes into the picture's memory until then.
    assert len(returned) == 1
    # The design is free again and draws as usual.
    assert draw3d.render(design, width=32, height=32).shape == (32, 32, 4)
    design.close()
