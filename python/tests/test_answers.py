"""One table of option values and their answers, through the command and the package (over the C interface).

Each case: the command's option, the package's keyword, the value, and None
when both take it or the command's message for it, which the package must
raise word for word.
"""

import pytest

import draw3d

CASES = [
    ("thread-width", "thread_width", 2.5, None),
    ("thread-width", "thread_width", -1, "--thread-width: '-1' is not a positive number"),
    ("thread-width", "thread_width", 0, "--thread-width: '0' is not a positive number"),
    ("supersample", "supersample", 9, "--supersample: '9' is not 1 to 4 or auto"),
    ("shadow-opacity", "shadow_opacity", 2, "--shadow-opacity: '2' is not an opacity from 0 to 1"),
    ("shadow-blur", "shadow_blur", 101, "--shadow-blur: '101' is not a blur of 0 to 100 pixels"),
    ("jumps-per-trim", "jumps_per_trim", 40000, "--jumps-per-trim: '40000' is not a count 0..32767"),
    ("min-thread-px", "min_thread_px", -1, "--min-thread-px: '-1' is not a whole number of pixels, 0 or more"),
    ("max-stitch-length", "max_stitch_length", 0, "--max-stitch-length: '0' is not a positive whole number"),
    ("margin", "margin", 12, None),
    ("background", "background", "navy", None),
    ("background", "background", "#20406080", None),
    ("background", "background", "none", None),
    ("background", "background", "navi",
     "--background: 'navi' is not a colour: #rgb, #rrggbb, #rrggbbaa, a colour name or none"),
    ("ghost-color", "ghost_color", "Crimson", None),
    ("ghost-color", "ghost_color", "#12345", "--ghost-color: '#12345' is not a colour: #rgb, #rrggbb or a colour name"),
    ("mask-color", "mask_color", "teal", None),
    ("look", "look", "realistic", None),
]


@pytest.mark.parametrize("flag, keyword, value, message", CASES, ids=[f"{c[0]}={c[2]}" for c in CASES])
def test_the_command_and_the_package_answer_alike(command, tmp_path, flag, keyword, value, message):
    status, _, err = command("demo", "--size", "40x30", f"--{flag}", value, "-o", tmp_path / "demo.png")
    said = err.strip().splitlines()[0].removeprefix("draw3d: ") if err.strip() else None
    if message is None:
        assert status == 0, err
        draw3d.render(draw3d.demo(), 40, 30, **{keyword: value})
        return
    assert status != 0 and said == message
    with pytest.raises((draw3d.Draw3dError, ValueError)) as raised:
        draw3d.render(draw3d.demo(), 40, 30, **{keyword: value})
    assert str(raised.value) == message
