"""python -m draw3d.catalogue SOURCE DESTINATION [--scheduler ADDRESS] [--workers N] [...]"""

import argparse
import sys

import draw3d

from . import run


def main(arguments=None):
    parser = argparse.ArgumentParser(
        prog="python -m draw3d.catalogue",
        description="A thumbnail and the facts of every design under SOURCE, into DESTINATION "
                    "(index.jsonl, the pictures, index.html), on a Dask cluster.")
    parser.add_argument("source", metavar="SOURCE", help="the folder of designs")
    parser.add_argument("destination", metavar="DESTINATION", help="the catalogue's folder (made when missing)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running Dask scheduler, such as tcp://10.0.0.5:8786 (default: a local cluster)")
    parser.add_argument("--workers", metavar="N", type=int, help="local worker processes (default: one a core)")
    parser.add_argument("--size", metavar="N", type=int, default=256, help="the box of a thumbnail (default 256)")
    parser.add_argument("--look", choices=["realistic", "exact"], default="realistic",
                        help="realistic (default, supersampled) or exact")
    parser.add_argument("--format", choices=["png", "webp", "jpeg"], default="png", help="the pictures' format")
    parser.add_argument("--quality", metavar="Q", type=int, help="WebP and JPEG: lossy quality 1 to 100")
    parser.add_argument("--per-page", metavar="N", type=int, default=500,
                        help="designs on a page of the contact sheet (default 500)")
    options = parser.parse_args(arguments)
    if options.scheduler and options.workers:
        parser.error("--workers is for a local cluster; a scheduler's workers are started with it")
    client = None
    if options.scheduler:
        from distributed import Client
        client = Client(options.scheduler)
    try:
        summary = run(options.source, options.destination, size=options.size, look=options.look,
                      format=options.format, quality=options.quality, client=client, workers=options.workers,
                      per_page=options.per_page)
    except (OSError, ValueError, draw3d.Draw3dError) as error:
        print(f"draw3d catalogue: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("draw3d catalogue: interrupted; the designs finished are kept, run again to go on", file=sys.stderr)
        return 130
    finally:
        if client is not None:
            client.close()
    print(f"draw3d catalogue: {summary.total:,} designs, {summary.drawn:,} drawn now, {summary.kept:,} kept, "
          f"{summary.failed:,} failed, in {summary.seconds:.1f} s", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
