"""The binding's options struct and keywords against the C interface's list of the struct's fields."""

import ctypes
import os
import re

import draw3d
from draw3d import _library

FIELD_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "api", "OptionFields.h")
KINDS = {
    "Int": ctypes.c_int,
    "Double": ctypes.c_double,
    "Unsigned": ctypes.c_uint32,
    "Pointer": ctypes.POINTER(ctypes.c_uint32),
}


def listed_fields():
    with open(FIELD_LIST, encoding="utf-8") as file:
        return [(name, KINDS[kind]) for name, kind in re.findall(r"FIELD\((\w+), (\w+)\)", file.read())]


def test_the_struct_has_the_fields_of_the_c_interface_in_order():
    fields = listed_fields()
    assert len(fields) > 30
    assert list(_library.Options._fields_) == fields


def test_every_field_is_reached_by_a_keyword():
    keywords = set(draw3d._OPTIONS)
    # Fields that a keyword sets together with its own: view's corners, the
    # palette's length, whether a seed or a fabric colour is given.
    parts = {"view_x0": "view", "view_y0": "view", "view_x1": "view", "view_y1": "view", "has_view": "view",
             "palette_count": "palette", "has_seed": "seed", "has_fabric_color": "fabric_color"}
    for name, _ in listed_fields():
        if name != "struct_size":
            assert parts.get(name, name) in keywords, name
