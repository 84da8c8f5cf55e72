#!/usr/bin/env python3
"""Times polytag against baselines built from this repository and prints a table.

Every figure is a ratio to a baseline timed in the same run, so that the
table holds on a noisy machine: a buffered copy of the same files, a
ceiling that writes polytag's output sizes and computes nothing, and for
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


class Timing:
    """Runs of one command: every output removed before each run, so that no
    run pays for freeing the one before."""

    def __init__(self, measure, command, cwd, outputs, runs, stdout=None):
        results = []
        for _ in range(runs):
            for name in outputs:
                path = os.path.join(cwd, name)
                if os.path.exists(path):
                    os.remove(path)
            results.append(timed(measure, command, cwd, stdout))
        times = sorted(r[0] for r in results)
        self.min, self.median, self.max = times[0], statistics.median(times), times[-1]
        self.rss = max(r[1] for r in results)
        self.wide = self.max > 1.25 * self.min


def output_of(name):
    return name.rsplit(".", 1)[0] + ".html"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--size", type=float, default=20, help="MB of each generated input")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--files", type=int, default=10000, help="files of the 'many' workload")
    parser.add_argument("--work", help="directory for the inputs and outputs (default: a "
                        "directory in /dev/shm, so that the disk's write-back does not count)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    polytag = os.path.join(build, "polytag")
    copy = os.path.join(build, "bench", "copy_baseline")
    table_loop = os.path.join(build, "bench", "table_loop_baseline")
    write_only = os.path.join(build, "bench", "write_only_baseline")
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

    print("polytag benchmark: inputs of %.1f MB, %d files in 'many', %d runs of each "
          "program, in %s" % (args.size, args.files, args.runs, parent))
    print("Every baseline is linked as polytag is, writes its own outputs, and every output")
    print("is removed before each run. MB/s are of the input, from the median time.")
    print()
    header = ("workload", "input MB", "polytag MB/s", "min..max s", "copy MB/s", "vs copy",
              "loop MB/s", "vs loop", "ceiling MB/s", "vs ceiling", "target", "peak RSS KiB")
    rows, wide, rss = [], [], {}
    targets = {"plain": ("copy", 0.95), "dense": ("loop", 1.0), "mixed": ("copy", 0.6),
               "many": ("copy", 1 / 1.4)}
    for name in ["plain", "dense", "mixed", "many", "small-plain", "small-dense"]:
        files = inputs[name]
        mb = total_mb(files)
        run = lambda command, suffix, **kw: Timing(
            measure, command, work, [f + suffix if suffix else output_of(f) for f in files],
            args.runs, **kw)
        t_polytag = run([polytag] + files, None)
        rss[name] = t_polytag.rss
        sizes = [os.path.getsize(os.path.join(work, output_of(f))) for f in files]
        t_copy = run([copy] + files, ".copy")
        t_ceiling = run([write_only] + [x for pair in zip(map(str, sizes), files) for x in pair],
                        ".written")
        t_loop = run([table_loop] + files, ".table") if name == "dense" else None
        got = {"copy": t_copy.median / t_polytag.median,
               "loop": t_loop.median / t_polytag.median if t_loop else None}
        target = ""
        if name in targets:
            against, wanted = targets[name]
            target = "%s >= %.2f %s" % (against, wanted,
                                        "met" if got[against] >= wanted else "MISSED")
        for label, t in [("polytag", t_polytag), ("copy", t_copy), ("ceiling", t_ceiling),
                         ("loop", t_loop)]:
            if t and t.wide:
                wide.append("%s %s: %.4f..%.4f s" % (name, label, t.min, t.max))
        rows.append((name, "%.1f" % mb, "%.0f" % (mb / t_polytag.median),
                     "%.3f..%.3f" % (t_polytag.min, t_polytag.max), "%.0f" % (mb / t_copy.median),
                     "%.2f" % got["copy"], "%.0f" % (mb / t_loop.median) if t_loop else "",
                     "%.2f" % got["loop"] if t_loop else "", "%.0f" % (mb / t_ceiling.median),
                     "%.2f" % (t_ceiling.median / t_polytag.median), target, "%d" % rss[name]))
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(str(c).rjust(w) for c, w in zip(row, widths)))
    print()
    print("'vs copy', 'vs loop' and 'vs ceiling' are the baseline's time over polytag's: 1.0 is")
    print("as fast; the ceiling writes polytag's output sizes and computes nothing. The loop")
    print("maps every byte to 7 with one 8-byte store. 'many' is timed as one run of all files.")
    if wide:
        print("Wide spread (max over 1.25 x min), figures less sure: " + "; ".join(wide))
    print("Peak memory: %d KiB for 1 MB of dense Greek, %d KiB for %.0f MB (%+d KiB);"
          % (rss["small-dense"], rss["dense"], args.size, rss["dense"] - rss["small-dense"]))
    print("target: under 2048 KiB and the same for both: %s."
          % ("met" if max(rss.values()) < 2048 and rss["dense"] == rss["small-dense"] else "MISSED"))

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
            back = Timing(measure, [reverse_filter, "--reverse", page], work, [name + ".back"],
                          args.runs, stdout=name + ".back")
            print("  %s: %.1f MB of references at %.0f MB/s, peak RSS %d KiB"
                  % (name, mb, mb / back.median, back.rss))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
