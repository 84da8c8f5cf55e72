#!/usr/bin/env python3
"""Checks that polytag-lsp's memory is its documents and their notes, and
nothing that grows with time: after a document has been changed two
hundred times, and opened and closed again and again, the server's peak
resident memory is where it was after the first changes (within a slack
that allocation leaves). Not a timed test: it measures memory only.

Usage: lsp_memory.py PATH-TO-POLYTAG-LSP (Linux: it reads /proc)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402

SLACK_KIB = 1024
# A page of about 100 KB with slips on every line, so that notes are many.
PAGE = "<p>“Man” — $a>/ndra$ $*mhnin$ and $l/ogos]$ at $20.</p>\n" * 1500


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


def churn(client, uri, rounds, first_version):
    for i in range(rounds):
        at = {"line": 700 + i % 50, "character": 4}
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": first_version + i},
            "contentChanges": [{"range": {"start": at, "end": at}, "text": "x"}]})
        client.diagnostics(uri)
    client.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
    client.diagnostics(uri)
    client.open(uri, PAGE)


def main(server):
    client = Client([server])
    client.initialize()
    uri = "file:///memory/page.html"
    diagnostics = client.open(uri, PAGE)["diagnostics"]
    churn(client, uri, 20, 2)
    after_first = peak_kib(client.process.pid)
    churn(client, uri, 200, 100)
    after_all = peak_kib(client.process.pid)
    status = client.finish()
    print("polytag-lsp: %d diagnostics; peak %d KiB after 20 changes, %d KiB after 220"
          % (len(diagnostics), after_first, after_all))
    if status != 0 or after_all > after_first + SLACK_KIB:
        print("polytag-lsp's memory grew with time")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
