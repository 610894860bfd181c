"""Catalogues of designs on Dask: a thumbnail and the facts of every design of a folder tree.

    import draw3d.catalogue
    draw3d.catalogue.run("designs/", "catalogue/")          # a local cluster, one worker a core
    draw3d.catalogue.run("designs/", "catalogue/", client=Client("tcp://scheduler:8786"))

or from a shell:

    python -m draw3d.catalogue designs/ catalogue/ [--scheduler ADDRESS] [--workers N]

For each design SOURCE/a/rose.pes the job writes DESTINATION/a/rose.pes.png
(or .webp, .jpg) and a line of DESTINATION/index.jsonl: the design's path
relative to SOURCE, its facts (Design.info()), and its thumbnail relative to
DESTINATION, or an error for a design that could not be drawn. Beside the
index: index.parquet where pyarrow is installed, and a contact sheet,
index.html (and page-2.html, ... for large catalogues).

Work goes to the cluster in batches of designs, each one task. A second run
does only what is new or changed (by size and modification time, the
design's and its thread-colour file's) and keeps the rest. Every finished
batch is noted in DESTINATION/.draw3d-catalogue/ as it ends, so a run that is
interrupted (Ctrl-C, a worker killed) loses no finished work; the index is
written whole to a temporary file and renamed into place, and every
thumbnail likewise, so no partial file ever has a final name. Workers on other
machines must see SOURCE and DESTINATION at the same paths (shared storage).
"""

import json
import os
import re
import sys
import threading
import time
import uuid

import draw3d
from draw3d import _library

from ._sheet import write_contact_sheet

__all__ = ["run", "Summary", "write_contact_sheet", "INDEX"]

INDEX = "index.jsonl"
"""The index's name inside DESTINATION."""

_STATE = ".draw3d-catalogue"
# What a killed run may leave: this job's own temporary files, beside what it writes.
_OWN_TEMPORARY = re.compile(r"^.+\.[0-9a-f]{32}\.tmp$")
_LOOKS = ("realistic", "exact")
_FORMATS = {"png": "png", "webp": "webp", "jpeg": "jpg", "jpg": "jpg"}
# Designs a task at most, and tasks a worker at least, so that a slow batch
# near the end leaves the others little to wait for.
_MOST_PER_BATCH = 256
_BATCHES_PER_WORKER = 8
# The seconds between progress lines when standard error is not a terminal.
_PROGRESS_EVERY = 60.0


class Summary:
    """What a run did: designs in the catalogue, drawn now, kept from before, failed; and the seconds it took."""

    def __init__(self, total, drawn, kept, failed, seconds):
        self.total, self.drawn, self.kept, self.failed, self.seconds = total, drawn, kept, failed, seconds

    def __repr__(self):
        return (f"Summary(total={self.total}, drawn={self.drawn}, kept={self.kept}, failed={self.failed}, "
                f"seconds={self.seconds:.1f})")


def design_extensions():
    """The extensions of the design files the readers know, lower case, without the dot."""
    return frozenset(_library.lib.draw3d_design_extensions().decode("ascii").split())


def _designs(source, destination):
    """(relative path with '/', absolute path) of every design, sorted; the destination's own tree left out."""
    extensions = design_extensions()
    skip = os.path.realpath(destination)
    if isinstance(source, (str, bytes, os.PathLike)):
        root = os.path.abspath(os.fsdecode(os.fspath(source)))
        if not os.path.isdir(root):
            raise NotADirectoryError(f"{root}: not a folder of designs")
        found = []
        for folder, folders, files in os.walk(root):
            folders[:] = sorted(f for f in folders if os.path.realpath(os.path.join(folder, f)) != skip)
            for name in files:
                if os.path.splitext(name)[1][1:].lower() in extensions:
                    absolute = os.path.join(folder, name)
                    found.append((os.path.relpath(absolute, root).replace(os.sep, "/"), absolute))
        return sorted(found)
    # A list of files: their paths relative to the folder they all lie in.
    paths = [os.path.abspath(os.fsdecode(os.fspath(p))) for p in source]
    if not paths:
        return []
    root = os.path.commonpath([os.path.dirname(p) for p in paths])
    return sorted({os.path.relpath(p, root).replace(os.sep, "/"): p for p in paths}.items())


def _stamp(path, settings, listings):
    """What tells a design to draw again: the settings, its size and time, and those of its thread-colour file."""
    status = os.stat(path)
    stamp = {"size": status.st_size, "mtime_ns": status.st_mtime_ns, "settings": settings}
    side = draw3d._side_thread_file(path, listings)
    if side is not None:
        side_status = os.stat(side)
        stamp["colours"] = [os.path.basename(side), side_status.st_size, side_status.st_mtime_ns]
    return stamp


def _write_atomically(path, text):
    """Writes the text to a temporary file beside path, flushed to the disk, then renames it into place."""
    temporary = f"{path}.{uuid.uuid4().hex}.tmp"
    try:
        with open(temporary, "w", encoding="utf-8") as file:
            file.write(text)
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise


def _save_picture(design, path, settings):
    """The realistic look: the file of "draw3d thumbnail -s SIZE" (or that picture as WebP, JPEG); exact: the
    renderer's own pixels at the thumbnail's size ("draw3d render --size WxH --margin 0 --background none")."""
    if settings["look"] == "realistic":
        draw3d.save_thumbnail(design, path, settings["size"], format=settings["format"], quality=settings["quality"])
        return
    width, height = draw3d._thumbnail_size(design, settings["size"])
    picture = draw3d.render(design, width, height, margin=0, transparent=True)
    draw3d.save(picture, path, format=settings["format"], quality=settings["quality"])


def _draw_batch(batch, destination, settings):
    """A task: draws and saves each design of the batch; gives its index rows."""
    rows = []
    extension = _FORMATS[settings["format"]]
    listings = {}
    for relative, absolute, stamp in batch:
        picture_path = os.path.join(destination, *relative.split("/")) + "." + extension
        row = {"path": relative}
        try:
            os.makedirs(os.path.dirname(picture_path), exist_ok=True)
            with draw3d._read(absolute, None, None, listings) as design:
                facts = design.info()
                _save_picture(design, picture_path, settings)
            row.update(facts)
            row["thumbnail"] = relative + "." + extension
        except (draw3d.Draw3dError, OSError, ValueError) as error:
            row["error"] = str(error)
            # A design that no longer draws keeps no picture of what it was.
            if os.path.exists(picture_path):
                os.remove(picture_path)
        row["stamp"] = stamp
        rows.append(row)
    return rows


def _read_rows(path):
    """The rows of a JSON-lines file; a last line cut short (a part being written when a run stopped) is left out."""
    rows = []
    try:
        with open(path, encoding="utf-8") as file:
            for line in file:
                try:
                    rows.append(json.loads(line))
                except json.JSONDecodeError:
                    break
    except FileNotFoundError:
        pass
    return rows


def _earlier_rows(destination):
    """What earlier runs finished, by path: the index, then the batches noted since."""
    state = os.path.join(destination, _STATE)
    rows = {row["path"]: row for row in _read_rows(os.path.join(destination, INDEX)) if "path" in row}
    if os.path.isdir(state):
        for name in sorted(os.listdir(state)):
            if name.endswith(".jsonl"):
                rows.update((row["path"], row) for row in _read_rows(os.path.join(state, name)) if "path" in row)
    return rows


def _remove_own_temporaries(destination):
    """Removes the index's, the pages' and the batches' temporary files that a killed run left."""
    for folder in (destination, os.path.join(destination, _STATE)):
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                if _OWN_TEMPORARY.match(name):
                    os.remove(os.path.join(folder, name))


def _still_good(row, stamp, destination):
    if row.get("stamp") != stamp:
        return False
    return "error" in row or os.path.isfile(os.path.join(destination, *row["thumbnail"].split("/")))


def _remove_leftovers(destination, thumbnails):
    """Removes the temporary files that a worker killed while saving left beside the thumbnails."""
    by_folder = {}
    for relative in thumbnails:
        folder, _, name = relative.rpartition("/")
        by_folder.setdefault(folder, set()).add(name)
    # The library's temporary names: ".NAME.draw3d-" and six letters or digits.
    pattern = re.compile(r"^\.(.+)\.draw3d-[A-Za-z0-9]{6}$")
    for folder, names in by_folder.items():
        path = os.path.join(destination, *folder.split("/")) if folder else destination
        try:
            entries = os.listdir(path)
        except FileNotFoundError:
            continue
        for entry in entries:
            found = pattern.match(entry)
            if found and found.group(1) in names:
                os.remove(os.path.join(path, entry))


def _usable_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def _batches(work, workers):
    per_batch = max(1, min(_MOST_PER_BATCH, len(work) // max(1, workers * _BATCHES_PER_WORKER)))
    return [work[i:i + per_batch] for i in range(0, len(work), per_batch)]


class _Progress:
    """Dask's progress bar on a terminal (drawn from a thread of its own); otherwise a line a minute."""

    def __init__(self, futures, total, stream):
        self.total, self.stream, self.done, self.failed = total, stream, 0, 0
        self.started = self.last = time.monotonic()
        self.bar = None
        if futures and stream.isatty():
            from distributed import progress
            self.bar = threading.Thread(target=progress, args=(futures,), kwargs={"notebook": False}, daemon=True)
            self.bar.start()

    def advance(self, designs, failed):
        self.done += designs
        self.failed += failed
        now = time.monotonic()
        if self.bar is None and now - self.last >= _PROGRESS_EVERY:
            self.last = now
            rate = self.done / (now - self.started)
            print(f"draw3d catalogue: {self.done:,} of {self.total:,} designs drawn, {self.failed:,} failed, "
                  f"{rate:.1f} a second", file=self.stream, flush=True)

    def finish(self):
        if self.bar is not None:
            self.bar.join(timeout=5)
            print(file=self.stream, flush=True)


def run(source, destination, *, size=256, look="realistic", format="png", quality=None, client=None,
        workers=None, per_page=500, progress=None):
    """Makes or brings up to date the catalogue of the designs in source (a folder, or a list of paths).

    size is the box each thumbnail fits inside (its longer side that many
    pixels); look "realistic" (supersampled as the thread needs) or "exact"
    (the renderer's own pixels); format "png", "webp" or "jpeg", quality for
    WebP and JPEG as draw3d.save takes it. client is a dask.distributed
    Client; without one the job starts a local cluster of `workers` processes
    (default: one a usable core) and closes it at the end. per_page is the
    number of designs on a page of the contact sheet. progress (a text
    stream, default standard error) gets Dask's progress bar when it is a
    terminal and a line a minute otherwise; False for none.

    Returns a Summary. A design that cannot be drawn is in the index with its
    error and stops nothing; a folder that cannot be read raises OSError.
    """
    if look not in _LOOKS:
        raise ValueError(f"look is realistic or exact, not {look!r}")
    if format not in _FORMATS:
        raise ValueError(f"format is png, webp or jpeg, not {format!r}")
    format = "jpeg" if format == "jpg" else format
    if format not in draw3d.picture_formats():
        raise ValueError(f"this build of draw3d writes no {format} pictures")
    if quality is not None:
        if format == "png":
            raise ValueError("a quality applies to WebP and JPEG, not to PNG")
        quality = draw3d._integer(quality, "quality", 1, 100)
    size = draw3d._integer(size, "size", 1, 16383)
    started = time.monotonic()
    destination = os.path.abspath(os.fsdecode(os.fspath(destination)))
    os.makedirs(os.path.join(destination, _STATE), exist_ok=True)
    settings = {"size": size, "look": look, "format": format, "quality": quality, "version": draw3d.__version__}
    designs = _designs(source, destination)
    _remove_own_temporaries(destination)
    earlier = _earlier_rows(destination)

    rows = {}
    work = []
    listings = {}
    for relative, absolute in designs:
        try:
            stamp = _stamp(absolute, settings, listings)
        except OSError as error:
            rows[relative] = {"path": relative, "error": f"{absolute}: {error.strerror or error}"}
            continue
        row = earlier.get(relative)
        if row is not None and _still_good(row, stamp, destination):
            rows[relative] = row
        else:
            work.append((relative, absolute, stamp))
    kept = len(rows)
    extension = _FORMATS[settings["format"]]
    _remove_leftovers(destination, [relative + "." + extension for relative, _ in designs])

    if work:
        own_cluster = None
        if client is None:
            from distributed import Client, LocalCluster
            import logging
            own_cluster = LocalCluster(n_workers=workers or _usable_cores(), threads_per_worker=1, processes=True,
                                       dashboard_address=":0", silence_logs=logging.ERROR)
            client = Client(own_cluster)
        try:
            _run_batches(client, work, destination, settings, rows, progress)
        finally:
            if own_cluster is not None:
                client.close()
                own_cluster.close()
        _remove_leftovers(destination, [relative + "." + extension for relative, _, _ in work])

    ordered = [rows[relative] for relative, _ in designs if relative in rows]
    _write_index(destination, ordered)
    write_contact_sheet(destination, ordered, per_page=per_page)
    state = os.path.join(destination, _STATE)
    for name in os.listdir(state):
        os.remove(os.path.join(state, name))
    os.rmdir(state)
    failed = sum("error" in row for row in ordered)
    return Summary(len(ordered), len(ordered) - kept, kept, failed, time.monotonic() - started)


def _run_batches(client, work, destination, settings, rows, progress):
    """Runs the batches on the cluster, noting each one's rows in the state folder as it ends."""
    from distributed import as_completed

    workers = max(1, len(client.scheduler_info().get("workers", {})))
    batches = _batches(work, workers)
    futures = client.map(_draw_batch, batches, destination=destination, settings=settings, pure=False)
    stream = sys.stderr if progress is None else progress
    meter = _Progress(futures, len(work), stream) if stream else None
    state = os.path.join(destination, _STATE)
    try:
        for future in as_completed(futures):
            batch_rows = future.result()
            _write_atomically(os.path.join(state, f"{uuid.uuid4().hex}.jsonl"),
                              "".join(json.dumps(row, ensure_ascii=False) + "\n" for row in batch_rows))
            rows.update((row["path"], row) for row in batch_rows)
            if meter is not None:
                meter.advance(len(batch_rows), sum("error" in row for row in batch_rows))
            future.release()
    except BaseException:
        client.cancel(futures)
        raise
    if meter is not None:
        meter.finish()


def _write_index(destination, rows):
    _write_atomically(os.path.join(destination, INDEX),
                      "".join(json.dumps(row, ensure_ascii=False) + "\n" for row in rows))
    try:
        import pyarrow
        import pyarrow.parquet
    except ImportError:
        return
    table = pyarrow.Table.from_pylist([_flat_row(row) for row in rows], schema=_parquet_schema(pyarrow))
    temporary = os.path.join(destination, f"index.parquet.{uuid.uuid4().hex}.tmp")
    try:
        pyarrow.parquet.write_table(table, temporary)
        os.replace(temporary, os.path.join(destination, "index.parquet"))
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise


# The index's columns in Parquet: the facts, with threads and blocks as lists of structs.
_COUNTS = ("records", "stitches", "jumps", "trims", "colour_changes", "stops", "sequins")


def _parquet_schema(pa):
    thread = pa.struct([("colour", pa.string()), ("name", pa.string()), ("code", pa.string()),
                        ("source", pa.string())])
    block = pa.struct([("thread", pa.int64()), ("stitches", pa.int64())])
    return pa.schema([("path", pa.string()), ("thumbnail", pa.string()), ("error", pa.string()),
                      ("file", pa.string()), ("format", pa.string()), ("width_mm", pa.float64()),
                      ("height_mm", pa.float64()), ("units_per_mm", pa.float64()), ("width", pa.int64()),
                      ("height", pa.int64()), ("extent", pa.list_(pa.int64())),
                      *[(name, pa.int64()) for name in _COUNTS],
                      ("colours_from", pa.string()), ("threads", pa.list_(thread)), ("blocks", pa.list_(block)),
                      ("warnings", pa.list_(pa.string()))])


def _flat_row(row):
    names = ("path", "thumbnail", "error", "file", "format", "width_mm", "height_mm", "units_per_mm", "width",
             "height", "extent", *_COUNTS, "colours_from", "threads", "blocks", "warnings")
    return {name: row.get(name) for name in names}
