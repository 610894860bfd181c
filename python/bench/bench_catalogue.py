"""Times the catalogue job on local Dask clusters against draw3d render -j N, and its overhead and memory.

    python bench_catalogue.py [--designs 1000] [--workers 1,2,4,8] [--command PATH] [--tiny 10000]
                              [--memory 10000] [--folder FOLDER]

Three measurements, each printed as a table:

  throughput  --designs designs at 256 x 256, the sample designs of
              DRAW3D_SAMPLES and DRAW3D_MORE_SAMPLES taken in turn (links to
              them in a scratch tree), catalogued by a local cluster of N
              worker processes (the cluster started beforehand), against one
              worker, and "draw3d render -j N" of the same files at the same
              size and look (the command's pictures and nothing else).
  overhead    --tiny designs of five stitches at 16 pixels on one worker: the
              run's time a design less the time its tasks computed (Dask's
              task stream); what the scheduler and the job add.
  memory      --memory designs on one worker: its resident memory after each
              tenth of them.

The machine's other load shows in every figure: run it on a quiet machine.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import distributed

import draw3d
import draw3d.catalogue as catalogue

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
SQUARE = REPOSITORY / "examples" / "designs" / "square.txt"


def sample_designs():
    extensions = catalogue.design_extensions()
    found = []
    for variable in ("DRAW3D_SAMPLES", "DRAW3D_MORE_SAMPLES"):
        folder = os.environ.get(variable)
        if folder and os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                path = os.path.join(folder, name)
                if os.path.splitext(name)[1][1:].lower() in extensions:
                    try:
                        draw3d.read(path).close()
                        found.append(path)
                    except draw3d.Draw3dError:
                        pass
    if not found:
        sys.exit("bench_catalogue: set DRAW3D_SAMPLES to a folder of designs")
    return found


def tree(root, designs, count):
    """count links to the designs in turn, a hundred to a folder."""
    for i in range(count):
        design = designs[i % len(designs)]
        folder = root / f"f{i // 100:03}"
        folder.mkdir(parents=True, exist_ok=True)
        os.symlink(design, folder / f"d{i:05}{os.path.splitext(design)[1].lower()}")
    return sorted(str(p) for p in root.rglob("*") if p.is_symlink())


def catalogue_seconds(client, source, destination, **options):
    shutil.rmtree(destination, ignore_errors=True)
    started = time.perf_counter()
    summary = catalogue.run(source, destination, client=client, progress=False, **options)
    seconds = time.perf_counter() - started
    assert summary.drawn == summary.total, summary
    return seconds, summary


def command_seconds(command, files, destination, jobs, size):
    shutil.rmtree(destination, ignore_errors=True)
    destination.mkdir()
    # The thumbnails' look (realistic: its colours, light and smooth edges), no margin, transparent; the
    # command adds the look's soft shadow, which thumbnails leave out.
    started = time.perf_counter()
    subprocess.run([command, "render", *files, "-o", f"{destination}/", "-j", str(jobs), "--fit", f"{size}x{size}",
                    "--margin", "0", "--background", "none", "--look", "realistic"],
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - started


def cluster(workers):
    local = distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                     dashboard_address=":0", silence_logs=40)
    return local, distributed.Client(local)


def throughput(arguments, scratch):
    files = tree(scratch / "designs", sample_designs(), arguments.designs)
    print(f"throughput: {arguments.designs} designs at 256 x 256, best of {arguments.repeats}")
    print("| workers | catalogue | designs a second | to one worker / N | draw3d render -j N | render / catalogue |")
    print("|---|---|---|---|---|---|")
    single = None
    for workers in arguments.workers:
        local, client = cluster(workers)
        try:
            client.wait_for_workers(workers)
            times = [catalogue_seconds(client, scratch / "designs", scratch / "catalogue", size=256)[0]
                     for _ in range(arguments.repeats)]
        finally:
            client.close()
            local.close()
        seconds = min(times)
        rate = arguments.designs / seconds
        single = single or rate
        render = min(command_seconds(arguments.command, files, scratch / "render", workers, 256)
                     for _ in range(arguments.repeats)) if arguments.command else None
        render_text = f"{render:.2f} s" if render else "-"
        ratio = f"{render / seconds:.2f}" if render else "-"
        print(f"| {workers} | {seconds:.2f} s | {rate:.0f} | {rate / single / workers:.2f} | {render_text} | "
              f"{ratio} |", flush=True)


def overhead(arguments, scratch):
    source = scratch / "tiny"
    for i in range(arguments.tiny):
        folder = source / f"f{i // 1000:03}"
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(SQUARE, folder / f"t{i:05}.txt")
    local, client = cluster(1)
    try:
        client.wait_for_workers(1)
        with distributed.get_task_stream(client=client) as stream:
            seconds, summary = catalogue_seconds(client, source, scratch / "tiny-catalogue", size=16)
    finally:
        client.close()
        local.close()
    computing = sum(part["stop"] - part["start"] for task in stream.data for part in task["startstops"]
                    if part["action"] == "compute")
    print(f"overhead: {summary.total} designs of five stitches at 16 pixels, one worker, {len(stream.data)} tasks: "
          f"{seconds:.2f} s in all, {computing:.2f} s of it in the tasks; "
          f"{(seconds - computing) / summary.total * 1e3:.3f} ms a design outside them "
          f"(the walk, the scheduler, the index, the contact sheet)", flush=True)


def memory(arguments, scratch):
    files = tree(scratch / "memory", sample_designs(), arguments.memory)
    del files
    local, client = cluster(1)
    samples = []
    stop = threading.Event()

    def watch():
        import psutil
        while not stop.is_set():
            for rss in client.run(lambda: psutil.Process().memory_info().rss).values():
                samples.append((time.perf_counter(), rss))
            stop.wait(0.5)

    watcher = threading.Thread(target=watch, daemon=True)
    try:
        client.wait_for_workers(1)
        watcher.start()
        seconds, summary = catalogue_seconds(client, scratch / "memory", scratch / "memory-catalogue", size=256)
    finally:
        stop.set()
        watcher.join()
        client.close()
        local.close()
    if not samples:
        return
    start, end = samples[0][0], samples[-1][0]
    tenths = []
    for k in range(11):
        moment = start + (end - start) * k / 10
        tenths.append(min(samples, key=lambda s: abs(s[0] - moment))[1])
    print(f"memory: {summary.total} designs on one worker in {seconds:.0f} s; its resident memory at each tenth, "
          f"MiB: " + ", ".join(f"{rss / 2 ** 20:.0f}" for rss in tenths), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--designs", type=int, default=1000)
    parser.add_argument("--workers", type=lambda t: [int(n) for n in t.split(",")], default=[1, 2, 4, 8])
    parser.add_argument("--repeats", type=int, default=2)
    parser.add_argument("--command", default=str(REPOSITORY / "build" / "default" / "cli" / "draw3d"))
    parser.add_argument("--tiny", type=int, default=10000)
    parser.add_argument("--memory", type=int, default=10000)
    parser.add_argument("--only", choices=["throughput", "overhead", "memory"])
    parser.add_argument("--folder", help="scratch folder (default: a temporary one)")
    arguments = parser.parse_args()
    if arguments.command and not os.path.isfile(arguments.command):
        arguments.command = None
    with tempfile.TemporaryDirectory(dir=arguments.folder) as folder:
        scratch = pathlib.Path(folder)
        for name, measure in (("throughput", throughput), ("overhead", overhead), ("memory", memory)):
            if arguments.only in (None, name):
                measure(arguments, scratch)


if __name__ == "__main__":
    main()
