"""Converts a page held as str with the installed Python package, a number
of times, and prints the seconds they took in all. The first conversion of
a process meets fresh output memory, as a caller's does. The benchmark runs it in
an environment with the package, through its launcher, which measures the
peak memory.

Usage: python_convert.py PAGE TIMES
"""
import sys
import time

import polytag


def main(page, times):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    start = time.perf_counter()
    for _ in range(times):
        polytag.convert(text)
    seconds = time.perf_counter() - start
    print("%.6f" % seconds)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]))
