#!/usr/bin/env python3
"""Checks that memory does not grow with the document: the peak resident
memory for a 256 MB input must be within a few hundred KiB of that for a
1 KB input. Not a timed test: it measures memory only.

Usage: memory_flat.py PATH-TO-POLYTAG PATH-TO-MEASURE
"""
import os
import shutil
import subprocess
import sys
import tempfile

SLACK_KIB = 256


def peak_kib(measure, program, directory, name):
    done = subprocess.run([measure, program, name], cwd=directory, stdin=subprocess.DEVNULL,
                          capture_output=True, check=True)
    seconds, rss, status = done.stdout.split()
    if status != b"0":
        sys.exit("polytag failed on %s" % name)
    return int(rss)


def main(program, measure):
    directory = tempfile.mkdtemp(prefix="polytag-memory-",
                                 dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        page = b"<p>Plain text, then $m^hnin >/aeide qe\\a Phlh=i/adew >Acil^hos$.</p>\n"
        for name, size in [("small.txt", 1000), ("large.txt", 256 << 20)]:
            with open(os.path.join(directory, name), "wb") as f:
                block = page * (1 + (1 << 20) // len(page))
                written = 0
                while written < size:
                    piece = block[:size - written]
                    f.write(piece)
                    written += len(piece)
            # The output's content is not the point here; it goes nowhere.
            os.symlink("/dev/null", os.path.join(directory, name[:-4] + ".html"))
        small = peak_kib(measure, program, directory, "small.txt")
        large = peak_kib(measure, program, directory, "large.txt")
        print("peak resident memory: %d KiB for 1 KB, %d KiB for 256 MB (%+d KiB)"
              % (small, large, large - small))
        if large - small > SLACK_KIB:
            print("memory grows with the input: 0 passed, 1 failed")
            return 1
        print("1 passed, 0 failed")
        return 0
    finally:
        shutil.rmtree(directory)


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
