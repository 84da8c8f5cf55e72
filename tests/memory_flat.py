#!/usr/bin/env python3
"""Checks that memory does not grow with the document, whatever its shape.
polytag: the peak resident memory for a 256 MB input must be under 4 MiB and
within a few hundred KiB of that for a 2 MB input (which fills every block). polytag-filter, in every mode, on
inputs shaped to hurt (one long line of Greek, a note every few bytes, a
character without notation every few bytes, one long section, one long
section of slips whose notes wait for a line end that never comes): under 4 MiB
at 2 MB and at 20 MB, and no more at 20 MB than at 2 MB. Not a timed test:
it measures memory only.

Usage: memory_flat.py PATH-TO-POLYTAG PATH-TO-MEASURE [PATH-TO-POLYTAG-FILTER]
"""
import os
import shutil
import subprocess
import sys
import tempfile

SLACK_KIB = 256
LIMIT_KIB = 4096
MB = 1 << 20

# Each shape is a prefix and one piece repeated to the size asked for; none
# has a line end. A prefix "$" opens a section that is never closed.
SHAPES = {
    "one line of Greek": (b"", b"$m^hnin >/aeide qe\\a$ "),
    "a note every few bytes": (b"", b"$1$ "),
    "one long section": (b"$", b"m^hnin >/aeide qe\\a \"Phlh=i/adew\" "),
    "slips in one long section": (b"$", b"anqrwpos a)/eide l/ogo[s] >ou mh^nin "),
    "Greek in UTF-8, one line": (b"", "\u03bc\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5 ".encode()),
    "no notation every few bytes": (b"", "\u03b1\u0304 \u03f3 ".encode()),
}
MODES = {
    "html": [],
    "utf8": ["--to=utf8"],
    "nfc": ["--to=utf8", "--nfc"],
    "check": ["--check"],
    "reverse": ["--reverse"],
}


def write_repeated(path, piece, size, prefix=b""):
    block = piece * (1 + MB // len(piece))
    with open(path, "wb") as f:
        f.write(prefix)
        written = len(prefix)
        while written < size:
            part = block[:size - written]
            f.write(part)
            written += len(part)


def peak_kib(measure, command, directory):
    done = subprocess.run([measure] + command, cwd=directory, stdin=subprocess.DEVNULL,
                          capture_output=True, check=True)
    seconds, rss, status = done.stdout.split()
    return int(rss), int(status)


def check_polytag(program, measure, directory):
    page = b"<p>Plain text, then $m^hnin >/aeide qe\\a Phlh=i/adew >Acil^hos$.</p>\n"
    for name, size in [("small.txt", 2 * MB), ("large.txt", 256 * MB)]:
        write_repeated(os.path.join(directory, name), page, size)
        # The output's content is not the point here; it goes nowhere.
        os.symlink("/dev/null", os.path.join(directory, name[:-4] + ".html"))
    small, _ = peak_kib(measure, [program, "small.txt"], directory)
    large, status = peak_kib(measure, [program, "large.txt"], directory)
    print("polytag: peak resident memory %d KiB for 2 MB, %d KiB for 256 MB (%+d KiB)"
          % (small, large, large - small))
    return status == 0 and large <= LIMIT_KIB and large - small <= SLACK_KIB


def check_filter(program, measure, directory):
    failed = []
    for shape, (prefix, piece) in SHAPES.items():
        peaks = {}
        for size in (2 * MB, 20 * MB):
            name = os.path.join(directory, "shape.txt")
            write_repeated(name, piece, size, prefix=prefix)
            for mode, options in MODES.items():
                peaks[mode, size] = peak_kib(measure, [program] + options + ["shape.txt"],
                                             directory)[0]
        for mode in MODES:
            small, large = peaks[mode, 2 * MB], peaks[mode, 20 * MB]
            good = large <= LIMIT_KIB and small <= LIMIT_KIB and large - small <= SLACK_KIB
            print("polytag-filter %-7s %-28s %6d KiB at 2 MB, %6d KiB at 20 MB%s"
                  % (mode, shape, small, large, "" if good else "  TOO MUCH"))
            if not good:
                failed.append((mode, shape))
    return not failed


def main(program, measure, filter_program=None):
    directory = tempfile.mkdtemp(prefix="polytag-memory-",
                                 dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        results = [check_polytag(program, measure, directory)]
        if filter_program:
            results.append(check_filter(filter_program, measure, directory))
        passed = results.count(True)
        print("%d passed, %d failed" % (passed, len(results) - passed))
        return 0 if all(results) else 1
    finally:
        shutil.rmtree(directory)


if __name__ == "__main__":
    sys.exit(main(*[os.path.abspath(a) for a in sys.argv[1:4]]))
