"""The desktop pieces through their real clients: the MIME database, tumbler,
gdk-pixbuf (through GObject introspection and gdk-pixbuf-thumbnailer) and a Qt
program, each in scratch folders, against the pixels of `draw3d thumbnail`.

    desktop_tests.py CHECK --prefix INSTALLED --build BUILD_DIR [--qt-reader PROGRAM]

CHECK is mime, tumbler, pixbuf or qt; INSTALLED is a `cmake --install` tree.
The designs are one written here (a DST) and, when DRAW3D_SAMPLES names a
folder, every sample in a format the MIME package names.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import xml.etree.ElementTree as ET

MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def mime_package(prefix, weighted=None, flat=False):
    """The installed package (or, `flat`, the one in the folder `prefix`):
    {extension: (type, has magic)}; `weighted`, when given, gets the
    extensions named with a low weight (shared with other kinds of file)."""
    folder = prefix if flat else os.path.join(prefix, "share", "mime", "packages")
    root = ET.parse(os.path.join(folder, "draw3d.xml")).getroot()
    types = {}
    for mime in root.findall(MIME_NS + "mime-type"):
        magic = mime.find(MIME_NS + "magic") is not None
        for glob in mime.findall(MIME_NS + "glob"):
            types[glob.get("pattern")[2:]] = (mime.get("type"), magic)
            if weighted is not None and glob.get("weight") is not None:
                weighted.add(glob.get("pattern")[2:])
    return types


def dst_record(dx, dy, jump=False):
    """One 3-byte DST record (y up), balanced ternary weights 1, 3, 9, 27, 81."""
    weights = [(0, 0x01, 0x02, 0x80, 0x40), (1, 0x01, 0x02, 0x80, 0x40), (0, 0x04, 0x08, 0x20, 0x10),
               (1, 0x04, 0x08, 0x20, 0x10), (2, 0x04, 0x08, 0x20, 0x10)]
    record = [0, 0, 0x03 | (0x80 if jump else 0)]
    for byte, x_plus, x_minus, y_plus, y_minus in weights:
        x_digit = (dx % 3 + 1) % 3 - 1
        y_digit = (dy % 3 + 1) % 3 - 1
        record[byte] |= x_plus if x_digit > 0 else x_minus if x_digit < 0 else 0
        record[byte] |= y_plus if y_digit > 0 else y_minus if y_digit < 0 else 0
        dx, dy = (dx - x_digit) // 3, (dy - y_digit) // 3
    return bytes(record)


def written_dst():
    """A zigzag band with a jump and a colour change, 40 by 10 mm."""
    header = b"LA:ZIGZAG          \rST:    100\rCO:  1\r\x1a"
    body = b""
    for i in range(60):
        body += dst_record(6, 100 if i % 2 == 0 else -100)
    body += dst_record(0, 30, jump=True) + bytes([0, 0, 0xC3])
    for i in range(20):
        body += dst_record(12, 5 if i % 2 == 0 else -5)
    return header.ljust(512, b" ") + body + bytes([0, 0, 0xF3])


def designs(folder, types):
    """Design files to check, each a path: the written DST and the samples."""
    found = [os.path.join(folder, "zigzag.dst")]
    with open(found[0], "wb") as out:
        out.write(written_dst())
    samples = os.environ.get("DRAW3D_SAMPLES", "")
    if samples and os.path.isdir(samples):
        for name in sorted(os.listdir(samples)):
            if os.path.splitext(name)[1][1:].lower() in types:
                found.append(os.path.join(samples, name))
    return found


def scratch_environment(scratch, prefix):
    """HOME and the XDG folders in the scratch folder, the installed command first on PATH."""
    env = dict(os.environ)
    for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                      ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "runtime")):
        env[name] = os.path.join(scratch, sub)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    env["XDG_DATA_DIRS"] = "/usr/share"
    env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "")
    env["GIO_USE_VFS"] = "local"
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return env


def install_mime_database(env, prefix):
    packages = os.path.join(env["XDG_DATA_HOME"], "mime", "packages")
    os.makedirs(packages, exist_ok=True)
    shutil.copy(os.path.join(prefix, "share", "mime", "packages", "draw3d.xml"), packages)
    subprocess.run(["update-mime-database", os.path.join(env["XDG_DATA_HOME"], "mime")], env=env, check=True)


def gio_type(path, env):
    out = subprocess.run(["gio", "info", "-a", "standard::content-type", path], env=env, check=True,
                         capture_output=True, text=True).stdout
    match = re.search(r"standard::content-type: (\S+)", out)
    return match.group(1) if match else None


def xdg_type(path, env):
    return subprocess.run(["xdg-mime", "query", "filetype", path], env=env, check=True, capture_output=True,
                          text=True).stdout.strip()


def command_thumbnail(prefix, design, folder, size):
    out = os.path.join(folder, os.path.basename(design) + ".%d.png" % size)
    subprocess.run([os.path.join(prefix, "bin", "draw3d"), "thumbnail", "-s", str(size), design, out], check=True)
    return out


def pixels(pixbuf):
    """Width, height and the RGBA rows without padding."""
    from gi.repository import GdkPixbuf  # noqa: F401
    width, height, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
    if not pixbuf.get_has_alpha():
        pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
        stride = pixbuf.get_rowstride()
    data = pixbuf.get_pixels()
    return width, height, b"".join(data[y * stride:y * stride + 4 * width] for y in range(height))


def png_pixels(path):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    return pixels(GdkPixbuf.Pixbuf.new_from_file(path))


def same_pixels(actual, expected, what):
    if actual[:2] != expected[:2]:
        fail("%s: %dx%d, the command's is %dx%d" % ((what,) + actual[:2] + expected[:2]))
    if actual[2] != expected[2]:
        differ = sum(1 for i in range(0, len(actual[2]), 4) if actual[2][i:i + 4] != expected[2][i:i + 4])
        fail("%s: %d pixels differ from the command's" % (what, differ))


def check_mime(args):
    """The type of every extension by name, and of each design by name and, where
    the format has a signature, by content alone (a copy without extension)."""
    weighted = set()
    types = mime_package(args.prefix, weighted)
    with tempfile.TemporaryDirectory() as scratch:
        env = scratch_environment(scratch, args.prefix)
        named = os.path.join(scratch, "named")
        os.makedirs(named)
        for extension in types:
            for spelling in (extension, extension.upper()):
                with open(os.path.join(named, "design." + spelling), "wb") as out:
                    out.write(b"\x01\x02\x03\x04")
        # What the system's own types say of the names before the package is there.
        before = {name: gio_type(os.path.join(named, name), env) for name in os.listdir(named)}
        install_mime_database(env, args.prefix)
        for extension, (mime, _) in types.items():
            for spelling in (extension, extension.upper()):
                path = os.path.join(named, "design." + spelling)
                # An extension shared with another kind of file stays that kind's.
                other = before["design." + spelling]
                wanted = other if extension in weighted and other != "application/octet-stream" else mime
                for asked in (gio_type(path, env), xdg_type(path, env)):
                    if asked != wanted:
                        fail("design.%s is %s, not %s" % (spelling, asked, wanted))
        checked = 0
        for design in designs(scratch, types):
            mime, magic = types[os.path.splitext(design)[1][1:].lower()]
            unnamed = os.path.join(scratch, "unnamed-%d" % checked)
            shutil.copy(design, unnamed)
            for client in (gio_type, xdg_type):
                if client(design, env) != mime:
                    fail("%s is %s by name, not %s" % (design, client(design, env), mime))
                if magic and client(unnamed, env) != mime:
                    fail("%s is %s by content, not %s" % (design, client(unnamed, env), mime))
            checked += 1
        for name in ("notes.txt", "table.csv", "data.json"):
            path = os.path.join(named, name)
            with open(path, "w") as out:
                out.write("0 0\n10 10\n")
            if gio_type(path, env).startswith("application/x-embroidery") or \
                    xdg_type(path, env).startswith("application/x-embroidery"):
                fail(name + " is taken for a design")
        print("%d extensions by name, %d designs by name and content" % (len(types), checked))


def check_tumbler(args):
    """tumbler on a private bus, only the .thumbnailer files answering, makes
    the large thumbnail of each design with the command's pixels."""
    types = mime_package(args.prefix)
    with tempfile.TemporaryDirectory() as scratch:
        env = scratch_environment(scratch, args.prefix)
        install_mime_database(env, args.prefix)
        thumbnailers = os.path.join(env["XDG_DATA_HOME"], "thumbnailers")
        os.makedirs(thumbnailers)
        shutil.copy(os.path.join(args.prefix, "share", "thumbnailers", "draw3d.thumbnailer"), thumbnailers)
        # Every other thumbnailer is kept out.
        rc = os.path.join(env["XDG_CONFIG_HOME"], "tumbler")
        os.makedirs(rc)
        with open(os.path.join(rc, "tumbler.rc"), "w") as out:
            for section in ("TypeNameThumbnailer", "JPEGThumbnailer", "PixbufThumbnailer", "FontThumbnailer",
                            "PopplerThumbnailer", "GstThumbnailer", "OdfThumbnailer", "FfmpegThumbnailer",
                            "RawThumbnailer", "CoverThumbnailer", "GepubThumbnailer"):
                out.write("[%s]\nDisabled=true\n\n" % section)
            out.write("[DesktopThumbnailer]\nDisabled=false\nPriority=1\nMaxFileSize=0\nLocations=\n\n")
        work = os.path.join(scratch, "designs")
        os.makedirs(work)
        files = [shutil.copy(design, work) for design in designs(scratch, types)]
        expected = {path: png_pixels(command_thumbnail(args.prefix, path, scratch, 256)) for path in files}
        tumblerd = [path for path in ("/usr/lib/%s/tumbler-1/tumblerd" % multiarch(), "/usr/lib/tumbler-1/tumblerd")
                    if os.path.exists(path)]
        if not tumblerd:
            fail("tumblerd is not installed")
        inner = [sys.executable, os.path.abspath(__file__), "tumbler-client", "--tumblerd", tumblerd[0]] + files
        result = subprocess.run(["dbus-run-session", "--"] + inner, env=env, timeout=120)
        if result.returncode != 0:
            fail("the D-Bus client failed")
        for path in files:
            uri = "file://" + urllib.parse.quote(path)
            cached = os.path.join(env["XDG_CACHE_HOME"], "thumbnails", "large",
                                  hashlib.md5(uri.encode()).hexdigest() + ".png")
            if not os.path.exists(cached):
                fail("no thumbnail of %s in the cache" % path)
            same_pixels(png_pixels(cached), expected[path], "tumbler's thumbnail of " + os.path.basename(path))
        print("%d thumbnails from tumbler" % len(files))


def multiarch():
    try:
        return subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True, text=True,
                              check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "x86_64-linux-gnu"


def tumbler_client(args):
    """Inside the private bus: starts tumblerd, queues the files and waits for them."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
    daemon = subprocess.Popen([args.tumblerd])
    try:
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        name = "org.freedesktop.thumbnails.Thumbnailer1"
        for _ in range(200):
            owner = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", (name,)), None, 0, -1, None)
            if owner.unpack()[0]:
                break
            time.sleep(0.05)
        else:
            fail("tumblerd did not take its name on the bus")
        loop = GLib.MainLoop()
        state = {"errors": [], "ready": set(), "finished": False}

        def signal(connection, sender, path, interface, member, parameters):
            values = parameters.unpack()
            if member == "Ready":
                state["ready"].update(values[1])
            elif member == "Error":
                state["errors"].append("%s: %s" % (values[1], values[3]))
            elif member == "Finished":
                state["finished"] = True
                loop.quit()

        bus.signal_subscribe(None, "org.freedesktop.thumbnails.Thumbnailer1", None,
                             "/org/freedesktop/thumbnails/Thumbnailer1", None, Gio.DBusSignalFlags.NONE, signal)
        uris = ["file://" + urllib.parse.quote(path) for path in args.files]
        mime_types = [Gio.content_type_guess(path, None)[0] for path in args.files]
        bus.call_sync(name, "/org/freedesktop/thumbnails/Thumbnailer1", "org.freedesktop.thumbnails.Thumbnailer1",
                      "Queue", GLib.Variant("(asasssu)", (uris, mime_types, "large", "default", 0)), None, 0, -1,
                      None)
        GLib.timeout_add_seconds(60, loop.quit)
        loop.run()
        if not state["finished"] or state["errors"] or state["ready"] != set(uris):
            fail("tumbler: finished %s, errors %s, ready %d of %d" % (state["finished"], state["errors"],
                                                                       len(state["ready"]), len(uris)))
    finally:
        daemon.terminate()
        daemon.wait()


def loaders_cache(scratch, build):
    """A loaders cache of the system's loaders and the one built here."""
    import glob
    query = os.environ.get("DRAW3D_PIXBUF_QUERY_LOADERS", "gdk-pixbuf-query-loaders")
    system = subprocess.run(["pkg-config", "--variable", "gdk_pixbuf_moduledir", "gdk-pixbuf-2.0"],
                            capture_output=True, text=True, check=True).stdout.strip()
    modules = sorted(glob.glob(os.path.join(system, "*.so"))) + [os.path.join(build, "libpixbufloader-draw3d.so")]
    cache = os.path.join(scratch, "loaders.cache")
    with open(cache, "w") as out:
        subprocess.run([query] + modules, stdout=out, check=True)
    return cache


def check_pixbuf(args):
    """GdkPixbuf through introspection and gdk-pixbuf-thumbnailer, with the loader in a scratch cache."""
    types = mime_package(args.prefix)
    with tempfile.TemporaryDirectory() as scratch:
        env = scratch_environment(scratch, args.prefix)
        install_mime_database(env, args.prefix)
        env["GDK_PIXBUF_MODULE_FILE"] = loaders_cache(scratch, args.build)
        files = designs(scratch, types)
        script = os.path.join(scratch, "open.py")
        with open(script, "w") as out:
            out.write(PIXBUF_CLIENT)
        bad = os.path.join(scratch, "bad.pes")
        with open(bad, "wb") as out:
            out.write(b"#PES0001 not a design")
        for size in (256, 100):
            for design in files:
                expected = png_pixels(command_thumbnail(args.prefix, design, scratch, size))
                shown = "%s at %d" % (os.path.basename(design), size)
                opened = os.path.join(scratch, "opened.png")
                result = subprocess.run([sys.executable, script, design, str(size), opened], env=env,
                                        capture_output=True, text=True)
                if result.returncode != 0:
                    fail("GdkPixbuf could not open %s: %s" % (shown, result.stderr.strip()))
                same_pixels(png_pixels(opened), expected, "GdkPixbuf's " + shown)
                thumbnail = os.path.join(scratch, "thumbnailer.png")
                subprocess.run(["gdk-pixbuf-thumbnailer", "-s", str(size), design, thumbnail], env=env, check=True)
                same_pixels(png_pixels(thumbnail), expected, "gdk-pixbuf-thumbnailer's " + shown)
        result = subprocess.run([sys.executable, script, bad, "256", os.path.join(scratch, "bad.png")], env=env,
                                capture_output=True, text=True)
        if result.returncode != 2 or "read as PES" not in result.stderr:
            fail("a bad file: status %d, %s" % (result.returncode, result.stderr.strip()))
        result = subprocess.run([sys.executable, script, files[0], "256", os.path.join(scratch, "stop.png"),
                                 "cancelled"], env=env, capture_output=True, text=True)
        if result.returncode != 3 or "the program stopped it" not in result.stderr:
            fail("an opening with its cancellable cancelled: status %d, %s" % (result.returncode,
                                                                               result.stderr.strip()))
        print("%d designs through GdkPixbuf and gdk-pixbuf-thumbnailer; a bad file a GError, "
              "a cancelled opening G_IO_ERROR_CANCELLED" % len(files))


# Opens a design at a size through GdkPixbuf and saves what it got; a GError
# is printed and ends the program with status 2, or 3 for G_IO_ERROR_CANCELLED.
# With "cancelled" after the arguments, it opens the design with a cancelled
# GCancellable pushed as the thread's current one.
PIXBUF_CLIENT = """
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib
if sys.argv[4:] == ["cancelled"]:
    cancellable = Gio.Cancellable()
    cancellable.cancel()
    cancellable.push_current()
try:
    pixbuf = GdkPixbuf.Pixbuf.new_from_file_at_size(sys.argv[1], int(sys.argv[2]), int(sys.argv[2]))
except GLib.Error as error:
    print(error.message, file=sys.stderr)
    sys.exit(3 if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.CANCELLED) else 2)
pixbuf.savev(sys.argv[3], "png", [], [])
"""


def check_qt(args):
    """A QImageReader program (offscreen) reads each design at a scaled size."""
    types = mime_package(args.prefix)
    with tempfile.TemporaryDirectory() as scratch:
        env = scratch_environment(scratch, args.prefix)
        env["QT_QPA_PLATFORM"] = "offscreen"
        env["QT_PLUGIN_PATH"] = args.qt_plugins
        checked = 0
        for size in (256, 100):
            for design in designs(scratch, types):
                expected = png_pixels(command_thumbnail(args.prefix, design, scratch, size))
                read = os.path.join(scratch, "read.png")
                result = subprocess.run([args.qt_reader, design, str(size), read], env=env, capture_output=True,
                                        text=True)
                if result.returncode != 0:
                    fail("QImageReader could not read %s: %s" % (design, result.stderr.strip()))
                same_pixels(png_pixels(read), expected, "QImageReader's %s at %d" % (os.path.basename(design), size))
                checked += 1
        bad = os.path.join(scratch, "bad.pes")
        with open(bad, "wb") as out:
            out.write(b"#PES0001 not a design")
        result = subprocess.run([args.qt_reader, bad, "256", os.path.join(scratch, "bad.png")], env=env,
                                capture_output=True, text=True)
        if result.returncode != 2:
            fail("a bad file: status %d, %s" % (result.returncode, result.stderr.strip()))
        design = designs(scratch, types)[0]
        result = subprocess.run([args.qt_reader, "--interrupted", design, "256", os.path.join(scratch, "stop.png")],
                                env=env, capture_output=True, text=True)
        if result.returncode != 2 or "the program stopped it" not in result.stderr:
            fail("a reading on a thread asked to stop: status %d, %s" % (result.returncode, result.stderr.strip()))
        print("%d reads through QImageReader; a bad file an error, a reading asked to stop stopped" % checked)


def list_designs(args):
    """Writes the DST into --out and prints every design's path, one a line (for the Windows test)."""
    types = mime_package(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mime"), flat=True)
    for path in designs(args.out, types):
        print(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["mime", "tumbler", "pixbuf", "qt", "tumbler-client", "designs"])
    parser.add_argument("--out")
    parser.add_argument("--prefix")
    parser.add_argument("--build")
    parser.add_argument("--qt-reader")
    parser.add_argument("--qt-plugins")
    parser.add_argument("--tumblerd")
    parser.add_argument("files", nargs="*")
    args = parser.parse_intermixed_args()
    {"mime": check_mime, "tumbler": check_tumbler, "pixbuf": check_pixbuf, "qt": check_qt,
     "tumbler-client": tumbler_client, "designs": list_designs}[args.check](args)


if __name__ == "__main__":
    main()
