#!/usr/bin/env python3
"""What `polytag-filter --check` says about the treebank's texts.

Usage: treebank_alarms.py POLYTAG-FILTER TREEBANK-DIRECTORY [SAMPLE-DIRECTORY]

Each text is taken back to the notation with `--reverse` and checked. The
treebank writes elision as U+1FBD, which the way back does not yet take
into its sections: it is replaced by U+02BC first (the rules do not depend
on which elision mark a text uses). Prints, per text, its words and the
warnings of each name, and the rate of those that are not accent rules per
10,000 words. With a sample directory, writes there up to 20 lines of each
accent rule, in Greek, with the word warned of marked, to look at by eye.
"""
import collections
import os
import random
import re
import subprocess
import sys
import tempfile

FILTER, TREEBANK = os.path.abspath(sys.argv[1]), sys.argv[2]
SAMPLES = sys.argv[3] if len(sys.argv) > 3 else None
# The rules of accents, whose hits on the treebank are mostly its own slips.
ACCENT_RULES = {"grave-inside-word", "acute-before-word", "grave-before-pause", "two-accents",
                "accent-position", "no-accent", "grave-before-enclitic"}
WARNING = re.compile(r"^[^:]+:(\d+):(\d+): warning: .*\[([a-z-]+)\]$", re.M)


def run(args, data):
    done = subprocess.run([FILTER, *args], input=data, capture_output=True, timeout=600)
    return done.stdout, done.stderr.decode("utf-8", "replace")


def main():
    totals = collections.Counter()
    words_in_all = 0
    samples = collections.defaultdict(list)
    rows = []
    for name in sorted(os.listdir(TREEBANK)):
        if not name.endswith(".grc.txt"):
            continue
        with open(os.path.join(TREEBANK, name), encoding="utf-8") as f:
            greek = f.read().replace("\u1fbd", "\u02bc")
        words = len(greek.split())
        notation, _ = run(["--reverse"], greek.encode())
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, name)
            with open(path, "wb") as f:
                f.write(notation)
            _, notes = run(["--check", path], b"")
        counts = collections.Counter()
        lines = notation.split(b"\n")
        greek_lines = greek.split("\n")
        for m in WARNING.finditer(notes):
            counts[m.group(3)] += 1
            if m.group(3) in ACCENT_RULES:
                line = int(m.group(1))
                samples[m.group(3)].append((name, line, int(m.group(2)), lines[line - 1],
                                            greek_lines[line - 1] if line <= len(greek_lines) else ""))
        other = sum(n for k, n in counts.items() if k not in ACCENT_RULES)
        rows.append((name, words, other, counts))
        totals.update(counts)
        words_in_all += words
    rules = sorted(totals)
    print("| text | words | other per 10,000 | " + " | ".join(rules) + " |")
    print("|---|---:|---:|" + "---:|" * len(rules))
    for name, words, other, counts in rows:
        print("| %s | %d | %.2f | %s |" % (name[:-8], words, 10000 * other / words,
                                          " | ".join(str(counts[r]) for r in rules)))
    other = sum(n for k, n in totals.items() if k not in ACCENT_RULES)
    print("| all | %d | %.2f | %s |" % (words_in_all, 10000 * other / words_in_all,
                                       " | ".join(str(totals[r]) for r in rules)))
    if SAMPLES:
        os.makedirs(SAMPLES, exist_ok=True)
        rng = random.Random(29)
        for rule, found in samples.items():
            with open(os.path.join(SAMPLES, rule + ".txt"), "wb") as f:
                for name, line, column, text, greek in rng.sample(found, min(20, len(found))):
                    f.write(b"%s:%d:%d: %s\n    %s\n" % (name.encode(), line, column,
                                                        text[max(0, column - 30):column + 30],
                                                        greek.encode()[:400]))


if __name__ == "__main__":
    main()
