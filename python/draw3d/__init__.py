"""draw3d for Python: machine-embroidery designs painted as shaded thread.

    import draw3d
    design = draw3d.read("star.dst")
    picture = draw3d.render(design, width=400, height=300)   # numpy uint8, (300, 400, 4), RGBA
    draw3d.save_png(picture, "star.png")

The pictures are the draw3d command's, pixel for pixel: render(design,
width=W, height=H) gives what "draw3d render FILE --size WxH" writes. The
package calls the library's C interface (draw3d_c), which it carries.
"""

import contextlib
import ctypes
import errno
import json
import math
import numbers
import operator
import os
import signal
import stat
import threading
import weakref
from typing import Any, BinaryIO, List, Optional, Tuple, Union

from . import _library
from ._library import lib as _lib
from ._pattern import PatternError as _PatternError
from ._pattern import pattern_text as _pattern_text

# A path as the functions take it: str, bytes or os.PathLike.
_PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

__all__ = ["Draw3dError", "Design", "Info", "Pixels", "read", "demo", "render", "frames", "thumbnail", "save_png", "save",
           "save_thumbnail", "picture_formats", "from_pyembroidery", "__version__"]

__version__ = _lib.draw3d_version().decode("ascii")
"""The library's version, which is the package's."""

_MESSAGE_SIZE = 1024
# The largest picture draw3d_render takes, and its code for a larger one.
_LARGEST_SIDE = 65535
_MOST_PIXELS = 1 << 28
_ERROR_TOO_LARGE = 3
# The most bytes of a file the command reads, and what it says of a larger one.
_MOST_INPUT_BYTES = 256 << 20
_TOO_LARGE = f"too large for a design (at most {_MOST_INPUT_BYTES:,} bytes)"
# The thread-colour files the command takes from beside a design without
# colours, in the order it looks for them.
_THREAD_FILE_EXTENSIONS = ("col", "edr", "inf")


class Draw3dError(Exception):
    """What the library refuses: a file that is not a design, options it cannot draw, a file it cannot write.

    The message is the command's, without its "draw3d: " prefix; code is the
    C interface's DRAW3D_ERROR_ code (0 for errors found before calling it).
    """

    def __init__(self, message: str, code: int = 0) -> None:
        super().__init__(message)
        self.code = code


_ERROR_FILE = 8
_FILE_ERRORS = {}


def _file_error(error, message):
    """The file system's error as what Python raises for it (FileNotFoundError, PermissionError, OSError ...),
    with its errno, strerror and filename, the command's message and a Draw3dError too."""
    base = type(error) if isinstance(error, OSError) else OSError
    kind = _FILE_ERRORS.get(base)
    if kind is None:
        def __init__(self, text, error_number, reason, filename):
            base.__init__(self, error_number, reason, filename)
            self.code = _ERROR_FILE
            self._message = text

        kind = type(base.__name__, (Draw3dError, base), {
            "__init__": __init__, "__str__": lambda self: self._message, "__module__": base.__module__})
        _FILE_ERRORS[base] = kind
    return kind(message, getattr(error, "errno", None), getattr(error, "strerror", None),
                getattr(error, "filename", None))


def _check(code, context=None):
    if code != 0:
        text = _library.error_text(code)
        raise Draw3dError(f"{context}: {text}" if context else text, code)


# The codes of options that the library refuses, for which it says what is wrong.
_OPTION_CODES = (1, 2, 6)


def _check_drawing(code, struct):
    """_check for a call given options: a refused option gets the command's message for it."""
    if code in _OPTION_CODES:
        message = ctypes.create_string_buffer(_MESSAGE_SIZE)
        if _lib.draw3d_check_options(ctypes.byref(struct), message, _MESSAGE_SIZE) != 0 and message.value:
            raise Draw3dError(_text(message.value), code)
    _check(code)


# Only this module makes a Design, around a design the library has made.
_MADE_HERE = object()


class Info(dict):
    """Design.info(): a dict whose keys are its attributes too (info.stitches is info["stitches"])."""

    @classmethod
    def _of(cls, value: Any) -> Any:
        """The facts with every dict in them an Info."""
        if isinstance(value, dict):
            return cls({key: cls._of(item) for key, item in value.items()})
        if isinstance(value, list):
            return [cls._of(item) for item in value]
        return value

    def __getattr__(self, key: str) -> Any:
        try:
            return self[key]
        except KeyError:
            raise AttributeError(f"the design's info has no {key!r}") from None

    def __dir__(self) -> List[str]:
        return sorted(set(super().__dir__()) | set(self))


class Design:
    """A design as read: its stitches, threads and the reader's warnings, held by the library.

    Made by read, demo and from_pyembroidery. The library's copy is freed when
    the object goes away, or at once by close() or a with block.
    """

    def __init__(self, handle, format_name=None, warnings=(), *, _made=None):
        if _made is not _MADE_HERE or not handle:
            raise TypeError("draw3d.Design is not made directly; use draw3d.read, demo or from_pyembroidery")
        self._handle = ctypes.c_void_p(handle)
        self._format = format_name
        self._own_warnings = list(warnings)
        self._free = weakref.finalize(self, _lib.draw3d_free, self._handle)
        # Calls under way on other threads, which a close() waits for before freeing.
        self._lock = threading.Lock()
        self._users = 0
        self._closing = False

    def close(self) -> None:
        """Frees the library's copy of the design (once calls on other threads are done); it cannot be used again."""
        with self._lock:
            self._closing = True
            if self._users == 0:
                self._free()

    def __enter__(self) -> "Design":
        return self

    def __reduce_ex__(self, protocol):
        # A copy would share the library's design and free it twice.
        raise TypeError("a draw3d.Design cannot be copied or pickled; read the design again")

    def __exit__(self, *exc: object) -> None:
        self.close()

    @contextlib.contextmanager
    def _use(self):
        """The library's design, kept from being freed while the caller uses it."""
        with self._lock:
            if self._closing:
                raise ValueError("the design is closed")
            self._users += 1
        try:
            yield self._handle
        finally:
            with self._lock:
                self._users -= 1
                if self._closing and self._users == 0:
                    self._free()

    def info(self, *, jumps_per_trim: Optional[int] = None, jumps_as_sequins: Optional[bool] = None) -> "Info":
        """The design's facts as data: the dict of one line of "draw3d info --json", as an Info, whose keys (and
        those of the dicts inside it) are attributes too: info.width_mm, info.blocks[0].stitches.

        Among its fields (docs/design-info.schema.json describes them all):
        file, format ("DST"; "" for the built-in design, "pyembroidery" for a
        pattern), width_mm and height_mm (None when the unit is not known),
        extent [x0, y0, x1, y1] in design units (y down) with units_per_mm,
        the counts records, stitches, jumps, trims, colour_changes, stops and
        sequins, threads (each a dict of colour "#rrggbb", name, code and
        source: "file", "side-file", "chart" or "defaults"), blocks in sewing
        order (each a dict of thread, an index into threads, and stitches) and
        warnings. jumps_per_trim and jumps_as_sequins read the stitches as the
        command's options of those names do.
        """
        given = {key: value for key, value in (("jumps_per_trim", jumps_per_trim),
                                               ("jumps_as_sequins", jumps_as_sequins)) if value is not None}
        options, _keep = _options(given)
        with self._use() as handle:
            length = ctypes.c_size_t()
            _check(_lib.draw3d_info_json(handle, ctypes.byref(options), None, 0, ctypes.byref(length)))
            text = ctypes.create_string_buffer(length.value + 1)
            _check(_lib.draw3d_info_json(handle, ctypes.byref(options), text, len(text), ctypes.byref(length)))
        facts = json.loads(text.value.decode("utf-8"))
        if self._format is not None:
            # A pattern reaches the library as stitch text of no file.
            facts["format"] = self._format
            facts["file"] = ""
        facts["warnings"] += self._own_warnings
        return Info._of(facts)

    @property
    def warnings(self) -> List[str]:
        """The reader's warnings (a file cut short, say) and any about its colours, each a sentence."""
        with self._use() as handle:
            found = [_text(_lib.draw3d_warning(handle, i)) for i in range(_lib.draw3d_warning_count(handle))]
        return found + self._own_warnings

    def save(self, path: _PathLike) -> List[str]:
        """Writes the design as a file for an embroidery machine, or as stitch text, as "draw3d convert" does.

        The format is told by the path's extension: .dst, .exp, .jef, .pes
        (version 1) or .txt. Long moves are split, the threads go where the
        format holds them (as the nearest of its chart's colours where it
        holds only an index), and a file is replaced whole or not at all.
        Returns what the format could not keep (sequins in a format without
        them, say), a list of sentences. Raises Draw3dError for a path of no
        such format, a design the format cannot hold, or a file that cannot
        be written.
        """
        path = os.fsdecode(os.fspath(path))
        message = ctypes.create_string_buffer(_MESSAGE_SIZE)
        with self._use() as handle:
            code = _lib.draw3d_write_design(handle, os.fsencode(path), message, _MESSAGE_SIZE)
        if code != 0:
            raise Draw3dError(_text(message.value) or _library.error_text(code), code)
        return [line for line in _text(message.value).split("\n") if line]

    def to_pil(self, width: Optional[int] = None, height: Optional[int] = None, scale: Optional[float] = None,
               **options: Any) -> Any:
        """The design painted as render paints it, as a PIL (Pillow) image in RGBA mode."""
        from PIL import Image

        picture = render(self, width, height, scale, **options)
        height, width = picture.shape[:2]
        return Image.frombuffer("RGBA", (width, height), bytes(picture), "raw", "RGBA", 0, 1)

    def _repr_png_(self) -> bytes:
        """A notebook's picture of the design: a PNG 400 pixels wide, as the command draws it."""
        import tempfile

        picture = render(self, width=400)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "design.png")
            save_png(picture, path)
            with open(path, "rb") as file:
                return file.read()

    def __repr__(self):
        try:
            with self._use() as handle:
                name = self._format if self._format is not None else _text(_lib.draw3d_format_name(handle))
                return f"<draw3d.Design {name or 'built-in'}, {_lib.draw3d_stitch_count(handle)} stitches>"
        except ValueError:
            return "<draw3d.Design (closed)>"


def _text(raw):
    return raw.decode("utf-8", "replace") if raw else ""


def _c_path(name, what="name"):
    """A name as the library takes it: a C string, which a NUL would cut short."""
    encoded = os.fsencode(name)
    if b"\0" in encoded:
        raise ValueError(f"{what}: {name!r} holds a NUL character, which no file name can")
    return encoded


def _read_bytes(data, name):
    handle = ctypes.c_void_p()
    message = ctypes.create_string_buffer(_MESSAGE_SIZE)
    code = _lib.draw3d_read(data, len(data), _c_path(name), ctypes.byref(handle), message, _MESSAGE_SIZE)
    if code != 0:
        raise Draw3dError(_text(message.value) or _library.error_text(code), code)
    return handle.value


def _file_bytes(path):
    """A file's bytes, or the command's message for a file it cannot read: a folder, a device, one too large."""
    try:
        with open(path, "rb") as file:
            status = os.fstat(file.fileno())
            mode = status.st_mode
            if not (stat.S_ISREG(mode) or stat.S_ISFIFO(mode) or stat.S_ISSOCK(mode) or file.isatty()):
                raise Draw3dError(f"{path}: is a device, not a design file")
            if stat.S_ISREG(mode) and status.st_size > _MOST_INPUT_BYTES:
                raise Draw3dError(f"{path}: is {status.st_size:,} bytes, {_TOO_LARGE}")
            data = file.read(_MOST_INPUT_BYTES + 1)
    except IsADirectoryError as error:
        raise _file_error(error, f"{path}: is a folder, not a design file") from None
    except OSError as error:
        raise _file_error(error, f"{path}: cannot open: {error.strerror or error}") from None
    if len(data) > _MOST_INPUT_BYTES:
        raise Draw3dError(f"{path}: is more than {_MOST_INPUT_BYTES:,} bytes, {_TOO_LARGE}")
    return data


def _give_threads(handle, data, name):
    message = ctypes.create_string_buffer(_MESSAGE_SIZE)
    code = _lib.draw3d_read_threads(handle, data, len(data), _c_path(name, "colours"), message, _MESSAGE_SIZE)
    if code != 0:
        raise Draw3dError(_text(message.value) or _library.error_text(code), code)


def _folder_listing(folder):
    """The folder's names by their lower case, each with its names of that spelling in sorted order."""
    listing = {}
    try:
        entries = sorted(os.listdir(folder or "."))
    except OSError:
        entries = []
    for entry in entries:
        listing.setdefault(entry.lower(), []).append(entry)
    return listing


def _side_thread_file(path, listings=None):
    """The thread-colour file of the design's own name beside it, as the command finds it.

    listings, a dictionary, keeps each folder's names between calls, so that a walk of a large folder lists it
    once rather than once a design."""
    stem, extension = os.path.splitext(path)
    if not extension:
        stem = path
    folder, base = os.path.split(stem)
    if listings is None:
        listing = _folder_listing(folder)
    else:
        listing = listings.get(folder)
        if listing is None:
            listing = listings[folder] = _folder_listing(folder)
    for ending in _THREAD_FILE_EXTENSIONS:
        wanted = f"{base}.{ending}"
        # Whatever the case of its name ("GEO.COL" beside "geo.dst"), as the command finds it.
        spellings = listing.get(wanted.lower())
        if not spellings:
            continue
        for entry in [wanted] + spellings:
            if os.path.isfile(os.path.join(folder, entry)):
                return os.path.join(folder, entry)
    return None


def _stream_name(source, name):
    """The name a design of bytes goes by: the one given, a file object's own, or none ("")."""
    if name is None:
        name = getattr(source, "name", None)
        if not isinstance(name, (str, bytes, os.PathLike)):
            return ""
    name = os.fspath(name)
    return os.fsdecode(name) if isinstance(name, bytes) else name


def read(source: Union[_PathLike, bytes, bytearray, memoryview, BinaryIO], name: Optional[_PathLike] = None,
         colours: Optional[_PathLike] = None) -> Design:
    """Reads a design: from a file's path, or from its bytes.

    read("star.dst") reads the file; read(data, name="star.dst") reads bytes,
    where the name's extension tells the format when the content does not
    (the name is not opened). The format is found as the draw3d command finds
    it. Like the command, reading a path gives a design without colours those
    of a thread-colour file of its own name beside it (star.col, .edr or
    .inf); colours (a path) gives the colours of that file instead, as the
    command's --colours does.

    Raises Draw3dError with the command's message, such as
    "star.dst: read as DST: too short to hold the 512-byte DST header (at byte 3)".
    """
    return _read(source, name, colours)


def _read(source, name, colours, listings=None):
    """read(), with the folder listings of a walk kept for the thread-colour files beside designs."""
    if isinstance(source, (bytes, bytearray, memoryview)) or hasattr(source, "read"):
        if hasattr(source, "read"):
            data = source.read(_MOST_INPUT_BYTES + 1)
            if isinstance(data, str):
                raise TypeError("read() needs a file opened in binary mode ('rb'), not one of text")
            if len(data) > _MOST_INPUT_BYTES:
                raise Draw3dError(f"{_stream_name(source, name)}: is more than {_MOST_INPUT_BYTES:,} bytes, "
                                  f"{_TOO_LARGE}")
            data = bytes(data)
        else:
            data = bytes(source)
        name = _stream_name(source, name)
        path = None
    else:
        path = os.fspath(source)
        if isinstance(path, bytes):
            path = os.fsdecode(path)
        data = _file_bytes(path)
        name = path if name is None else os.fspath(name)
    design = Design(_read_bytes(data, name), _made=_MADE_HERE)
    if colours is not None:
        colours = os.fsdecode(os.fspath(colours))
        _give_threads(design._handle, _file_bytes(colours), colours)
    elif path is not None and _lib.draw3d_thread_count(design._handle) == 0:
        side = _side_thread_file(path, listings)
        if side is not None:
            try:
                _give_threads(design._handle, _file_bytes(side), side)
            except Draw3dError as error:
                design._own_warnings.append(f"{side}: its colours are not used: {error}")
    return design


def demo() -> Design:
    """The design shipped inside the draw3d command (draw3d demo): a flower in satin, fill and running stitch."""
    handle = ctypes.c_void_p()
    _check(_lib.draw3d_demo(ctypes.byref(handle)))
    return Design(handle.value, _made=_MADE_HERE)


def from_pyembroidery(pattern: Any) -> Design:
    """A design from a pyembroidery pattern, or any object with its .stitches and .threadlist.

    .stitches holds records [x, y, command] at absolute positions in 0.1 mm
    with y down; the command's low byte says what the record is: STITCH,
    JUMP, TRIM, STOP, END, COLOR_CHANGE, NEEDLE_SET (a thread change unless it
    opens a colour block), SEQUIN_MODE (sequins on or off) and SEQUIN_EJECT
    (drop a sequin). Records of other commands (speed changes and the like)
    draw nothing; a warning counts them. Reading ends at END. Coordinates are
    rounded to whole units. .threadlist items give the colour blocks' threads
    in turn: .color (0xRRGGBB; the byte above is ignored) or else
    .hex_color(), with .description and .catalog_number as name and code.
    pyembroidery need not be installed. Raises Draw3dError for records that
    cannot be stitches.
    """
    try:
        text, left_out = _pattern_text(pattern)
    except _PatternError as error:
        raise Draw3dError(str(error)) from None
    warnings = []
    if left_out:
        warnings.append(f"{left_out} records of commands that draw nothing here were left out")
    return Design(_read_bytes(text, "pattern.txt"), "pyembroidery", warnings, _made=_MADE_HERE)


# Keyword options: each a field of draw3d_options, or a few fields together.
def _flag_of(key):
    """The command's option for a keyword: thread_width is --thread-width."""
    return "--" + key.replace("_", "-")


def _parse_colour(text, key, with_alpha):
    """0xAARRGGBB of a colour as the command reads it ("#rgb", "#rrggbb", a name, ...), or its message."""
    if "\0" in text:
        raise ValueError(f"{_flag_of(key)}: {text!r} holds a NUL character, which no colour can")
    colour = ctypes.c_uint32()
    message = ctypes.create_string_buffer(_MESSAGE_SIZE)
    code = _lib.draw3d_parse_color(_flag_of(key).encode("utf-8"), text.encode("utf-8", "replace"), int(with_alpha),
                                   ctypes.byref(colour), message, _MESSAGE_SIZE)
    if code != 0:
        raise ValueError(_text(message.value) or _library.error_text(code))
    return colour.value


def _colour(value, key):
    if isinstance(value, str):
        return _parse_colour(value, key, False) & 0xFFFFFF
    number = _integer(value, key)
    if not 0 <= number <= 0xFFFFFF:
        raise ValueError(f"{key}: a colour is 0x000000 to 0xFFFFFF, not {value!r}")
    return number


def _integer(value, key, low=-(2 ** 31), high=2 ** 31 - 1):
    if isinstance(value, bool):
        raise TypeError(f"{key}: expected a whole number, not a bool")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{key}: expected a whole number, not {type(value).__name__}") from None
    if not low <= number <= high:
        raise ValueError(f"{key}: {number} is out of range")
    return number


def _number(value, key):
    if isinstance(value, numbers.Real) and not isinstance(value, bool):
        return float(value)
    raise TypeError(f"{key}: expected a number, not {type(value).__name__}")


def _choice(names):
    def convert(value, key):
        if isinstance(value, str):
            if value not in names:
                raise ValueError(f"{key}: one of {', '.join(names)}, not {value!r}")
            return names.index(value)
        return _integer(value, key)
    return convert


def _auto(auto_value, convert=_integer, word="auto"):
    def read_value(value, key):
        return auto_value if value == word or value is None else convert(value, key)
    return read_value


def _flag(value, key):
    return 1 if value else 0


def _set_view(options, value, key, keep):
    if value is None:
        options.has_view = 0
        return
    try:
        x0, y0, x1, y1 = (_number(v, key) for v in value)
    except (TypeError, ValueError):
        raise TypeError(f"{key}: expected (x0, y0, x1, y1) in design units, not {value!r}") from None
    options.has_view = 1
    options.view_x0, options.view_y0, options.view_x1, options.view_y1 = x0, y0, x1, y1


def _set_background(options, value, key, keep):
    if value is None:
        options.transparent = 1
        return
    if isinstance(value, str):
        colour = _parse_colour(value, key, True)
        alpha = colour >> 24
        if alpha == 0:
            options.transparent = 1
            return
        options.background = colour & 0xFFFFFF
        options.background_opacity = alpha / 255.0
        return
    options.background = _colour(value, key)


def _set_palette(options, value, key, keep):
    colours = [_colour(c, key) for c in value]
    array = (ctypes.c_uint32 * max(len(colours), 1))(*colours)
    keep.append(array)
    options.palette = ctypes.cast(array, ctypes.POINTER(ctypes.c_uint32))
    options.palette_count = len(colours)


def _set_optional(has_field, field, convert):
    def set_value(options, value, key, keep):
        setattr(options, has_field, 0 if value is None else 1)
        if value is not None:
            setattr(options, field, convert(value, key))
    return set_value


def _set_field(field, convert):
    def set_value(options, value, key, keep):
        setattr(options, field, convert(value, key))
    return set_value


_OPTIONS = {
    "view": _set_view,
    "background": _set_background,
    "transparent": _set_field("transparent", _flag),
    "palette": _set_palette,
    "entry": _set_field("entry", _choice(["build", "cdc"])),
    "thread_width": _set_field("thread_width", _number),
    "min_thread_px": _set_field("min_thread_px", _integer),
    "max_thread_px": _set_field("max_thread_px", _integer),
    "flat_thread_px": _set_field("flat_thread_px", _integer),
    "flat_when_thin": _set_field("flat_when_thin", _flag),
    "max_stitch_length": _set_field("max_stitch_length", _integer),
    "jumps_per_trim": _set_field("jumps_per_trim", _integer),
    "jumps_as_sequins": _set_field("jumps_as_sequins", _flag),
    "random_variation": _set_field("random_variation", _flag),
    "seed": _set_optional("has_seed", "seed", lambda v, k: _integer(v, k, 0, 2 ** 32 - 1)),
    "mask_mode": _set_field("mask_mode", _flag),
    "mask_color": _set_field("mask_color", _auto(0xFFFFFFFF, _colour)),
    "ghost_mode": _set_field("ghost_mode", _flag),
    "ghost_color": _set_field("ghost_color", _colour),
    "margin": _set_field("margin", _auto(-1)),
    "look": _set_field("look", _choice(["exact", "realistic"])),
    "supersample": _set_field("supersample", _auto(0)),
    "fabric": _set_field("fabric", _choice(["none", "linen", "twill", "felt"])),
    "fabric_color": _set_optional("has_fabric_color", "fabric_color", _colour),
    "shadow": _set_field("shadow", _flag),
    "shadow_offset_x": _set_field("shadow_offset_x", _integer),
    "shadow_offset_y": _set_field("shadow_offset_y", _integer),
    "shadow_blur": _set_field("shadow_blur", _integer),
    "shadow_opacity": _set_field("shadow_opacity", _number),
    "background_opacity": _set_field("background_opacity", _number),
    "threads": _set_field("threads", _integer),
    "memory_limit": _set_field("memory_limit", _integer),
    "until_stitch": _set_field("until_stitch", _auto(-1)),
    "until_block": _set_field("until_block", _auto(-1)),
    "light": _set_field("light", _auto(-1000.0, _number, word="none")),
}


def _options(given):
    """The C struct for keyword options, and the arrays it points into, which must outlive the call."""
    options = _library.default_options()
    keep = []
    for key, value in given.items():
        setter = _OPTIONS.get(key)
        if setter is None:
            raise TypeError(f"render() got an unexpected keyword argument {key!r}")
        setter(options, value, key, keep)
    return options, keep


class Pixels(bytearray):
    """RGBA pixels as render gives them without numpy: height rows of width pixels, 4 bytes each.

    A bytearray with width, height and shape (height, width, 4) beside it.
    """

    def __init__(self, width: int, height: int) -> None:
        super().__init__(width * height * 4)
        self.width = width
        self.height = height

    @property
    def shape(self) -> Tuple[int, int, int]:
        """(height, width, 4), as a numpy picture's."""
        return (self.height, self.width, 4)


_numpy_module = None


def _numpy():
    global _numpy_module
    if _numpy_module is None:
        try:
            import numpy
        except ImportError:
            numpy = False
        _numpy_module = numpy
    return _numpy_module


def _picture_size(handle, struct, width, height, scale):
    """The picture's size; with no height, the command's for --width, --scale or no size, its view put in struct."""
    if scale is not None and (width is not None or height is not None):
        raise TypeError("render(): give a scale or a size, not both")
    if height is None:
        wanted = 0 if width is None else _integer(width, "width", 1)
        per_mm = 0.0 if scale is None else _number(scale, "scale")
        if not (math.isfinite(per_mm) and per_mm >= 0.0) or (scale is not None and per_mm == 0.0):
            raise ValueError(f"render(): scale is pixels per millimetre, above 0, not {scale!r}")
        picture_width, picture_height = ctypes.c_int(), ctypes.c_int()
        view = (ctypes.c_double * 4)()
        _check_drawing(_lib.draw3d_picture_size(handle, ctypes.byref(struct), wanted, per_mm,
                                                ctypes.byref(picture_width), ctypes.byref(picture_height), view),
                       struct)
        struct.has_view = 1
        struct.view_x0, struct.view_y0, struct.view_x1, struct.view_y1 = view
        width, height = picture_width.value, picture_height.value
    elif width is None:
        raise TypeError("render(): a height needs a width")
    else:
        width, height = _integer(width, "width"), _integer(height, "height")
    if width < 1 or height < 1:
        raise ValueError(f"render(): a picture of {width} x {height} pixels")
    # The library checks the size before it writes; the buffer is made only for a size it may take.
    if width > _LARGEST_SIDE or height > _LARGEST_SIDE or width * height > _MOST_PIXELS:
        _check(_ERROR_TOO_LARGE)
    return width, height


def render(design: Design, width: Optional[int] = None, height: Optional[int] = None, scale: Optional[float] = None,
           **options: Any) -> Any:
    """Paints a design: a numpy uint8 array of shape (height, width, 4), RGBA, not premultiplied.

    With width and height, the pixels of "draw3d render FILE --size WxH"
    with the same options; with width alone, that width and the height the
    design's shape gives (--width); with scale instead, that many pixels a
    millimetre (--scale; the design's units must be known); with none of
    them, 1024 pixels on the longer side, as the command makes by default.

    The options are those of the C interface's draw3d_options, by name:
    view=(x0, y0, x1, y1) or None, background=0xRRGGBB / "#rrggbb" /
    "#rrggbbaa" / "none" (or None: transparent), transparent, palette=[colours],
    entry="build"|"cdc", thread_width, min_thread_px, max_thread_px,
    flat_thread_px, flat_when_thin, max_stitch_length, jumps_per_trim,
    jumps_as_sequins, random_variation, seed (None: not seeded), mask_mode,
    mask_color ("auto"), ghost_mode, ghost_color, margin (pixels or "auto"),
    look="exact"|"realistic", supersample (1-4 or "auto"),
    fabric="none"|"linen"|"twill"|"felt", fabric_color (None: the weave's),
    shadow, shadow_offset_x, shadow_offset_y, shadow_blur, shadow_opacity,
    background_opacity, threads (drawing threads; the pixels are the same),
    light (degrees the light comes from, or "none"; default: the look's),
    until_stitch or until_block (the design as sewn up to its N-th stitch
    record, or to the end of colour block K from 1; "all" for all of it, the
    default) and memory_limit (MiB one picture may take; 0: half of the
    machine's). An unknown keyword raises TypeError; a value the library
    refuses raises Draw3dError.

    Without numpy the result is a Pixels, a bytearray of the same layout.
    The C library writes the pixels straight into the result's memory.
    """
    if not isinstance(design, Design):
        raise TypeError(f"render() needs a draw3d.Design, not {type(design).__name__}")
    struct, keep = _options(options)
    with design._use() as handle:
        width, height = _picture_size(handle, struct, width, height, scale)
        numpy = _numpy()
        if numpy:
            picture = numpy.empty((height, width, 4), dtype=numpy.uint8)
            address = picture.ctypes.data
        else:
            picture = Pixels(width, height)
            pixels = (ctypes.c_char * len(picture)).from_buffer(picture)
            address = ctypes.addressof(pixels)
        _check_drawing(_interruptible(lambda: _lib.draw3d_cancel(handle),
                                      lambda: _lib.draw3d_render(handle, ctypes.byref(struct), width, height, address,
                                                                 width * 4)), struct)
    return picture


def _interruptible(cancel, call):
    """The result of a drawing call, which Ctrl-C stops.

    On the main thread the call runs on a thread of its own while this one
    waits, so that KeyboardInterrupt comes at once: the call is cancelled
    (cancel, which calls draw3d_cancel or draw3d_frames_cancel), waited for,
    and the interrupt raised. Elsewhere it is made directly, as signals go to
    the main thread alone.
    """
    if threading.current_thread() is not threading.main_thread():
        return call()
    outcome = []
    finished = threading.Event()

    def run():
        try:
            outcome.append((True, call()))
        except BaseException as error:
            outcome.append((False, error))
        finally:
            finished.set()

    worker = threading.Thread(target=run, name="draw3d render", daemon=True)
    # An interrupt while the worker starts is held until the wait below, where
    # it cancels the call: raised before, it would leave the call drawing into
    # memory freed behind it.
    held = []
    previous = signal.signal(signal.SIGINT, lambda number, frame: held.append(number))
    try:
        worker.start()
    except BaseException:
        signal.signal(signal.SIGINT, previous)
        raise
    try:
        signal.signal(signal.SIGINT, previous)
        if held and callable(previous):
            previous(signal.SIGINT, None)
        while not finished.wait(0.05):
            pass
    except BaseException:
        # The call writes into the caller's memory: it is waited for however
        # often the wait is interrupted (and not by Thread.join, which an
        # interrupt leaves taking a running thread for ended).
        cancel()
        while not finished.is_set():
            try:
                finished.wait()
            except BaseException:
                cancel()
        raise
    returned, value = outcome[0]
    if not returned:
        raise value
    return value


def _empty_picture(width, height):
    """A picture for the library to write into, and the address of its pixels."""
    numpy = _numpy()
    if numpy:
        picture = numpy.empty((height, width, 4), dtype=numpy.uint8)
        return picture, picture.ctypes.data, None
    picture = Pixels(width, height)
    pixels = (ctypes.c_char * len(picture)).from_buffer(picture)
    return picture, ctypes.addressof(pixels), pixels


def frames(design, count, width=None, height=None, scale=None, **options):
    """Yields count pictures of the design as it is sewn, the last the whole design.

    Picture i of count (from 1) is, bit for bit, render(design, width, height,
    scale, until_stitch=stitches * i // count, **options): the frames of an
    animation, evenly spread over the stitch records. Each is drawn on from
    the one before, so all of them cost about one render of the whole design
    and the pixels of each frame (with random_variation each is rendered
    afresh, as the C runtime's rand() cannot be held between frames). Size
    and options are those of render; until_stitch and until_block are the
    frames' own.
    """
    if not isinstance(design, Design):
        raise TypeError(f"frames() needs a draw3d.Design, not {type(design).__name__}")
    count = _integer(count, "count")
    if count < 1:
        raise ValueError(f"frames(): count is 1 or more, not {count}")
    if "until_stitch" in options or "until_block" in options:
        raise TypeError("frames() spreads the frames itself: no until_stitch or until_block")
    struct, keep = _options(options)
    with design._use() as handle:
        width, height = _picture_size(handle, struct, width, height, scale)
        stitches = _lib.draw3d_stitch_count(handle)
    if struct.random_variation:
        for i in range(1, count + 1):
            struct.until_stitch = stitches * i // count
            with design._use() as handle:
                picture, address, _pixels = _empty_picture(width, height)
                _check(_interruptible(lambda: _lib.draw3d_cancel(handle),
                                      lambda: _lib.draw3d_render(handle, ctypes.byref(struct), width, height, address,
                                                                 width * 4)))
            yield picture
        return
    # The design is kept for the sequence, which holds its stitches, until the last frame or the generator's end.
    with design._use() as handle:
        sequence = ctypes.c_void_p()
        _check(_lib.draw3d_frames_start(handle, ctypes.byref(struct), width, height, ctypes.byref(sequence)))
        try:
            for i in range(1, count + 1):
                picture, address, _pixels = _empty_picture(width, height)
                end = stitches * i // count
                _check(_interruptible(lambda: _lib.draw3d_frames_cancel(sequence),
                                      lambda: _lib.draw3d_frames_render(sequence, end, address, width * 4)))
                yield picture
        finally:
            _lib.draw3d_frames_free(sequence)


def _box(size):
    if isinstance(size, (tuple, list)):
        width, height = (_integer(side, "size", 1, _LARGEST_SIDE) for side in size)
        return width, height
    side = _integer(size, "size", 1, _LARGEST_SIDE)
    return side, side


def _thumbnail_size(design, size):
    """The thumbnail's width and height for a box."""
    if not isinstance(design, Design):
        raise TypeError(f"thumbnail() needs a draw3d.Design, not {type(design).__name__}")
    box_width, box_height = _box(size)
    width, height = ctypes.c_int(), ctypes.c_int()
    with design._use() as handle:
        _check(_lib.draw3d_thumbnail_size(handle, box_width, box_height, ctypes.byref(width), ctypes.byref(height)))
    return width.value, height.value


def _thumbnail_pixels(design, size, threads):
    """The thumbnail's pixels and its pixels a metre (0, 0 when the units are not known)."""
    width, height = _thumbnail_size(design, size)
    box_width, box_height = _box(size)
    threads = _integer(threads, "threads", 1, 1024)
    width, height = ctypes.c_int(width), ctypes.c_int(height)
    with design._use() as handle:
        numpy = _numpy()
        if numpy:
            picture = numpy.empty((height.value, width.value, 4), dtype=numpy.uint8)
            address = picture.ctypes.data
        else:
            picture = Pixels(width.value, height.value)
            address = ctypes.addressof((ctypes.c_char * len(picture)).from_buffer(picture))
        x_per_metre, y_per_metre = ctypes.c_uint32(), ctypes.c_uint32()
        _check(_interruptible(lambda: _lib.draw3d_cancel(handle),
                              lambda: _lib.draw3d_thumbnail(handle, box_width, box_height, threads, address,
                                                            width.value * 4, ctypes.byref(x_per_metre),
                                                            ctypes.byref(y_per_metre))))
    return picture, (x_per_metre.value, y_per_metre.value)


def thumbnail(design, size=256, threads=1):
    """The picture of "draw3d thumbnail -s SIZE": the design fitted inside size x size (or a (width, height) box).

    Its longer side fills the box, its shape kept, on a transparent ground in
    the realistic look, as file managers show designs; in the design's own
    threads (or those of a thread-colour file read with it). threads draw it
    together, to the same pixels. An array (or Pixels) as render gives.
    """
    return _thumbnail_pixels(design, size, threads)[0]


def save_thumbnail(design, path, size=256, format=None, quality=None, threads=1):
    """Draws the design's thumbnail and writes it as save does, with its physical size where the units are known.

    As PNG, the very file "draw3d thumbnail -s SIZE IN OUT" writes; format and
    quality as save takes them.
    """
    picture, (x_per_metre, y_per_metre) = _thumbnail_pixels(design, size, threads)
    _save(picture, path, format, quality, None, None, x_per_metre, y_per_metre)


def save_png(picture: Any, path: _PathLike, width: Optional[int] = None, height: Optional[int] = None) -> None:
    """Writes RGBA pixels as an 8-bit PNG file (RGB when every pixel is opaque), as the command writes its pictures.

    picture is what render gives (a numpy array of shape (height, width, 4),
    uint8, rows in any stride, or a Pixels), or any bytes-like object of that
    layout with width and height given. The file is written beside its place
    and renamed into it, so that a failure leaves no partial file and keeps an
    older one. No physical size is written. Raises Draw3dError when the file
    cannot be written.
    """
    path = os.fsdecode(os.fspath(path))
    address, width, height, stride, _keep = _pixel_layout(picture, width, height, "save_png")
    code = _lib.draw3d_write_png(_c_path(path, "path"), address, width, height, stride)
    _check_written(code, path)


# The picture formats of draw3d_write_picture.
_PICTURE_FORMATS = {None: -1, "png": 0, "webp": 1, "jpeg": 2, "jpg": 2}


def save(picture, path, format=None, quality=None, width=None, height=None):
    """Writes RGBA pixels as a PNG, WebP or JPEG file, as "draw3d render -o path" does with --format and --quality.

    format is "png", "webp" or "jpeg" ("jpg"); without it the path's
    extension (.png, .webp, .jpg, .jpeg) chooses. WebP is lossless without a
    quality and lossy with one (1 to 100), the alpha kept either way; JPEG
    (quality 1 to 100, default 90) is for opaque pixels only. The pixels are
    taken as save_png takes them, and the file is written as atomically.
    picture_formats() tells which formats this build writes. Raises
    Draw3dError when the file cannot be written or this build does not write
    the format, ValueError for a format, quality or pixels it does not take.
    """
    _save(picture, path, format, quality, width, height, 0, 0)


def _save(picture, path, format, quality, width, height, x_per_metre, y_per_metre):
    path = os.fsdecode(os.fspath(path))
    key = format.lower() if isinstance(format, str) else format
    if key not in _PICTURE_FORMATS:
        raise ValueError(f"save(): format is png, webp or jpeg, not {format!r}")
    if key is None and os.path.splitext(path)[1].lower().lstrip(".") not in _PICTURE_FORMATS:
        raise ValueError(f"save(): {path}: name the picture .png, .webp or .jpg, or give format")
    if quality is not None:
        quality = _integer(quality, "quality", 1, 100)
        if _PICTURE_FORMATS[key or os.path.splitext(path)[1].lower().lstrip(".")] == 0:
            raise ValueError("save(): a quality applies to WebP and JPEG, not to PNG")
    address, width, height, stride, _keep = _pixel_layout(picture, width, height, "save")
    code = _lib.draw3d_write_picture(_c_path(path, "path"), address, width, height, stride, x_per_metre, y_per_metre,
                                     _PICTURE_FORMATS[key], quality or 0)
    _check_written(code, path)


def _check_written(code, path):
    """_check for a file written: the file system's usual causes as Python's own errors."""
    if code == _ERROR_FILE:
        # The library keeps the cause to itself; the folder shows the usual ones.
        folder = os.path.dirname(os.path.abspath(path))
        cause = None
        if not os.path.isdir(folder):
            cause = OSError(errno.ENOENT, os.strerror(errno.ENOENT), folder)
        elif not os.access(folder, os.W_OK):
            cause = OSError(errno.EACCES, os.strerror(errno.EACCES), folder)
        if cause is not None:
            raise _file_error(cause, f"{path}: cannot write: {cause.strerror}")
    _check(code, path)


def picture_formats():
    """The picture formats save writes in this build: "png", and "webp" and "jpeg" where it was built with them."""
    return [name for name, number in (("png", 0), ("webp", 1), ("jpeg", 2))
            if _lib.draw3d_picture_format_available(number)]


def _pixel_layout(picture, width, height, caller):
    """Where the pixels lie for the C interface: address, width, height, stride and what must outlive the call."""
    numpy = _numpy()
    if numpy and isinstance(picture, numpy.ndarray):
        if picture.dtype != numpy.uint8 or picture.ndim != 3 or picture.shape[2] != 4:
            raise ValueError(f"{caller}(): pixels are uint8 of shape (height, width, 4), not {picture.dtype} "
                             f"of shape {picture.shape}")
        if picture.strides[1:] != (4, 1) or picture.strides[0] < 4 * picture.shape[1]:
            picture = numpy.ascontiguousarray(picture)
        height, width = picture.shape[:2]
        return picture.ctypes.data, width, height, picture.strides[0], picture
    if width is None or height is None:
        width = getattr(picture, "width", None)
        height = getattr(picture, "height", None)
    if width is None or height is None:
        raise TypeError(f"{caller}(): give width and height for pixels that do not carry them")
    width, height = _integer(width, "width"), _integer(height, "height")
    view = memoryview(picture).cast("B")
    if width < 1 or height < 1 or view.nbytes != width * height * 4:
        raise ValueError(f"{caller}(): {view.nbytes} bytes are not {width} x {height} RGBA pixels")
    if view.readonly:
        keep = bytes(view)
        address = ctypes.cast(ctypes.c_char_p(keep), ctypes.c_void_p).value
    else:
        keep = (ctypes.c_char * view.nbytes).from_buffer(view)
        address = ctypes.addressof(keep)
    return address, width, height, width * 4, keep


def __dir__() -> List[str]:
    return __all__
