"""The C library draw3d_c loaded with ctypes: its functions and its options struct."""

import ctypes
import os
import sys

# The library that the package build puts beside this file. DRAW3D_C_LIBRARY
# names another one instead, such as a build tree's, to test the package
# against it without installing it.
_BUNDLED = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        {"win32": "draw3d_c.dll", "darwin": "libdraw3d_c.dylib"}.get(sys.platform, "libdraw3d_c.so"))


class Options(ctypes.Structure):
    """draw3d_options of draw3d_c.h, field for field."""

    _fields_ = [
        ("struct_size", ctypes.c_int),
        ("has_view", ctypes.c_int),
        ("view_x0", ctypes.c_double),
        ("view_y0", ctypes.c_double),
        ("view_x1", ctypes.c_double),
        ("view_y1", ctypes.c_double),
        ("background", ctypes.c_uint32),
        ("transparent", ctypes.c_int),
        ("palette", ctypes.POINTER(ctypes.c_uint32)),
        ("palette_count", ctypes.c_int),
        ("entry", ctypes.c_int),
        ("thread_width", ctypes.c_double),
        ("min_thread_px", ctypes.c_int),
        ("max_thread_px", ctypes.c_int),
        ("flat_thread_px", ctypes.c_int),
        ("flat_when_thin", ctypes.c_int),
        ("max_stitch_length", ctypes.c_int),
        ("jumps_per_trim", ctypes.c_int),
        ("jumps_as_sequins", ctypes.c_int),
        ("random_variation", ctypes.c_int),
        ("has_seed", ctypes.c_int),
        ("seed", ctypes.c_uint32),
        ("mask_mode", ctypes.c_int),
        ("mask_color", ctypes.c_uint32),
        ("ghost_mode", ctypes.c_int),
        ("ghost_color", ctypes.c_uint32),
        ("margin", ctypes.c_int),
        ("look", ctypes.c_int),
        ("supersample", ctypes.c_int),
        ("fabric", ctypes.c_int),
        ("has_fabric_color", ctypes.c_int),
        ("fabric_color", ctypes.c_uint32),
        ("shadow", ctypes.c_int),
        ("shadow_offset_x", ctypes.c_int),
        ("shadow_offset_y", ctypes.c_int),
        ("shadow_blur", ctypes.c_int),
        ("shadow_opacity", ctypes.c_double),
        ("background_opacity", ctypes.c_double),
        ("threads", ctypes.c_int),
        ("memory_limit", ctypes.c_int),
        ("until_stitch", ctypes.c_int),
        ("until_block", ctypes.c_int),
        ("light", ctypes.c_double),
    ]


def _declare(lib):
    c_int, c_size_t, c_char_p, c_void_p = ctypes.c_int, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_void_p
    options = ctypes.POINTER(Options)
    signatures = {
        "draw3d_default_options_size": (None, [options, c_size_t]),
        "draw3d_read": (c_int, [c_void_p, c_size_t, c_char_p, ctypes.POINTER(c_void_p), c_char_p, c_size_t]),
        "draw3d_read_threads": (c_int, [c_void_p, c_void_p, c_size_t, c_char_p, c_char_p, c_size_t]),
        "draw3d_demo": (c_int, [ctypes.POINTER(c_void_p)]),
        "draw3d_free": (None, [c_void_p]),
        "draw3d_format_name": (c_char_p, [c_void_p]),
        "draw3d_stitch_count": (c_size_t, [c_void_p]),
        "draw3d_thread_count": (c_size_t, [c_void_p]),
        "draw3d_warning_count": (c_size_t, [c_void_p]),
        "draw3d_warning": (c_char_p, [c_void_p, c_size_t]),
        "draw3d_colour_change_count": (c_size_t, [c_void_p]),
        "draw3d_thread": (c_int, [c_void_p, c_size_t, ctypes.POINTER(ctypes.c_uint32), ctypes.POINTER(c_char_p),
                                  ctypes.POINTER(c_char_p)]),
        "draw3d_extent": (c_int, [c_void_p, options, ctypes.POINTER(c_int)]),
        "draw3d_info_json": (c_int, [c_void_p, options, c_char_p, c_size_t, ctypes.POINTER(c_size_t)]),
        "draw3d_render": (c_int, [c_void_p, options, c_int, c_int, c_void_p, ctypes.c_ssize_t]),
        "draw3d_cancel": (None, [c_void_p]),
        "draw3d_picture_size": (c_int, [c_void_p, options, c_int, ctypes.c_double, ctypes.POINTER(c_int),
                                        ctypes.POINTER(c_int), ctypes.POINTER(ctypes.c_double)]),
        "draw3d_write_png": (c_int, [c_char_p, c_void_p, c_int, c_int, ctypes.c_ssize_t]),
        "draw3d_frames_start": (c_int, [c_void_p, options, c_int, c_int, ctypes.POINTER(c_void_p)]),
        "draw3d_frames_render": (c_int, [c_void_p, c_size_t, c_void_p, ctypes.c_ssize_t]),
        "draw3d_frames_free": (None, [c_void_p]),
        "draw3d_frames_cancel": (None, [c_void_p]),
        "draw3d_write_picture": (c_int, [c_char_p, c_void_p, c_int, c_int, ctypes.c_ssize_t, ctypes.c_uint32,
                                         ctypes.c_uint32, c_int, c_int]),
        "draw3d_picture_format_available": (c_int, [c_int]),
        "draw3d_design_extensions": (c_char_p, []),
        "draw3d_thumbnail_size": (c_int, [c_void_p, c_int, c_int, ctypes.POINTER(c_int), ctypes.POINTER(c_int)]),
        "draw3d_thumbnail": (c_int, [c_void_p, c_int, c_int, c_int, c_void_p, ctypes.c_ssize_t,
                                     ctypes.POINTER(ctypes.c_uint32), ctypes.POINTER(ctypes.c_uint32)]),
        "draw3d_write_design": (c_int, [c_void_p, c_char_p, c_char_p, c_size_t]),
        "draw3d_error_text": (c_char_p, [c_int]),
        "draw3d_check_options": (c_int, [options, c_char_p, c_size_t]),
        "draw3d_parse_color": (c_int, [c_char_p, c_char_p, c_int, ctypes.POINTER(ctypes.c_uint32), c_char_p,
                                       c_size_t]),
        "draw3d_version": (c_char_p, []),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(lib, name)
        function.restype = result
        function.argtypes = arguments


def _load():
    path = os.environ.get("DRAW3D_C_LIBRARY") or _BUNDLED
    lib = ctypes.CDLL(path)
    _declare(lib)
    return lib, path


lib, path = _load()


def default_options():
    """The command's defaults, in a struct of this binding's size."""
    options = Options()
    lib.draw3d_default_options_size(ctypes.byref(options), ctypes.sizeof(Options))
    return options


def error_text(code):
    return lib.draw3d_error_text(code).decode("utf-8", "replace")
