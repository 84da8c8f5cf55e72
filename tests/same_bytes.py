#!/usr/bin/env python3
"""Converts the corpus pages with several builds and checks that they all
write the same bytes: a Windows build (a program ending in .exe, run with
wine) differs only in writing every line end as CR-LF.

Usage: same_bytes.py DATA-DIRECTORY PROGRAM [PROGRAM...]
"""
import os
import shutil
import sys
import tempfile

from harness import convert_corpus


def convert(program, data, names):
    work = tempfile.mkdtemp(prefix="polytag-same-")
    try:
        command = (["wine"] if program.endswith(".exe") else []) + [program]
        convert_corpus(command, data, names, work).check_returncode()
        outputs = {}
        for name in names:
            with open(os.path.join(work, name + ".pt.html"), "rb") as f:
                outputs[name] = f.read()
        return outputs
    finally:
        shutil.rmtree(work)


def main(data, first, *others):
    names = sorted(n[:-len(".pt.txt")] for n in os.listdir(data) if n.endswith(".pt.txt"))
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
    print("%d passed, %d failed" % (len(names) * len(others) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
