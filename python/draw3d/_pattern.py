"""A pyembroidery pattern as draw3d's stitch text, which the library reads as any design file.

pyembroidery keeps a pattern as records [x, y, command] at absolute positions
in 0.1 mm with y running down, the library's own units and axes, and its
threads as a list taken in turn by the colour blocks, as the library takes a
design's threads by colour index. The records are turned into stitches as the
library's readers turn a file's records: a command that stops or changes the
thread somewhere else first travels there by a jump.
"""

import math

# pyembroidery's command codes: the low byte of a record's command; the bytes
# above it carry thread, needle and order numbers.
COMMAND_MASK = 0xFF
STITCH = 0
JUMP = 1
TRIM = 2
STOP = 3
END = 4
COLOR_CHANGE = 5
SEQUIN_MODE = 6
SEQUIN_EJECT = 7
NEEDLE_SET = 9

_SHORT_MIN = -32768
_SHORT_MAX = 32767


class PatternError(ValueError):
    """A pattern whose records cannot be stitches; the caller gives it its own exception."""


def _coordinate(value, index, axis):
    try:
        number = float(value)
    except (TypeError, ValueError):
        raise PatternError(f"record {index}: {axis} is not a number: {value!r}") from None
    if not math.isfinite(number):
        raise PatternError(f"record {index}: {axis} is not finite: {value!r}")
    rounded = math.floor(number + 0.5)
    if rounded < _SHORT_MIN or rounded > _SHORT_MAX:
        raise PatternError(f"record {index}: {axis} {rounded} is outside {_SHORT_MIN}..{_SHORT_MAX} "
                           "(0.1 mm units)")
    return rounded


def _quoted(text):
    """A thread name or code as the stitch text quotes it: UTF-8, with \\", \\\\ and \\xHH escapes."""
    out = bytearray(b'"')
    for byte in text.encode("utf-8", "replace"):
        if byte in (0x22, 0x5C):
            out += b"\\" + bytes([byte])
        elif byte < 0x20 or byte == 0x7F:
            out += b"\\x%02x" % byte
        else:
            out.append(byte)
    out += b'"'
    return out.decode("utf-8")


def _thread_colour(thread, index):
    colour = getattr(thread, "color", None)
    if isinstance(colour, int) and not isinstance(colour, bool):
        return colour & 0xFFFFFF
    hex_color = getattr(thread, "hex_color", None)
    if callable(hex_color):
        text = str(hex_color()).lstrip("#")
        if len(text) in (6, 8):
            try:
                return int(text[:6], 16)
            except ValueError:
                pass
    raise PatternError(f"thread {index}: no colour (neither an int .color nor a .hex_color() of #rrggbb)")


def _thread_line(thread, index):
    line = f"thread #{_thread_colour(thread, index):06x}"
    for key, attribute in (("name", "description"), ("code", "catalog_number")):
        value = getattr(thread, attribute, None)
        if value:
            line += f" {key}={_quoted(str(value))}"
    return line


def pattern_text(pattern):
    """The stitch text of a pattern, and the number of records whose commands draw nothing here."""
    try:
        records = pattern.stitches
    except AttributeError:
        raise PatternError("the pattern has no .stitches") from None
    threads = getattr(pattern, "threadlist", None) or []
    lines = ["# a pattern's records [x, y, command], 0.1 mm, y down", "units=10"]
    lines.extend(_thread_line(thread, i) for i, thread in enumerate(threads))
    first_stitch = len(lines)

    x = y = 0
    colour = 0
    sequin_mode = False
    records_in_block = 0  # records since the thread last changed
    left_out = 0

    def add(to_x, to_y, kind):
        lines.append(f"{to_x} {to_y} {kind} color={colour}" if colour else f"{to_x} {to_y} {kind}")

    def travel(to_x, to_y):
        # A stop or thread change somewhere else travels there first, in the thread it has.
        if (to_x, to_y) != (x, y):
            add(to_x, to_y, "jump")

    for index, record in enumerate(records):
        try:
            raw_x, raw_y, raw_command = record[0], record[1], record[2]
            command = int(raw_command) & COMMAND_MASK
        except (TypeError, ValueError, IndexError, KeyError):
            raise PatternError(f"record {index}: not [x, y, command]: {record!r}") from None
        to_x = _coordinate(raw_x, index, "x")
        to_y = _coordinate(raw_y, index, "y")
        if command == STITCH:
            add(to_x, to_y, "normal")
        elif command == JUMP:
            add(to_x, to_y, "jump")
        elif command == TRIM:
            add(to_x, to_y, "trim" if (to_x, to_y) == (x, y) else "jumptrim")
        elif command in (STOP, END):
            travel(to_x, to_y)
            add(to_x, to_y, "stop" if command == STOP else "end")
            if command == END:
                break
        elif command == COLOR_CHANGE:
            travel(to_x, to_y)
            colour = (colour + 1) % 256
            add(to_x, to_y, "color")
            records_in_block = -1
        elif command == NEEDLE_SET:
            # A needle chosen at the start of a block (the first thread, or
            # right after a change) names the thread the block already has.
            travel(to_x, to_y)
            if records_in_block > 0:
                colour = (colour + 1) % 256
                add(to_x, to_y, "color")
            records_in_block = -1
        elif command == SEQUIN_MODE:
            sequin_mode = not sequin_mode
            add(to_x, to_y, "seqstart" if sequin_mode else "seqend")
        elif command == SEQUIN_EJECT:
            add(to_x, to_y, "drop")
        else:
            # Speed changes, the writers' middle-level commands and the like:
            # nothing a sewn picture shows, and no position either.
            left_out += 1
            continue
        records_in_block += 1
        x, y = to_x, to_y
    if len(lines) == first_stitch:
        raise PatternError("the pattern has no records to draw")
    lines.append("")
    return "\n".join(lines).encode("utf-8"), left_out
