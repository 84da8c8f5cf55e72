"""Converts a page held as str with the installed Python package, a number
of times, and prints the seconds they took in all and the process's peak
memory in KiB. The benchmark runs it in an environment with the package.

Usage: python_convert.py PAGE TIMES
"""
import resource
import sys
import time

import polytag


def main(page, times):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    polytag.convert(text)  # the module and its first output memory, before the clock
    start = time.perf_counter()
    for _ in range(times):
        polytag.convert(text)
    seconds = time.perf_counter() - start
    print("%.6f %d" % (seconds, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]))
