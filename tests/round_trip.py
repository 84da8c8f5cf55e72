#!/usr/bin/env python3
"""Converts real Greek texts typed in the notation, decodes the character
references of the output with a real HTML decoder, and compares the result
with the Unicode original under NFD.

Usage: round_trip.py PATH-TO-POLYTAG DATA-DIRECTORY
"""
import html
import os
import shlex
import shutil
import sys
import tempfile
import unicodedata

from harness import convert_corpus

BEGIN = "<!-- polytag-corpus begin -->"
END = "<!-- polytag-corpus end -->"


def greek_lines(page):
    lines = page.split("\n")
    return lines[lines.index(BEGIN) + 1:lines.index(END)]


def main(program, data):
    runner = shlex.split(os.environ.get("POLYTAG_RUNNER", ""))
    names = sorted(n[:-len(".pt.txt")] for n in os.listdir(data) if n.endswith(".pt.txt"))
    work = tempfile.mkdtemp(prefix="polytag-corpus-")
    try:
        done = convert_corpus(runner + [os.path.abspath(program)], data, names, work)
        newline = b"\r\n" if os.environ.get("POLYTAG_WINDOWS") == "1" else b"\n"
        if done.returncode != 0 or done.stderr != newline + b"Press <ENTER> to terminate...":
            print("polytag failed:", done.returncode, done.stderr)
            return 1
        failed = 0
        for name in names:
            with open(os.path.join(work, name + ".pt.html"), encoding="utf-8", newline="") as f:
                page = f.read().replace("\r\n", "\n")
            with open(os.path.join(data, name + ".grc.txt"), encoding="utf-8") as f:
                original = f.read().rstrip("\n").split("\n")
            converted = greek_lines(page)
            differences = [(i + 1, want, got)
                           for i, (want, got) in enumerate(zip(original, converted))
                           if unicodedata.normalize("NFD", html.unescape(got))
                           != unicodedata.normalize("NFD", want)]
            if len(converted) != len(original):
                differences.append((0, "%d lines" % len(original), "%d lines" % len(converted)))
            for line, want, got in differences[:5]:
                print("%s line %d:\n  want %s\n  got  %s" % (name, line, want, got))
            print("%s: %d lines, %s" % (name, len(original),
                                        "%d differ" % len(differences) if differences else "same"))
            failed += bool(differences)
        print("%d passed, %d failed" % (len(names) - failed, failed))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
