#!/usr/bin/env python3
"""Opens converted corpus pages in headless Chromium and checks that the text
it shows (the DOM's innerText of the Greek block) is the Unicode original,
compared under NFD.

Usage: browser_test.py PATH-TO-POLYTAG DATA-DIRECTORY [NAME...]
Chromium is found on PATH (chromium, chromium-browser or google-chrome), or
named by the environment variable CHROMIUM; without it the test exits with
status 77, which CTest counts as skipped, and says what to install.
"""
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata

from harness import convert_corpus

SKIPPED = 77

PROBE = (b'<script>document.body.setAttribute("data-polytag-text", '
         b'document.querySelector(".grc").innerText);</script>\n</body>')


class TextOfBody(html.parser.HTMLParser):
    text = None

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.text = dict(attrs).get("data-polytag-text")


def browser():
    for name in [os.environ.get("CHROMIUM"), "chromium", "chromium-browser", "google-chrome"]:
        if name and shutil.which(name):
            return shutil.which(name)
    print("The converted pages are not shown in a browser here: Chromium is missing"
          " (Debian: chromium)")
    sys.exit(SKIPPED)


def shown_text(chromium, page, profile):
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium refuses to start as root otherwise
    done = subprocess.run([chromium] + flags + ["--dump-dom", "file://" + page],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=300, check=True)
    parser = TextOfBody()
    parser.feed(done.stdout.decode("utf-8"))
    return parser.text


def main(program, data, *names):
    names = names or ("iliad-1", "antigone", "apology", "thucydides-1")
    chromium = browser()
    work = tempfile.mkdtemp(prefix="polytag-browser-")
    failed = 0
    try:
        convert_corpus([os.path.abspath(program)], data, names, work).check_returncode()
        for name in names:
            page = os.path.join(work, name + ".pt.html")
            with open(page, "rb") as f:
                converted = f.read()
            with open(page, "wb") as f:
                f.write(converted.replace(b"</body>", PROBE, 1))
            text = shown_text(chromium, page, os.path.join(work, "profile-" + name))
            with open(os.path.join(data, name + ".grc.txt"), encoding="utf-8") as f:
                original = f.read().strip("\n")
            same = text is not None and (unicodedata.normalize("NFD", text.strip("\n"))
                                         == unicodedata.normalize("NFD", original))
            failed += not same
            print("%s: %s" % (name, "the browser shows the original" if same else "DIFFERENT"))
            if not same and text is not None:
                shown = unicodedata.normalize("NFD", text.strip("\n")).split("\n")
                want = unicodedata.normalize("NFD", original).split("\n")
                for i, (a, b) in enumerate(zip(shown, want)):
                    if a != b:
                        print("  line %d:\n    shown %s\n    want  %s" % (i + 1, a, b))
                        break
        print("%d passed, %d failed" % (len(names) - failed, failed))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
