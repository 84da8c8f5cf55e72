#!/usr/bin/env python3
"""Times polytag against baselines built from this repository and prints a table.

Every figure is a ratio to a baseline timed in the same run, so that the
table holds on a noisy machine: a buffered copy of the same files, and for
dense Greek a table loop that writes 7 bytes for every byte it reads.
The inputs are generated from a fixed seed at the size asked for.

Usage: run_bench.py BUILD-DIRECTORY [--size MB] [--runs N] [--files N]
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "tests", "data")
MB = 1000 * 1000

WORDS = ("the of and to in is that for it as was with be by on not he this are or his from at "
         "which but have an they you were her she there been one all we their has would when "
         "what more if no out so said who up into them can time could only new some these "
         "two may first then do any like other than now my over such our man me even most "
         "made after also did many before must through back years where much your way well "
         "down should because each just those people how too little state good very make "
         "world still own see men work long get here between both life being under never "
         "day same another know while last might us great old year off come since against "
         "wrath goddess Achilles Homer verse line book song hero city ship").split()
TAGS = ["p", "li", "td", "blockquote"]


def greek_segments():
    """The Greek sections of the corpus pages, each a complete section on its own."""
    segments = []
    for name in sorted(os.listdir(CORPUS)):
        if not name.endswith(".pt.txt"):
            continue
        with open(os.path.join(CORPUS, name), encoding="utf-8") as f:
            text = f.read()
        body = text.split("<!-- polytag-corpus begin -->")[1].split("<!-- polytag-corpus end -->")[0]
        for line in body.split("\n"):
            # Marks left at the end of a section are dropped there; here they
            # would fall on the next segment's letter, so they go.
            found = [s.rstrip("<>/\\^=|") for s in re.findall(r"\$([^$]*)\$", line)]
            segments.append([s for s in found if s])
    return [line for line in segments if line]


def english_line(rng):
    tag = rng.choice(TAGS)
    words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(8, 16)))
    return "<%s class=\"t\">%s.</%s>\n" % (tag, words.capitalize(), tag)


def make_plain(rng, size, _):
    out, n = [], 0
    while n < size:
        line = english_line(rng)
        out.append(line)
        n += len(line)
    return "".join(out)


def make_dense(rng, size, segments):
    lines = [" ".join(line) for line in segments]
    out, n = ["<div class=\"grc\">$"], 0
    while n < size:
        line = lines[rng.randrange(len(lines))] + "\n"
        out.append(line)
        n += len(line.encode("utf-8"))
    out.append("$</div>\n")
    return "".join(out)


def make_mixed(rng, size, segments):
    short = [s for line in segments for s in line if len(s) <= 60]
    out, n, k = [], 0, 0
    while n < size:
        line = english_line(rng)
        k += 1
        if k % 3 == 0:
            cut = line.index(">") + 1
            line = line[:cut] + "$" + rng.choice(short) + "$ " + line[cut:]
        out.append(line)
        n += len(line.encode("utf-8"))
    return "".join(out)


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def timed(measure, command, cwd, stdout=None):
    """Wall time in seconds and peak resident memory in KiB of one run."""
    redirect = ["--stdout", stdout] if stdout else []
    done = subprocess.run([measure] + redirect + command, cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, check=True)
    seconds, rss, status = done.stdout.split()
    if int(status) != 0:
        sys.exit("%s ended with status %s" % (" ".join(command[:2]), status.decode()))
    return float(seconds), int(rss)


def median_run(measure, command, cwd, runs, stdout=None):
    results = [timed(measure, command, cwd, stdout) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--size", type=float, default=100, help="MB of each generated input")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--files", type=int, default=10000, help="files of the 'many' workload")
    parser.add_argument("--work", help="directory for the inputs and outputs (default: a "
                        "directory in /dev/shm, so that the disk's write-back does not count)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    polytag = os.path.join(build, "polytag")
    copy = os.path.join(build, "bench", "copy_baseline")
    bound = os.path.join(build, "bench", "table_loop_baseline")
    measure = os.path.join(build, "bench", "measure")
    parent = args.work or ("/dev/shm" if os.path.isdir("/dev/shm") else build)
    work = tempfile.mkdtemp(prefix="polytag-bench-", dir=parent)
    size = int(args.size * MB)
    segments = greek_segments()

    inputs = {}
    for name, make in [("plain", make_plain), ("dense", make_dense), ("mixed", make_mixed)]:
        write(os.path.join(work, name + ".txt"), make(random.Random(1), size, segments))
        inputs[name] = [name + ".txt"]
    os.makedirs(os.path.join(work, "many"))
    rng = random.Random(1)
    per_file = max(256, min(4096, size // args.files))
    inputs["many"] = []
    for i in range(args.files):
        name = "many/page%05d.txt" % i
        write(os.path.join(work, name), make_mixed(rng, per_file, segments))
        inputs["many"].append(name)
    for name in ["plain", "dense"]:
        small = "small-" + name + ".txt"
        write(os.path.join(work, small), (make_plain if name == "plain" else make_dense)(
            random.Random(2), min(size, MB), segments))
        inputs["small-" + name] = [small]

    def total_mb(files):
        return sum(os.path.getsize(os.path.join(work, f)) for f in files) / MB

    print("polytag benchmark: inputs of %.1f MB, %d files in 'many', median of %d runs, in %s"
          % (args.size, args.files, args.runs, parent))
    print()
    header = ("workload", "input MB", "polytag MB/s", "copy MB/s", "vs copy",
              "bound MB/s", "vs bound", "target", "peak RSS KiB")
    rows = []
    targets = {"plain": ("copy", 0.9), "dense": ("bound", 0.8), "mixed": ("copy", 0.7),
               "many": ("copy", 1 / 1.5)}
    rss = {}
    for name in ["plain", "dense", "mixed", "many", "small-plain", "small-dense"]:
        files = inputs[name]
        mb = total_mb(files)
        t_polytag, rss[name] = median_run(measure, [polytag] + files, work, args.runs)
        t_copy, _ = median_run(measure, [copy] + files, work, args.runs)
        t_bound = median_run(measure, [bound] + files, work, args.runs)[0] if name == "dense" else None
        vs_copy = t_copy / t_polytag
        vs_bound = t_bound / t_polytag if t_bound else None
        target = ""
        if name in targets:
            against, wanted = targets[name]
            got = vs_copy if against == "copy" else vs_bound
            target = "%s >= %.2f %s" % (against, wanted, "met" if got >= wanted else "MISSED")
        rows.append((name, "%.1f" % mb, "%.0f" % (mb / t_polytag), "%.0f" % (mb / t_copy),
                     "%.2f" % vs_copy, "%.0f" % (mb / t_bound) if t_bound else "",
                     "%.2f" % vs_bound if vs_bound else "", target, "%d" % rss[name]))
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(str(c).rjust(w) for c, w in zip(row, widths)))
    print()
    print("'many' is timed as a whole run; its 'vs copy' is the copy's time over polytag's.")
    # The way back: polytag's own outputs of dense and mixed, to the notation again.
    reverse_filter = os.path.join(build, "polytag-filter")
    if os.path.exists(reverse_filter):
        print()
        print("The way back (polytag-filter --reverse on polytag's outputs):")
        for name in ["dense", "mixed"]:
            page = name + ".html"
            subprocess.run([polytag, name + ".txt"], cwd=work, stdin=subprocess.DEVNULL,
                           capture_output=True, check=True)
            mb = total_mb([page])
            t_forward = median_run(measure, [polytag, name + ".txt"], work, args.runs)[0]
            t_reverse, rss_reverse = median_run(measure, [reverse_filter, "--reverse", page],
                                                work, args.runs, stdout=name + ".back.txt")
            print("  %s: %.1f MB of references, reverse %.0f MB/s (forward %.0f MB/s of its "
                  "input), peak RSS %d KiB" % (name, mb, mb / t_reverse,
                                               total_mb(inputs[name]) / t_forward, rss_reverse))
    print("Peak memory: %d KiB for 1 MB of dense Greek, %d KiB for %.0f MB (%+d KiB);"
          % (rss["small-dense"], rss["dense"], args.size, rss["dense"] - rss["small-dense"]))
    print("target: under 2048 KiB and the same for both: %s."
          % ("met" if max(rss.values()) < 2048 and rss["dense"] == rss["small-dense"] else "MISSED"))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
