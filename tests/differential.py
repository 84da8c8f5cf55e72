#!/usr/bin/env python3
"""Feeds the same random documents to polytag and to polytag-filter and
compares their outputs and their reports, translated into each other's form.

Usage: differential.py POLYTAG POLYTAG-FILTER [CASES] [SEED]
POLYTAG_RUNNER as for end_to_end.py.
"""
import os
import random
import shlex
import subprocess
import sys
import tempfile

RUNNER = shlex.split(os.environ.get("POLYTAG_RUNNER", ""))
PROMPT = b"\nPress <ENTER> to terminate..."
MESSAGES = [b"Cannot mix different breathings: ", b"Cannot mix different accents: ",
            b"More than three diacritics together: ", b"Invalid diacritic combination: "]
# Mostly the notation's keys, then anything.
KEYS = b"abcdefghijklmnopqrstuvwxyzABSJ<>/\\^=|\"-[]{}s;'`& $$\n0.,"


def document(rng):
    size = rng.choice([0, 1, 5, 20, 100, 2000])
    return bytes(rng.choice(KEYS) if rng.random() < 0.95 else rng.randrange(256)
                 for _ in range(size))


def shown(byte):
    return bytes([byte]) if 0x20 <= byte < 0x7f else b"\\x%02x" % byte


def character_place(text, line, column):
    """The place of the character just before polytag's line and column, as
    polytag-filter gives it: a line end stands at the end of its own line."""
    if column > 1:
        return line, column - 1
    return line - 1, len(text.split(b"\n")[line - 2]) + 1


def filter_form(report, text):
    """polytag's report on `text` as polytag-filter words it: a report about
    marks names the character before polytag's position, and is put on it."""
    prefix, _, message = report.partition(b" ")
    for known in MESSAGES:
        if message.startswith(known):
            rest = message[len(known):]
            message = known + shown(rest[0]) + rest[1:]
            name, line, column = prefix.rsplit(b":", 2)
            prefix = b"%s:%d:%d" % ((name,) + character_place(text, int(line), int(column)))
    return b"%s: error: %s\n" % (prefix, message.rstrip(b" "))


def main(polytag, polytag_filter, cases=300, seed=1):
    polytag, polytag_filter = os.path.abspath(polytag), os.path.abspath(polytag_filter)
    rng = random.Random(int(seed))
    work = tempfile.mkdtemp(prefix="polytag-differential-")
    path = os.path.join(work, "doc.txt")
    failures = 0
    for case in range(int(cases)):
        text = document(rng)
        with open(path, "wb") as f:
            f.write(text)
        old = subprocess.run(RUNNER + [polytag, "doc.txt"], cwd=work, stdin=subprocess.DEVNULL,
                             capture_output=True)
        with open(os.path.join(work, "doc.html"), "rb") as f:
            old_output = f.read()
        new = subprocess.run(RUNNER + [polytag_filter, "doc.txt"], cwd=work,
                             stdin=subprocess.DEVNULL, capture_output=True)
        report = old.stderr[:-len(PROMPT)]
        expected_err = filter_form(report, text) if report else b""
        if (new.stdout, new.stderr, new.returncode) != (old_output, expected_err, old.returncode):
            failures += 1
            print("case %d differs: %r" % (case, text[:200]))
            print("  polytag:        %r %r %d" % (old_output[:100], report, old.returncode))
            print("  polytag-filter: %r %r %d" % (new.stdout[:100], new.stderr, new.returncode))
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)
    print("%d documents, %d differences" % (int(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
