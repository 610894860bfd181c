"""Pictures for the web: save() writes the command's very WebP and JPEG files."""

import pytest

import draw3d
from conftest import EXAMPLES


def without_density(data):
    """A file without the JFIF header's density (the command's is the design's), which save does not write."""
    return data[:13] + bytes(5) + data[18:] if data[6:11] == b"JFIF\0" else data


def command_file(command, tmp_path, design, name, *options):
    out = tmp_path / name
    status, _, err = command("render", design, "-o", out, "--size", "200x150", *options)
    assert status == 0, err
    return out.read_bytes()


@pytest.mark.parametrize("name, options, save_options", [
    ("a.webp", (), {}),
    ("b.webp", ("--quality", "70"), {"quality": 70}),
    ("c.jpg", (), {}),
    ("d.jpeg", ("--quality", "40"), {"quality": 40}),
    ("e", ("--format", "webp"), {"format": "webp"}),
])
def test_save_writes_the_commands_file(command, tmp_path, name, options, save_options):
    wanted = "jpeg" if "jp" in name else "webp"
    if wanted not in draw3d.picture_formats():
        pytest.skip(f"this build writes no {wanted}")
    design = EXAMPLES[0]
    expected = command_file(command, tmp_path, design, name, *options)
    picture = draw3d.render(draw3d.read(design), 200, 150)
    saved = tmp_path / ("saved-" + name)
    draw3d.save(picture, saved, **save_options)
    assert without_density(saved.read_bytes()) == without_density(expected)
    # The pictures the command writes of a batch in that format.
    status, _, err = command("render", *EXAMPLES, "-o", tmp_path / "all", "--size", "20x20",
                             "--format", wanted)
    assert status == 0, err
    assert sorted(p.suffix for p in (tmp_path / "all").iterdir()) == ["." + {"jpeg": "jpg"}.get(wanted, wanted)] * len(EXAMPLES)


def test_what_save_refuses(tmp_path):
    picture = draw3d.render(draw3d.demo(), 40, 30, background="none")
    with pytest.raises(ValueError, match="png, webp or jpeg"):
        draw3d.save(picture, tmp_path / "a.png", format="gif")
    with pytest.raises(ValueError, match="name the picture"):
        draw3d.save(picture, tmp_path / "a.gif")
    with pytest.raises(ValueError, match="not to PNG"):
        draw3d.save(picture, tmp_path / "a.png", quality=50)
    with pytest.raises(ValueError):
        draw3d.save(picture, tmp_path / "a.webp", quality=101)
    if "jpeg" in draw3d.picture_formats():
        with pytest.raises(draw3d.Draw3dError):
            draw3d.save(picture, tmp_path / "a.jpg")
        assert not (tmp_path / "a.jpg").exists()
    assert list(tmp_path.iterdir()) == []
    assert draw3d.picture_formats()[0] == "png"


@pytest.mark.parametrize("size", [64, (40, 90), 256])
def test_thumbnails_are_the_commands(command, tmp_path, size):
    box = f"{size[0]}x{size[1]}" if isinstance(size, tuple) else str(size)
    for design in EXAMPLES:
        expected = tmp_path / "expected.png"
        status, _, err = command("thumbnail", "-s", box, design, expected)
        assert status == 0, err
        saved = tmp_path / "saved.png"
        draw3d.save_thumbnail(draw3d.read(design), saved, size, threads=3)
        assert saved.read_bytes() == expected.read_bytes(), design.name
        picture = draw3d.thumbnail(draw3d.read(design), size)
        width, height = size if isinstance(size, tuple) else (size, size)
        assert picture.shape[1] <= width and picture.shape[0] <= height
        assert picture.shape[1] == width or picture.shape[0] == height
