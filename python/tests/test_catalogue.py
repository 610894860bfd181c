"""The catalogue job on Dask: index, thumbnails, resuming, a worker killed, a scheduler and workers of their own."""

import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

import pytest

import draw3d
from conftest import EXAMPLES, REPOSITORY

distributed = pytest.importorskip("distributed")
jsonschema = pytest.importorskip("jsonschema")

import draw3d.catalogue as catalogue  # noqa: E402  (after the skip: it needs nothing of Dask to import, its run does)

SCHEMA = json.loads((REPOSITORY / "docs" / "design-info.schema.json").read_text())
CAPI_DATA = REPOSITORY / "tests" / "data" / "capi"
SIZE = 64


@pytest.fixture(scope="module")
def cluster():
    """A local cluster of two worker processes for the module's runs."""
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                                  silence_logs=40) as local, distributed.Client(local) as client:
        yield client


def small_tree(root):
    """Designs at the top and in a subfolder, one with colours beside it, one bad file, and files that are no designs."""
    (root / "sub" / "deeper").mkdir(parents=True)
    for path in EXAMPLES:
        shutil.copyfile(path, root / path.name)
    shutil.copyfile(CAPI_DATA / "sequins.txt", root / "sub" / "zigzag.txt")
    shutil.copyfile(CAPI_DATA / "threads.col", root / "sub" / "zigzag.col")
    shutil.copyfile(EXAMPLES[1], root / "sub" / "deeper" / "Square Copy.TXT")
    (root / "sub" / "bad.dst").write_bytes(b"LA:star\r")
    (root / "notes.md").write_text("not a design\n")
    return sorted(["sequins.txt", "square.txt", "star.txt", "sub/zigzag.txt", "sub/deeper/Square Copy.TXT",
                   "sub/bad.dst"])


def index_rows(destination):
    return [json.loads(line) for line in (destination / "index.jsonl").read_text().splitlines()]


def files_under(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file())


def test_a_catalogue_of_a_small_tree(cluster, command, tmp_path):
    source, destination = tmp_path / "designs", tmp_path / "catalogue"
    source.mkdir()
    paths = small_tree(source)
    summary = catalogue.run(source, destination, size=SIZE, client=cluster, progress=False)
    assert (summary.total, summary.drawn, summary.kept, summary.failed) == (6, 6, 0, 1)
    rows = index_rows(destination)
    assert sorted(row["path"] for row in rows) == paths
    for row in rows:
        design = source / row["path"]
        if row["path"] == "sub/bad.dst":
            assert "thumbnail" not in row and row["error"].startswith(f"{design}: read as DST")
            continue
        facts = {key: value for key, value in row.items() if key not in ("path", "thumbnail", "stamp")}
        jsonschema.validate(facts, SCHEMA)
        assert facts == draw3d.read(design).info()
        assert row["thumbnail"] == row["path"] + ".png"
        if row["path"] == "sub/zigzag.txt":
            # The thumbnail command reads no thread-colour file beside a design; the catalogue does.
            continue
        expected = tmp_path / "expected.png"
        status, _, err = command("thumbnail", "-s", SIZE, design, expected)
        assert status == 0, err
        assert (destination / row["thumbnail"]).read_bytes() == expected.read_bytes(), row["path"]
    assert {t["source"] for t in next(r for r in rows if r["path"] == "sub/zigzag.txt")["threads"]} == {"side-file"}
    sheet = (destination / "index.html").read_text()
    assert all(row["path"].replace(" ", "%20") + ".png" in sheet for row in rows if "error" not in row)
    assert "too short to hold the 512-byte DST header" in sheet
    assert not any(name.startswith(".") or name.endswith(".tmp") for name in files_under(destination)
                   if not name.startswith(".draw3d-catalogue"))

    # Run again: nothing to do, nothing touched; what a killed run would have left is cleared away.
    before = {name: (destination / name).stat().st_mtime_ns for name in files_under(destination)
              if name.endswith(".png")}
    leftovers = [destination / "sub" / ".zigzag.txt.png.draw3d-Ab12Cd", destination / f"index.jsonl.{'0' * 32}.tmp"]
    for leftover in leftovers:
        leftover.write_bytes(b"partial")
    (destination / "sub" / ".hidden.Ab12Cd").write_bytes(b"not ours")
    again = catalogue.run(source, destination, size=SIZE, client=cluster, progress=False)
    assert (again.drawn, again.kept) == (0, 6)
    assert not any(leftover.exists() for leftover in leftovers)
    assert (destination / "sub" / ".hidden.Ab12Cd").exists()
    (destination / "sub" / ".hidden.Ab12Cd").unlink()
    assert {name: (destination / name).stat().st_mtime_ns for name in before} == before
    assert index_rows(destination) == rows

    # A design changed, one fixed, one removed, one added: only those are drawn again.
    shutil.copyfile(EXAMPLES[2], source / "square.txt")
    shutil.copyfile(EXAMPLES[1], source / "sub" / "bad.dst")
    (source / "sequins.txt").unlink()
    shutil.copyfile(EXAMPLES[0], source / "sub" / "new.txt")
    changed = catalogue.run(source, destination, size=SIZE, client=cluster, progress=False)
    assert (changed.total, changed.drawn, changed.failed) == (6, 3, 1)
    rows = {row["path"]: row for row in index_rows(destination)}
    assert "sequins.txt" not in rows and "sub/new.txt" in rows
    assert "error" in rows["sub/bad.dst"]  # now DST records of stitch text: still no design
    assert rows["square.txt"]["stitches"] == draw3d.read(source / "square.txt").info()["stitches"]

    # Other settings draw everything again.
    webp = "webp" in draw3d.picture_formats()
    other = catalogue.run(source, destination, size=32, format="webp" if webp else "png", client=cluster,
                          progress=False)
    assert other.drawn == 6
    if webp:
        assert all(row["thumbnail"].endswith(".webp") for row in index_rows(destination) if "error" not in row)


def test_what_run_refuses(tmp_path):
    with pytest.raises(ValueError, match="look"):
        catalogue.run(tmp_path, tmp_path / "out", look="shiny")
    with pytest.raises(ValueError, match="format"):
        catalogue.run(tmp_path, tmp_path / "out", format="gif")
    with pytest.raises(ValueError, match="not to PNG"):
        catalogue.run(tmp_path, tmp_path / "out", quality=50)
    with pytest.raises(NotADirectoryError):
        catalogue.run(tmp_path / "missing", tmp_path / "out")


def many_designs(root, count):
    """count designs, the example designs in turn, in a few folders."""
    for i in range(count):
        folder = root / f"f{i % 4}"
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(EXAMPLES[i % len(EXAMPLES)], folder / f"d{i:04}.txt")
    return count


def wait_for(condition, seconds=60.0):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise TimeoutError("the catalogue did not get that far")
        time.sleep(0.01)


def finished_batches(destination):
    state = destination / ".draw3d-catalogue"
    return len(list(state.glob("*.jsonl"))) if state.is_dir() else 0


def test_a_worker_killed_midway_loses_nothing_and_draws_each_design_once(tmp_path):
    source, destination = tmp_path / "designs", tmp_path / "catalogue"
    total = many_designs(source, 400)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                                  silence_logs=40) as local, distributed.Client(local) as client:
        pids = client.run(os.getpid)
        done = {}
        job = threading.Thread(target=lambda: done.update(summary=catalogue.run(
            source, destination, size=256, client=client, progress=False)))
        job.start()
        wait_for(lambda: finished_batches(destination) >= 1)
        os.kill(next(iter(pids.values())), signal.SIGKILL)
        killed_at = finished_batches(destination)
        job.join(timeout=300)
    assert killed_at < 400 // (2 * 8) and not job.is_alive()
    rows = index_rows(destination)
    assert len(rows) == total and len({row["path"] for row in rows}) == total
    assert not any("error" in row for row in rows)
    pictures = [name for name in files_under(destination) if name.endswith(".png")]
    assert len(pictures) == total
    assert [name for name in files_under(destination) if os.path.basename(name).startswith(".")] == []
    assert done["summary"].drawn == total


def environment():
    """This interpreter's environment, with the folder the draw3d package under test was imported from."""
    package_folder = os.path.dirname(os.path.dirname(draw3d.__file__))
    return dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [package_folder, os.environ.get("PYTHONPATH")])))


def catalogue_command(*arguments):
    return subprocess.Popen([sys.executable, "-m", "draw3d.catalogue", *map(str, arguments)], env=environment(),
                            stderr=subprocess.PIPE, text=True)


def test_interrupted_by_ctrl_c_keeps_what_is_done_and_goes_on(tmp_path):
    source, destination = tmp_path / "designs", tmp_path / "catalogue"
    total = many_designs(source, 400)
    # Large pictures, so that the job is far from done when it is interrupted.
    job = catalogue_command(source, destination, "--workers", "2", "--size", "768")
    wait_for(lambda: finished_batches(destination) >= 2)
    job.send_signal(signal.SIGINT)
    _, err = job.communicate(timeout=120)
    assert job.returncode == 130, err
    assert "run again to go on" in err
    kept = sum(len(lines.splitlines()) for lines in
               (p.read_text() for p in (destination / ".draw3d-catalogue").glob("*.jsonl")))
    assert 0 < kept < total
    assert not (destination / "index.jsonl").exists()
    again = catalogue_command(source, destination, "--workers", "2", "--size", "768")
    _, err = again.communicate(timeout=300)
    assert again.returncode == 0, err
    assert f"{total:,} designs, {total - kept:,} drawn now, {kept:,} kept" in err
    rows = index_rows(destination)
    assert len(rows) == total and len({row["path"] for row in rows}) == total
    assert not any(os.path.basename(name).startswith(".") for name in files_under(destination))


def scheduler_holds_address(path):
    """Whether the scheduler has written its file whole."""
    try:
        return "address" in json.loads(path.read_text())
    except (FileNotFoundError, json.JSONDecodeError):
        return False


def test_a_scheduler_and_two_workers_of_their_own(tmp_path):
    """The deployment of docs/catalogue.md: dask scheduler and dask worker as processes, here on 127.0.0.1."""
    dask = [sys.executable, "-m", "dask"]
    source, destination = tmp_path / "designs", tmp_path / "catalogue"
    paths = small_tree(source)
    scheduler_file = tmp_path / "scheduler.json"
    started = []
    try:
        started.append(subprocess.Popen([*dask, "scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                         "--scheduler-file", str(scheduler_file)], env=environment(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for(lambda: scheduler_holds_address(scheduler_file))
        for name in ("one", "two"):
            started.append(subprocess.Popen([*dask, "worker", "--scheduler-file", str(scheduler_file), "--host",
                                             "127.0.0.1", "--nthreads", "1", "--name", name, "--no-dashboard"],
                                            env=environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        address = json.loads(scheduler_file.read_text())["address"]
        assert address.startswith("tcp://127.0.0.1:")
        with distributed.Client(address) as client:
            client.wait_for_workers(2, timeout=60)
            assert sorted(w["name"] for w in client.scheduler_info()["workers"].values()) == ["one", "two"]
        job = catalogue_command(source, destination, "--scheduler", address, "--size", str(SIZE))
        _, err = job.communicate(timeout=300)
        assert job.returncode == 0, err
        assert sorted(row["path"] for row in index_rows(destination)) == paths
        assert "6 designs, 6 drawn now, 0 kept, 1 failed" in err
    finally:
        for process in reversed(started):
            process.terminate()
        for process in reversed(started):
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def test_a_list_of_files(cluster, tmp_path):
    source = tmp_path / "designs"
    source.mkdir()
    small_tree(source)
    chosen = [source / "star.txt", source / "sub" / "deeper" / "Square Copy.TXT", source / "notes.md"]
    summary = catalogue.run(chosen, tmp_path / "out", size=SIZE, client=cluster, progress=False)
    assert (summary.total, summary.failed) == (3, 1)
    rows = index_rows(tmp_path / "out")
    assert [row["path"] for row in rows] == ["notes.md", "star.txt", "sub/deeper/Square Copy.TXT"]
    assert "unknown format" in rows[0]["error"]
    assert (tmp_path / "out" / "sub" / "deeper" / "Square Copy.TXT.png").is_file()
