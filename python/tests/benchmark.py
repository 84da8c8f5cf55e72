"""Prints one line: how fast the installed package converts a page (the
Iliad in CI) against polytag-filter, which reads the file and writes to
/dev/null in a process of its own. Nothing is asserted; the best of several
runs is shown.

Usage: benchmark.py POLYTAG-FILTER PAGE [RUNS]
"""
import subprocess
import sys
import threading
import time
from pathlib import Path

import polytag


def best(action, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return min(times)


def run_filter(program, page):
    with open(page, "rb") as source:
        subprocess.run([program], stdin=source, stdout=subprocess.DEVNULL, check=True)


def in_threads(text, count):
    threads = [threading.Thread(target=polytag.convert, args=(text,)) for _ in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


def main(program, page, runs=15):
    data = Path(page).read_bytes()
    text = data.decode("utf-8")
    megabytes = len(data) / 1e6
    cli = megabytes / best(lambda: run_filter(program, page), runs)
    on_str = megabytes / best(lambda: polytag.convert(text), runs)
    on_bytes = megabytes / best(lambda: polytag.convert(data), runs)
    threads = 8 * megabytes / best(lambda: in_threads(text, 8), runs)
    print(f"{Path(page).name} ({megabytes:.2f} MB): polytag-filter {cli:.0f} MB/s; "
          f"polytag.convert {on_str:.0f} MB/s on str ({100 * on_str / cli:.0f} %), "
          f"{on_bytes:.0f} MB/s on bytes ({100 * on_bytes / cli:.0f} %); "
          f"8 threads {threads:.0f} MB/s in all")


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], *(int(n) for n in sys.argv[3:]))
