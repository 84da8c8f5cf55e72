#!/usr/bin/env python3
"""Converts the corpus pages with several builds and checks that they all
write the same bytes: a Windows build of polytag (a program ending in .exe,
run with wine) differs only in writing every line end as CR-LF. Builds of
polytag-filter (a program named so) are compared with the first of them in
every mode, on the pages with CR-LF line ends, and give the very same bytes,
report and status.

Usage: same_bytes.py DATA-DIRECTORY PROGRAM [PROGRAM...]
POLYTAG_WINE, when set, is the command that runs the Windows programs (wine
when not), such as the 64-bit loader for 64-bit ones.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

from harness import convert_corpus

WINE = shlex.split(os.environ.get("POLYTAG_WINE", "wine"))


def runner(program):
    return (WINE if program.endswith(".exe") else []) + [program]


def is_filter(program):
    return os.path.basename(program).startswith("polytag-filter")


FILTER_MODES = [[], ["--nfc"], ["--to=utf8"], ["--to=utf8", "--nfc"], ["--check"]]


def filter_runs(program, data, names, way_back=None):
    """Each mode on each page with CR-LF line ends, and the way back on
    `way_back` (each page's Greek in UTF-8) when given:
    {(name, mode): (out, err, status)}."""
    work = tempfile.mkdtemp(prefix="polytag-same-")
    try:
        runs = {}
        for name in names:
            with open(os.path.join(data, name + ".pt.txt"), "rb") as f:
                inputs = [(f.read().replace(b"\n", b"\r\n"), FILTER_MODES)]
            if way_back:
                inputs.append((way_back[name], [["--reverse"]]))
            for text, modes in inputs:
                with open(os.path.join(work, "page.txt"), "wb") as f:
                    f.write(text)
                for mode in modes:
                    done = subprocess.run(runner(program) + mode + ["page.txt"], cwd=work,
                                          stdin=subprocess.DEVNULL, capture_output=True)
                    runs[name, " ".join(mode)] = (done.stdout, done.stderr, done.returncode)
        return runs
    finally:
        shutil.rmtree(work)


def compare_filters(data, names, filters):
    # The way back reads UTF-8 Greek: the pages as the first build writes them.
    way_back = {name: out for (name, mode), (out, _, _) in
                filter_runs(filters[0], data, names).items() if mode == "--to=utf8"}
    reference = filter_runs(filters[0], data, names, way_back)
    failed = 0
    for program in filters[1:]:
        for key, got in filter_runs(program, data, names, way_back).items():
            same = got == reference[key]
            failed += not same
            print("%s %s %s: %s" % (program, key[0], key[1] or "(html)",
                                    "same" if same else "DIFFERENT"))
    return len(reference) * (len(filters) - 1), failed


def convert(program, data, names):
    work = tempfile.mkdtemp(prefix="polytag-same-")
    try:
        convert_corpus(runner(program), data, names, work).check_returncode()
        outputs = {}
        for name in names:
            with open(os.path.join(work, name + ".pt.html"), "rb") as f:
                outputs[name] = f.read()
        return outputs
    finally:
        shutil.rmtree(work)


def main(data, *programs):
    names = sorted(n[:-len(".pt.txt")] for n in os.listdir(data) if n.endswith(".pt.txt"))
    filters = [os.path.abspath(p) for p in programs if is_filter(p)]
    first, *others = [p for p in programs if not is_filter(p)]
    reference = convert(os.path.abspath(first), data, names)
    failed = 0
    for program in others:
        outputs = convert(os.path.abspath(program), data, names)
        for name in names:
            expected = reference[name]
            if program.endswith(".exe"):
                expected = expected.replace(b"\n", b"\r\n")
            same = outputs[name] == expected
            failed += not same
            print("%s %s: %s" % (program, name, "same" if same else "DIFFERENT"))
    runs = len(names) * len(others)
    if filters:
        filter_runs_done, filter_failed = compare_filters(data, names, filters)
        runs += filter_runs_done
        failed += filter_failed
    print("%d passed, %d failed" % (runs - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
