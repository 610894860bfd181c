"""Patterns in pyembroidery's shape: the records as stitches, the threads as the palette, and bad patterns."""

import pytest

import draw3d
from draw3d._pattern import pattern_text
from conftest import sample, text_facts
from test_render import assert_same_pixels

STITCH, JUMP, TRIM, STOP, END, COLOR_CHANGE, SEQUIN_MODE, SEQUIN_EJECT, NEEDLE_SET = 0, 1, 2, 3, 4, 5, 6, 7, 9
SLOW = 0x0B


class Thread:
    """A stand-in for pyembroidery's EmbThread."""

    def __init__(self, color=None, description=None, catalog_number=None, hex_color=None):
        self.color = color
        self.description = description
        self.catalog_number = catalog_number
        if hex_color is not None:
            self.hex_color = lambda: hex_color


class Pattern:
    """A stand-in for pyembroidery's EmbPattern: records [x, y, command] and a thread list."""

    def __init__(self, stitches, threadlist=()):
        self.stitches = [list(record) for record in stitches]
        self.threadlist = list(threadlist)


# (records, the stitch lines they become)
MAPPING = {
    "stitches_rounded": ([(1.4, 2.6, STITCH), (-3.5, 4, STITCH)], ["1 3 normal", "-3 4 normal"]),
    "jump_and_trims": ([(0, 0, STITCH), (0, 0, TRIM), (50, 60, JUMP), (70, 80, TRIM)],
                       ["0 0 normal", "0 0 trim", "50 60 jump", "70 80 jumptrim"]),
    "colour_change_travels": ([(5, 5, STITCH), (40, 0, COLOR_CHANGE), (41, 0, STITCH)],
                              ["5 5 normal", "40 0 jump", "40 0 color color=1", "41 0 normal color=1"]),
    "thread_bits_ignored": ([(0, 0, STITCH), (0, 0, COLOR_CHANGE | 0x00030200), (1, 1, STITCH | 0x0100)],
                            ["0 0 normal", "0 0 color color=1", "1 1 normal color=1"]),
    "needle_opening_a_block": ([(10, 10, NEEDLE_SET | 0x20000), (10, 10, STITCH), (20, 20, NEEDLE_SET | 0x30000),
                                (20, 21, STITCH), (20, 21, COLOR_CHANGE), (20, 21, NEEDLE_SET), (22, 21, STITCH)],
                               ["10 10 jump", "10 10 normal", "20 20 jump", "20 20 color color=1",
                                "20 21 normal color=1", "20 21 color color=2", "22 21 normal color=2"]),
    "stop_and_end": ([(0, 0, STITCH), (9, 9, STOP), (9, 9, STITCH), (9, 9, END), (30, 30, STITCH)],
                     ["0 0 normal", "9 9 jump", "9 9 stop", "9 9 normal", "9 9 end"]),
    "sequins": ([(0, 0, STITCH), (0, 0, SEQUIN_MODE), (30, 0, SEQUIN_EJECT), (60, 0, SEQUIN_EJECT),
                 (60, 0, SEQUIN_MODE), (70, 0, STITCH)],
                ["0 0 normal", "0 0 seqstart", "30 0 drop", "60 0 drop", "60 0 seqend", "70 0 normal"]),
    "others_left_out": ([(0, 0, STITCH), (500, 500, SLOW), (1, 0, STITCH), (0, 0, 0xE2), (2, 0, -1)],
                        ["0 0 normal", "1 0 normal"]),
}


@pytest.mark.parametrize("case", sorted(MAPPING))
def test_records_become_stitches(case):
    records, expected = MAPPING[case]
    text, _ = pattern_text(Pattern(records))
    lines = [line for line in text.decode().splitlines() if line and not line.startswith(("#", "units", "thread"))]
    assert lines == expected


def test_left_out_records_are_counted():
    _, left_out = pattern_text(Pattern(MAPPING["others_left_out"][0]))
    assert left_out == 3
    design = draw3d.from_pyembroidery(Pattern(MAPPING["others_left_out"][0]))
    assert design.warnings == ["3 records of commands that draw nothing here were left out"]
    assert draw3d.from_pyembroidery(Pattern(MAPPING["sequins"][0])).warnings == []


def test_threads_become_the_palette():
    threads = [Thread(0xFF123456, 'Say "hi" \\ \t', "12"), Thread(None, "Grün", None, hex_color="#abcdef"),
               Thread(0x00FF00)]
    records = [(0, 0, STITCH), (10, 0, STITCH), (10, 0, COLOR_CHANGE), (10, 10, STITCH), (10, 20, STITCH)]
    info = text_facts(draw3d.from_pyembroidery(Pattern(records, threads)))
    assert info["format"] == "pyembroidery"
    assert info["threads"] == [("#123456", 'Say "hi" \\ \t', "12"), ("#abcdef", "Grün", ""), ("#00ff00", "", "")]
    assert (info["stitches"], info["colour_changes"], info["extent"]) == (5, 1, (0, 0, 10, 20))
    # Each colour block is drawn in its thread, in turn.
    red_then_blue = Pattern(records, [Thread(0xFF0000), Thread(0x0000FF)])
    picture = draw3d.render(draw3d.from_pyembroidery(red_then_blue), 60, 60, thread_width=8, margin=0)
    red_over_blue = picture[:, :, 0].astype(int) - picture[:, :, 2]
    assert (red_over_blue > 100).sum() > 50 and (red_over_blue < -100).sum() > 50


@pytest.mark.parametrize("pattern, message", [
    (object(), "no .stitches"),
    (Pattern([]), "no records"),
    (Pattern([(0, 0, SLOW)]), "no records"),
    (Pattern([(0, 0)]), "record 0"),
    (Pattern([(0, 0, STITCH), ("a", 0, STITCH)]), "record 1: x"),
    (Pattern([(0, 40000, STITCH)]), "record 0: y 40000"),
    (Pattern([(float("nan"), 0, STITCH)]), "not finite"),
    (Pattern([(0, 0, STITCH)], [Thread(None)]), "thread 0"),
])
def test_bad_patterns(pattern, message):
    with pytest.raises(draw3d.Draw3dError, match=message):
        draw3d.from_pyembroidery(pattern)


# DST records as pyembroidery's reader turns them into a pattern, so that the
# same bytes through draw3d.read and through from_pyembroidery can be compared.
def _ternary(value):
    """value as digits -1, 0, 1 of the weights 1, 3, 9, 27, 81."""
    digits = []
    for _ in range(5):
        digit = (value + 1) % 3 - 1
        digits.append(digit)
        value = (value - digit) // 3
    assert value == 0
    return digits


# For each weight: (byte, bit of +x, bit of -x, bit of +y, bit of -y), y counted up.
_BITS = [(0, 0x01, 0x02, 0x80, 0x40), (1, 0x01, 0x02, 0x80, 0x40), (0, 0x04, 0x08, 0x20, 0x10),
         (1, 0x04, 0x08, 0x20, 0x10), (2, 0x04, 0x08, 0x20, 0x10)]


def dst_record(dx, dy, control=0):
    """One record moving by (dx, dy) with y down; control 0x80 jump, 0x40 colour, 0xC0 both, 0xF3 end."""
    record = bytearray([0, 0, 0x03 | control])
    for (byte, plus_x, minus_x, plus_y, minus_y), x, y in zip(_BITS, _ternary(dx), _ternary(-dy)):
        record[byte] |= (plus_x if x > 0 else minus_x if x < 0 else 0) | (plus_y if y > 0 else minus_y if y < 0 else 0)
    return bytes(record)


def dst_file(records, threads=()):
    header = b"LA:pattern\r" + b"".join(f"TC:{c},{n},{k}\r".encode() for c, n, k in threads)
    return header.ljust(512, b" ") + b"".join(dst_record(*r) for r in records) + dst_record(0, 0, 0xF3)


def decode_dx(b0, b1, b2):
    bits = [(b2, 2, 81), (b2, 3, -81), (b1, 2, 27), (b1, 3, -27), (b0, 2, 9), (b0, 3, -9), (b1, 0, 3), (b1, 1, -3),
            (b0, 0, 1), (b0, 1, -1)]
    return sum(weight for byte, bit, weight in bits if byte >> bit & 1)


def decode_dy(b0, b1, b2):
    bits = [(b2, 5, 81), (b2, 4, -81), (b1, 5, 27), (b1, 4, -27), (b0, 5, 9), (b0, 4, -9), (b1, 7, 3), (b1, 6, -3),
            (b0, 7, 1), (b0, 6, -1)]
    return -sum(weight for byte, bit, weight in bits if byte >> bit & 1)


def add_trims(stitches, jumps=3):
    """What pyembroidery's reader does after reading the records: a trim before the third jump in a row
    after sewing, and jump runs that come back to where they began taken out."""
    x = y = 0
    run_start = run_count = run_dx = run_dy = 0
    jumping, trimmed = False, True
    i = 0
    while i < len(stitches):
        sx, sy, command = stitches[i]
        dx, dy, x, y = sx - x, sy - y, sx, sy
        if command in (STITCH, SEQUIN_EJECT):
            trimmed = jumping = False
        elif command in (COLOR_CHANGE, NEEDLE_SET, TRIM):
            trimmed, jumping = True, False
        if command == JUMP:
            if not jumping:
                run_start, run_count, run_dx, run_dy, jumping = i, 0, 0, 0, True
            run_count += 1
            run_dx += dx
            run_dy += dy
            if not trimmed and run_count == jumps:
                before = stitches[run_start - 1] if run_start > 0 else [0, 0]
                stitches.insert(run_start, [before[0], before[1], TRIM])
                run_start += 1
                i += 1
                trimmed = True
            if run_dx == 0 and run_dy == 0:
                del stitches[run_start:i + 1]
                i = run_start - 1
        i += 1
    return stitches


def pattern_of_dst(data, threads=(), trims=True):
    """The pattern pyembroidery's DST reader makes of these bytes, with or without the trims it adds."""
    stitches = []
    x = y = 0
    sequin_mode = False
    for at in range(512, len(data) - 2, 3):
        b0, b1, b2 = data[at:at + 3]
        x += decode_dx(b0, b1, b2)
        y += decode_dy(b0, b1, b2)
        if b2 & 0xF3 == 0xF3:
            break
        if b2 & 0xC3 == 0xC3:
            command = COLOR_CHANGE
        elif b2 & 0x43 == 0x43:
            command = SEQUIN_MODE
            sequin_mode = not sequin_mode
        elif b2 & 0x83 == 0x83:
            command = SEQUIN_EJECT if sequin_mode else JUMP
        else:
            command = STITCH
        stitches.append([x, y, command])
    stitches.append([x, y, END])
    if trims:
        add_trims(stitches)
    return Pattern(stitches, [Thread(int(c[1:], 16), n, k) for c, n, k in threads])


def zigzag(count, step):
    return [(step if i % 2 else -step, 7, 0) for i in range(count)]


DST_RECORDS = (zigzag(40, 60) + [(100, 0, 0x80)] * 4 + zigzag(30, 45) + [(-30, 50, 0xC0)] + zigzag(30, 70)
               + [(0, 0, 0x40)] + [(35, 0, 0x80)] * 6 + [(0, 0, 0x40)] + zigzag(20, 30) + [(0, 0, 0xC0)]
               + zigzag(10, 121))
DST_THREADS = [("#c8102e", "Scarlet", "1147"), ("#1946aa", "Royal Blue", "1076"), ("#f2b705", "Sunflower", "1024")]


def test_a_dst_file_through_pyembroidery_draws_as_read():
    data = dst_file(DST_RECORDS, DST_THREADS)
    read = draw3d.read(data, name="pattern.dst")
    as_read = draw3d.from_pyembroidery(pattern_of_dst(data, DST_THREADS, trims=False))
    assert {**text_facts(as_read), "format": "DST"} == text_facts(read)
    with_trims = draw3d.from_pyembroidery(pattern_of_dst(data, DST_THREADS))
    assert with_trims.info()["records"] > read.info()["records"]
    for options in (dict(), dict(jumps_per_trim=1, jumps_as_sequins=True), dict(entry="cdc")):
        picture = draw3d.render(read, 300, 240, **options)
        for converted in (as_read, with_trims):
            assert_same_pixels(draw3d.render(converted, 300, 240, **options), (300, 240, picture.tobytes()))


@pytest.mark.parametrize("name", ["dst_em_star.dst", "dst_em_logo.dst", "dst_em_geometric_objects.dst",
                                  "dst_pyemb_hopea.dst"])
def test_dst_samples_through_pyembroidery_draw_as_read(name):
    data = sample(name).read_bytes()
    read = draw3d.read(data, name=name)
    as_read = draw3d.from_pyembroidery(pattern_of_dst(data, trims=False))
    assert as_read.info()["records"] == read.info()["records"]
    picture = draw3d.render(read, 256, 192)
    for converted in (as_read, draw3d.from_pyembroidery(pattern_of_dst(data))):
        assert_same_pixels(draw3d.render(converted, 256, 192), (256, 192, picture.tobytes()))
