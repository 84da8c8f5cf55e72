#!/usr/bin/env python3
"""Times polytag and polytag-filter against baselines built from this
repository and prints a table.

Every figure is a ratio to a baseline timed in the same rounds: a round runs
every command of a workload once, in turn, so that whatever slows the
machine down slows them all alike. The baselines are a buffered copy of the
same files, a ceiling that reads the input and writes the program's output
sizes with raw writes, computing nothing, and for dense Greek a table loop
that writes 7 bytes for every byte it reads. The inputs are generated from a
fixed seed, in a directory on the file system of the build tree (where a
user's files are, and where the disk's write-back counts) unless another
place is asked for.

Every row that has a target prints it beside the figure: a ratio to a
baseline, or MB/s of the input. The Python package is built from this tree
into a scratch environment and timed on the Iliad, when this Python can
build it.

Usage: run_bench.py BUILD-DIRECTORY [--size MB] [--runs N] [--files N]
           [--where build|shm|both|DIRECTORY] [--against EARLIER-BUILD]
           [--no-python]
"""
import argparse
import importlib.util
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import sysconfig
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.join(HERE, "..")
CORPUS = os.path.join(REPOSITORY, "tests", "data")
ILIAD = os.path.join(CORPUS, "iliad.pt.txt")
# Conversions of the Iliad in one timed run of the Python package: one, in
# a fresh process after the import, as a caller converts a page.
PYTHON_TIMES = 1
MB = 1000 * 1000
SMALL_MB = 2
# Peak memory counts as the same at both sizes within this much: a run's
# peak moves by a few pages from one run to the next.
RSS_SLACK_KIB = 256
RSS_LIMIT_KIB = 4096
# Distinct pages of the 'many' workload; the files repeat them.
MANY_PAGES = 100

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


def output_of(name):
    return name.rsplit(".", 1)[0] + ".html"


def file_system(path):
    """The type of the file system that holds `path`, from the mount table."""
    path, best, kind = os.path.realpath(path), "", "unknown"
    try:
        with open("/proc/mounts") as f:
            mounts = [line.split()[1:3] for line in f]
    except OSError:
        return kind
    for point, fs in mounts:
        point = point.replace("\\040", " ")
        inside = path == point or path.startswith(point.rstrip("/") + "/")
        if inside and len(point) >= len(best):
            best, kind = point, fs
    return kind


class Command:
    """One command of a workload: its runs' times and peak memory. Its
    outputs are removed before and after every run, so that no run pays
    for freeing another's and no run's dirty pages wait for the next."""

    def __init__(self, label, argv, outputs, stdout=None, against=(), target=None):
        self.label, self.argv, self.outputs, self.stdout = label, argv, outputs, stdout
        # Of a program under test: the baselines it is held against, and the
        # ratio to one of them that it should reach.
        self.against, self.target = list(against), target
        self.baselines, self.earlier = {}, None
        self.times, self.rss = [], 0

    def clear(self, work):
        for name in self.outputs:
            path = os.path.join(work, name)
            if os.path.lexists(path):
                os.remove(path)

    def run(self, tools, work, keep=False):
        """One run; with `keep` its outputs are left for the caller to look at."""
        self.clear(work)
        redirect = ["--stdout", self.stdout] if self.stdout else []
        done = subprocess.run([tools.measure] + redirect + self.argv, cwd=work,
                              stdin=subprocess.DEVNULL, capture_output=True, check=True)
        seconds, rss, status = done.stdout.split()
        if int(status) != 0:
            sys.exit("%s ended with status %s" % (self.label, status.decode()))
        if not keep:
            self.clear(work)
        return float(seconds), int(rss)

    def record(self, timing):
        self.times.append(timing[0])
        self.rss = max(self.rss, timing[1])

    def median(self):
        return statistics.median(self.times)

    def wide(self):
        return max(self.times) > 1.25 * min(self.times)


class Tools:
    """The programs under test, the baselines and the launcher, by path."""

    def __init__(self, build, earlier):
        bench = os.path.join(build, "bench")
        self.polytag = os.path.join(build, "polytag")
        self.filter = os.path.join(build, "polytag-filter")
        self.copy = os.path.join(bench, "copy_baseline")
        self.loop = os.path.join(bench, "table_loop_baseline")
        self.ceiling = os.path.join(bench, "write_only_baseline")
        self.measure = os.path.join(bench, "measure")
        self.xargs = shutil.which("xargs")
        # The same programs of an earlier build, timed in the same rounds.
        self.earlier = {}
        if earlier:
            for path in (self.polytag, self.filter):
                other = os.path.join(earlier, os.path.basename(path))
                if os.path.exists(other):
                    self.earlier[path] = other


class Workload:
    def __init__(self, name, files, commands):
        self.name, self.files, self.commands = name, files, commands


def copy_of(tools, files):
    return Command("copy", [tools.copy] + files, [f + ".copy" for f in files])


def polytag_on(tools, files, against, target=None):
    return Command("polytag", [tools.polytag] + files, [output_of(f) for f in files],
                   against=against, target=target)


def filter_on(tools, option, name, against=("copy",), target=None):
    out = "%s.%s.out" % (name, option.strip("-").replace("=", "-"))
    return Command("polytag-filter " + option, [tools.filter, option, name], [out], stdout=out,
                   against=against, target=target)


def large_workloads(tools):
    """The rows at the size asked for, and what each is held against."""
    both = ("copy", "ceiling")
    dense = ("copy", "loop", "ceiling")
    return [
        Workload("plain", ["plain.txt"], [
            polytag_on(tools, ["plain.txt"], both, ("copy", 1.3)),
            copy_of(tools, ["plain.txt"])]),
        Workload("dense", ["dense.txt"], [
            polytag_on(tools, ["dense.txt"], dense, ("loop", 0.95)),
            filter_on(tools, "--to=html", "dense.txt", dense),
            filter_on(tools, "--to=utf8", "dense.txt", dense, ("loop", 1.5)),
            # The conventions' forms: numeric references, and an elision
            # mark whose steps a converter makes when it starts.
            filter_on(tools, "--to=xml", "dense.txt", dense),
            filter_on(tools, "--elision=koronis", "dense.txt", dense),
            # The check reads every word's accents; --against shows it beside an earlier build's.
            filter_on(tools, "--check", "dense.txt", ("copy",), ("MB/s", 100)),
            copy_of(tools, ["dense.txt"]),
            Command("loop", [tools.loop, "dense.txt"], ["dense.txt.table"])]),
        Workload("mixed", ["mixed.txt"], [
            polytag_on(tools, ["mixed.txt"], both, ("copy", 0.6)),
            filter_on(tools, "--to=utf8", "mixed.txt", both, ("copy", 0.7)),
            # Each section of the page's text in a span: the page read as it goes.
            filter_on(tools, "--mark-lang", "mixed.txt", both),
            copy_of(tools, ["mixed.txt"])]),
    ] + [Workload(name, [page], [
        filter_on(tools, "--reverse", page, target=target and ("copy", target)),
        copy_of(tools, [page])])
         # The way back on a page without Greek, on polytag's own outputs
         # (references) and on dense Greek as UTF-8.
         for name, page, target in [("plain back", "plain.txt", 0.8),
                                    ("dense refs", "dense.refs", 0.25),
                                    ("utf8 back", "dense.utf8", 0.15),
                                    ("mixed refs", "mixed.refs", 0.1)]]


def many_workload(tools, files, cores):
    """Many small files: in one run, and spread over every core by xargs."""
    batch = math.ceil(len(files) / (4 * cores))
    xargs = [tools.xargs, "-a", "many.list", "-d", "\\n", "-P", str(cores), "-n", str(batch)]
    parallel = "xargs -P %d -n %d " % (cores, batch)
    polytag = polytag_on(tools, files, ("copy",))
    copy = copy_of(tools, files)
    return Workload("many", files, [
        polytag, copy,
        Command(parallel + "polytag", xargs + [tools.polytag], polytag.outputs,
                against=("copy",), target=("copy", 0.8)),
        Command(parallel + "copy", xargs + [tools.copy], copy.outputs)])


def small_workload(tools):
    """Dense Greek of a few MB in every mode, for the peak memory beside that
    of the large rows."""
    return Workload("small dense", ["small-dense.txt"], [
        polytag_on(tools, ["small-dense.txt"], ("copy",)),
        filter_on(tools, "--to=html", "small-dense.txt"),
        filter_on(tools, "--to=utf8", "small-dense.txt"),
        filter_on(tools, "--check", "small-dense.txt"),
        filter_on(tools, "--reverse", "small-dense.refs"),
        copy_of(tools, ["small-dense.txt"])])


class PythonConvert(Command):
    """polytag.convert on the Iliad held as str, in an environment with the
    package: a run's time is that of one conversion."""

    def __init__(self, python):
        super().__init__("python polytag.convert, str in", [], [], against=("MB/s",),
                         target=("MB/s", 200))
        self.python = python

    def run(self, tools, work, keep=False):
        # Through the launcher, for a peak memory of Python's own: a child's
        # peak would count the large parent it was forked from.
        out = os.path.join(work, "python.out")
        done = subprocess.run([tools.measure, "--stdout", out, self.python,
                               os.path.join(HERE, "python_convert.py"), "iliad.txt",
                               str(PYTHON_TIMES)], cwd=work, stdin=subprocess.DEVNULL,
                              capture_output=True, check=True)
        _, rss, status = done.stdout.split()
        if int(status) != 0:
            sys.exit("%s ended with status %s" % (self.label, status.decode()))
        with open(out) as f:
            seconds = float(f.read().split()[0])
        os.remove(out)
        return seconds / PYTHON_TIMES, int(rss)


def python_package(scratch):
    """A Python with the package built from this tree in a scratch
    environment, or None and what this Python lacks to build it."""
    lacking = [name for name in ("pip", "setuptools", "wheel", "venv")
               if importlib.util.find_spec(name) is None]
    if not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")):
        lacking.append("Python.h")
    if lacking:
        return None, "this Python lacks " + ", ".join(lacking)
    source = os.path.join(scratch, "src")
    os.makedirs(source)
    for name in ("CMakeLists.txt", "LICENSE", "engine", "python"):
        path = os.path.join(REPOSITORY, name)
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(source, name), symlinks=True,
                            ignore=shutil.ignore_patterns("build", "dist", "*.egg-info",
                                                          "__pycache__"))
        else:
            shutil.copy(path, os.path.join(source, name))
    venv = os.path.join(scratch, "venv")
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip",
                    venv], check=True, stdin=subprocess.DEVNULL, capture_output=True)
    python = os.path.join(venv, "bin", "python")
    built = subprocess.run([python, "-m", "pip", "install", "--quiet", "--no-build-isolation",
                            "--no-deps", "--no-index", os.path.join(source, "python")],
                           stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if built.returncode != 0:
        return None, "the package did not build: " + built.stderr.strip().splitlines()[-1]
    return python, None


def python_workload(python):
    return Workload("python", ["iliad.txt"], [PythonConvert(python)])


def prepare(work, size, files, file_kb, tools):
    """Writes every input into `work` and returns the names of the many files."""
    segments = greek_segments()
    for name, make, mb in [("plain", make_plain, size), ("dense", make_dense, size),
                           ("mixed", make_mixed, size), ("small-dense", make_dense, SMALL_MB)]:
        write(os.path.join(work, name + ".txt"), make(random.Random(1), int(mb * MB), segments))
    # The way back reads polytag's own outputs, and dense Greek as UTF-8.
    for name in ("dense", "mixed", "small-dense"):
        subprocess.run([tools.polytag, name + ".txt"], cwd=work, stdin=subprocess.DEVNULL,
                       capture_output=True, check=True)
        os.replace(os.path.join(work, name + ".html"), os.path.join(work, name + ".refs"))
    with open(os.path.join(work, "dense.utf8"), "wb") as out:
        subprocess.run([tools.filter, "--to=utf8", "dense.txt"], cwd=work,
                       stdin=subprocess.DEVNULL, stdout=out, check=True)
    shutil.copy(ILIAD, os.path.join(work, "iliad.txt"))
    os.makedirs(os.path.join(work, "many"))
    rng = random.Random(1)
    pages = [make_mixed(rng, file_kb * 1000, segments) for _ in range(min(files, MANY_PAGES))]
    names = ["many/page%05d.txt" % i for i in range(files)]
    for i, name in enumerate(names):
        write(os.path.join(work, name), pages[i % len(pages)])
    write(os.path.join(work, "many.list"), "".join(name + "\n" for name in names))
    # On the disk before the first run, so that their write-back falls into none.
    os.sync()
    return names


def add_ceilings(tools, work, workload):
    """A first run of each program under test, whose output sizes a ceiling
    then writes; programs that write the same sizes share one."""
    by_sizes = {}
    for command in list(workload.commands):
        if "ceiling" not in command.against:
            continue
        command.run(tools, work, keep=True)
        outputs = [command.stdout] if command.stdout else command.outputs
        sizes = tuple(os.path.getsize(os.path.join(work, f)) for f in outputs)
        command.clear(work)
        if sizes not in by_sizes:
            pairs = [x for pair in zip(map(str, sizes), workload.files) for x in pair]
            label = "ceiling, %.1f MB out" % (sum(sizes) / MB)
            by_sizes[sizes] = Command(label, [tools.ceiling] + pairs,
                                      [f + ".written" for f in workload.files])
            workload.commands.append(by_sizes[sizes])
        command.baselines["ceiling"] = by_sizes[sizes]


def link_baselines(tools, workload):
    """Names each program's baselines, and adds the earlier build's twin."""
    baselines = {c.label: c for c in workload.commands if not c.against}
    for command in [c for c in workload.commands if c.against]:
        # A parallel run is held against the parallel copy.
        prefix = command.label[:-len("polytag")] if command.label.endswith("polytag") else ""
        for name in command.against:
            if name not in ("ceiling", "MB/s"):
                command.baselines[name] = baselines[prefix + name]
        argv = [tools.earlier.get(a, a) for a in command.argv]
        if argv != command.argv:
            command.earlier = Command(command.label + " (earlier)", argv, command.outputs,
                                      stdout=command.stdout)
            workload.commands.insert(workload.commands.index(command) + 1, command.earlier)


def time_workload(tools, work, workload, runs):
    """One untimed round, then `runs` rounds of every command in turn; each
    round starts one command further on, so that none is always first."""
    add_ceilings(tools, work, workload)
    link_baselines(tools, workload)
    commands = workload.commands
    for command in commands:
        command.run(tools, work)
    for r in range(runs):
        for command in commands[r % len(commands):] + commands[:r % len(commands)]:
            command.record(command.run(tools, work))


def ratio(baseline, command):
    return baseline.median() / command.median()


def target_cell(command, mb):
    if not command.target:
        return ""
    against, wanted = command.target
    if against == "MB/s":
        got = mb / command.median()
        return "MB/s >= %.0f %s" % (wanted, "met" if got >= wanted else "MISSED")
    baseline = command.earlier if against == "earlier" else command.baselines.get(against)
    if not baseline:
        return ""
    got = ratio(baseline, command)
    return "%s >= %.2f %s" % (against, wanted, "met" if got >= wanted else "MISSED")


def table_rows(work, workload):
    mb = sum(os.path.getsize(os.path.join(work, f)) for f in workload.files) / MB
    rows = []
    for c in workload.commands:
        def vs(name):
            baseline = c.earlier if name == "earlier" else c.baselines.get(name)
            return "%.2f" % ratio(baseline, c) if baseline else ""
        rows.append((workload.name, c.label, "%.1f" % mb, "%.0f" % (mb / c.median()),
                     "%.3f / %.3f / %.3f" % (min(c.times), c.median(), max(c.times)),
                     "%d" % c.rss, vs("copy"), vs("loop"), vs("ceiling"), vs("earlier"),
                     target_cell(c, mb)))
    return rows


def print_table(rows):
    header = ("workload", "command", "input MB", "MB/s", "min / median / max s", "peak KiB",
              "vs copy", "vs loop", "vs ceiling", "vs earlier", "target")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]

    def line(row):
        print("  ".join(c.ljust(w) if i < 2 else c.rjust(w)
                        for i, (c, w) in enumerate(zip(row, widths))).rstrip())

    line(header)
    for i, row in enumerate(rows):
        if i and row[0] != rows[i - 1][0]:
            print()
        line(row)


def print_notes(workloads, size):
    by_name = {w.name: w for w in workloads}
    many = {c.label: c for c in by_name["many"].commands}
    parallel = next(label for label in many if label.startswith("xargs"))
    parallel = parallel[:parallel.rindex(" ") + 1]
    print("many: %sis %.1fx as fast as one run for polytag, %.1fx for the copy."
          % (parallel, ratio(many["polytag"], many[parallel + "polytag"]),
             ratio(many["copy"], many[parallel + "copy"])))
    wide = ["  %s, %s: %.4f..%.4f s" % (w.name, c.label, min(c.times), max(c.times))
            for w in workloads for c in w.commands if c.wide()]
    if wide:
        print("\n".join(["Wide spread (max over 1.25 x min), figures less sure:"] + wide))
    met = True
    print("Peak memory of every mode, on dense Greek (the way back on polytag's output):")
    large = {}
    for w in workloads:
        if w.name in ("small dense", "many", "python"):
            continue
        for c in w.commands:
            large[c.label] = max(large.get(c.label, 0), c.rss)
    for c in by_name["small dense"].commands:
        if c.label == "copy" or c.label.endswith("(earlier)") or c.label not in large:
            continue
        print("  %s: %d KiB for %d MB, %d KiB for %g MB"
              % (c.label, c.rss, SMALL_MB, large[c.label], size))
        met = met and abs(large[c.label] - c.rss) <= RSS_SLACK_KIB
        met = met and max(c.rss, large[c.label]) < RSS_LIMIT_KIB
    print("target: under %d KiB, and the same at both sizes (within %d KiB): %s."
          % (RSS_LIMIT_KIB, RSS_SLACK_KIB, "met" if met else "MISSED"))


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def bench(tools, parent, args):
    work = tempfile.mkdtemp(prefix="polytag-bench-", dir=parent)
    try:
        cores = len(os.sched_getaffinity(0))
        files = prepare(work, args.size, args.files, args.file_kb, tools)
        workloads = large_workloads(tools) + [many_workload(tools, files, cores),
                                              small_workload(tools)]
        python, python_missing = (None, "not asked for") if args.no_python else \
            python_package(os.path.join(work, "python"))
        if python:
            workloads.append(python_workload(python))
        print("polytag benchmark in %s (%s): inputs of %g MB, 'many' of %d files of %d KB, "
              "%d cores;" % (parent, file_system(parent), args.size, args.files, args.file_kb,
                             cores))
        print("%d timed rounds, each running every command of a workload once, in turn." %
              args.runs)
        print("Every output is removed before and after each run. MB/s are of the input, from "
              "the median.")
        print("At the start: %s (other work on the machine slows every row alike)." % load())
        print()
        rows = []
        for workload in workloads:
            time_workload(tools, work, workload, args.runs)
            rows += table_rows(work, workload)
        print_table(rows)
        print()
        print("'vs X' is the time of X over the command's: 1.0 is as fast. The ceiling reads the")
        print("input and writes the command's output sizes, computing nothing; the loop maps every")
        print("byte to 7 with one 8-byte store; 'refs' are polytag's own outputs, read back by")
        print("--reverse, and 'plain back' is --reverse on the plain page. 'earlier' is the build")
        print("given with --against, timed in the same rounds. 'utf8 back' is --reverse on dense")
        print("Greek as UTF-8; the check's and the Python package's targets are MB/s of their input.")
        if not python:
            print("python polytag.convert: not timed, %s." % python_missing)
        print("At the end: %s." % load())
        print_notes(workloads, args.size)
    finally:
        shutil.rmtree(work)


def places(where, build):
    shm = "/dev/shm"
    named = {"build": [build], "shm": [shm], "both": [build, shm]}
    chosen = named.get(where, [where])
    for place in chosen:
        if not os.path.isdir(place):
            sys.exit("no directory %s to work in" % place)
    return chosen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="the build tree: its programs and bench/")
    parser.add_argument("--size", type=float, default=20, help="MB of each large input")
    parser.add_argument("--runs", type=int, default=7, help="timed rounds of every command")
    parser.add_argument("--files", type=int, default=10000, help="files of the 'many' workload")
    parser.add_argument("--file-kb", type=int, default=50, help="KB of each of the many files")
    parser.add_argument("--where", default="build",
                        help="where the inputs and outputs are: 'build' (the build tree's file "
                        "system, the default), 'shm' (/dev/shm, in memory), 'both' (one table "
                        "each) or a directory")
    parser.add_argument("--against", metavar="EARLIER-BUILD",
                        help="a directory with an earlier polytag and polytag-filter, timed in "
                        "the same rounds (one that forces write-back at close slows the "
                        "commands after it as well)")
    parser.add_argument("--no-python", action="store_true",
                        help="leave out the Python package's row (it is built first)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    tools = Tools(build, args.against and os.path.abspath(args.against))
    for i, parent in enumerate(places(args.where, build)):
        if i:
            print()
        bench(tools, parent, args)


if __name__ == "__main__":
    main()
