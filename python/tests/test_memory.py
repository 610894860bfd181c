"""Designs and pictures give their memory back: many of them in turn do not grow the process."""

import gc
import os

import draw3d
from test_pyembroidery import Pattern, STITCH

PAGE = os.sysconf("SC_PAGE_SIZE")


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * PAGE


def test_a_thousand_pictures_do_not_grow_the_process():
    # Large enough that keeping each design (some 5,000 stitch records) or
    # picture would add hundreds of megabytes over the loop.
    text = "".join(f"{(i * 37) % 400} {(i * 53) % 300}\n" for i in range(5000)).encode()
    records = [((i * 37) % 400, (i * 53) % 300, STITCH) for i in range(500)]

    def one_round():
        design = draw3d.read(text, name="many.txt")
        picture = draw3d.render(design, width=128, height=96)
        draw3d.render(draw3d.from_pyembroidery(Pattern(records)), width=32, height=32)
        assert picture.shape == (96, 128, 4)

    for _ in range(50):
        one_round()
    gc.collect()
    before = resident_bytes()
    for _ in range(1000):
        one_round()
    gc.collect()
    grown = resident_bytes() - before
    assert grown < 16 << 20, f"the process grew by {grown / (1 << 20):.1f} MB over 1,000 pictures"
