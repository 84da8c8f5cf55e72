#!/usr/bin/env python3
"""polytag-lsp's speed and memory, printed and never asserted: the start-up
(from the start of the process to initialize answered), and the time from a
change typed into a large document to its diagnostics, for a mixed page
(English with Greek sections, as run_bench.py makes it) and for one dense
section of Greek; then the server's peak memory, which holds the documents
and their notes.

Usage: lsp_bench.py BUILD [--size MB] [--rounds N]
"""
import argparse
import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402
import run_bench  # noqa: E402


def ms(seconds):
    return "%.1f ms" % (seconds * 1000)


def start_up(server, rounds):
    times = []
    for _ in range(rounds):
        began = time.perf_counter()
        client = Client([server])
        client.request("initialize", {"processId": None, "capabilities": {}})
        times.append(time.perf_counter() - began)
        client.finish()
    return times


def changes(server, text, rounds, language="html"):
    """The time of each change, a letter typed in the middle and taken out
    again, to its diagnostics; the count of diagnostics; the peak memory."""
    client = Client([server])
    client.initialize()
    uri = "file:///bench/page.html"
    began = time.perf_counter()
    opened = client.open(uri, text, language)
    first = time.perf_counter() - began
    lines = text.count("\n")
    times = []
    for version in range(2, 2 + rounds):
        line = lines // 2 + version % 7
        at = {"line": line, "character": 1}
        after = {"line": line, "character": 2}
        typed = version % 2 == 0
        change = {"range": {"start": at, "end": at if typed else after},
                  "text": "a" if typed else ""}
        began = time.perf_counter()
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": version}, "contentChanges": [change]})
        published = client.diagnostics(uri)
        times.append(time.perf_counter() - began)
        assert published["version"] == version
    began = time.perf_counter()
    client.request("textDocument/codeAction", {
        "textDocument": {"uri": uri},
        "range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 0}},
        "context": {"diagnostics": [], "only": ["source.fixAll"]}})
    fix_all = time.perf_counter() - began
    peak = peak_memory(client.process.pid)
    client.finish()
    return first, times, len(opened["diagnostics"]), fix_all, peak


def peak_memory(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return "%.1f MiB" % (int(line.split()[1]) / 1024)
    except OSError:
        pass
    return "unknown"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="the build tree with polytag-lsp")
    parser.add_argument("--size", type=float, default=1, help="MB of each document")
    parser.add_argument("--rounds", type=int, default=20, help="changes timed on each")
    args = parser.parse_args()
    server = os.path.join(os.path.abspath(args.build), "polytag-lsp")
    size = int(args.size * 1e6)
    rng = random.Random(33)
    segments = run_bench.greek_segments()
    print("polytag-lsp: %d start-ups, %d changes on each document of %.1f MB"
          % (args.rounds, args.rounds, args.size))
    times = start_up(server, args.rounds)
    print("  start-up, initialize answered: median %s, slowest %s"
          % (ms(statistics.median(times)), ms(max(times))))
    for name, make in (("mixed page", run_bench.make_mixed), ("dense section", run_bench.make_dense)):
        text = make(rng, size, segments)
        first, times, count, fix_all, peak = changes(server, text, args.rounds)
        print("  %s (%d diagnostics): opened and checked in %s; a change to its diagnostics:"
              " median %s, slowest %s; fix all %s; peak memory %s"
              % (name, count, ms(first), ms(statistics.median(times)), ms(max(times)),
                 ms(fix_all), peak))


if __name__ == "__main__":
    main()
