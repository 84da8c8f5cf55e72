#!/usr/bin/env python3
"""Opens the fixture page typed in the extended notation, converted by
polytag-filter, in headless Chromium with the chart's rule for Greek text,
and checks that the text Chromium shows in each Greek paragraph is what the
comment after it says (under NFD), and that every character of it is in one
of the rule's fonts on this machine (fontconfig's fc-list), so that no
fallback font draws it.

Usage: browser_extended.py PATH-TO-POLYTAG-FILTER FIXTURE GREEK-CSS
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

from browser_test import TextOfBody, browser

PROBE = (b'<script>document.body.setAttribute("data-polytag-text", Array.from('
         b'document.querySelectorAll("p.grc")).map(p => p.innerText).join("\\n"));</script>\n'
         b'</body>')


def families(css):
    """The named families of the rule, in its order."""
    with open(css, encoding="utf-8") as f:
        rule = f.read()
    return re.findall(r'"([^"]+)"', rule.split("font-family:", 1)[1].split(";", 1)[0])


def covered(char, names):
    listed = subprocess.run(["fc-list", ":charset=%x" % ord(char), "family"],
                            capture_output=True, text=True, check=True).stdout
    found = {name.strip() for line in listed.splitlines() for name in line.split(",")}
    return any(name in found for name in names)


def main(program, fixture, css):
    chromium = browser()
    work = tempfile.mkdtemp(prefix="polytag-extended-")
    failed = passed = 0
    try:
        with open(fixture, "rb") as f:
            typed = f.read()
        page = subprocess.run([os.path.abspath(program), "--notation=extended"], input=typed,
                              capture_output=True, check=True).stdout
        shutil.copy(css, os.path.join(work, os.path.basename(css)))
        path = os.path.join(work, "extended-notation.html")
        with open(path, "wb") as f:
            f.write(page.replace(b"</body>", PROBE, 1))
        flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" +
                 os.path.join(work, "profile")]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to start as root otherwise
        done = subprocess.run([chromium] + flags + ["--dump-dom", "file://" + path],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300, check=True)
        parser = TextOfBody()
        parser.feed(done.stdout.decode("utf-8"))
        shown = (parser.text or "").split("\n")
        comments = re.findall(r"<!-- shows: (.*?) -->", typed.decode("utf-8"))
        if len(shown) != len(comments):
            print("%d Greek paragraphs shown, %d comments" % (len(shown), len(comments)))
            failed += 1
        for text, comment in zip(shown, comments):
            same = unicodedata.normalize("NFD", text) == unicodedata.normalize("NFD", comment)
            print("%s: %s" % (comment, "shown" if same else "DIFFERENT: " + text))
            passed, failed = passed + same, failed + (not same)
        names = families(css)
        for char in sorted(set("".join(comments)) - set(" ,.;:·")):
            if covered(char, names):
                passed += 1
            else:
                print("U+%04X is in none of the fonts %s" % (ord(char), ", ".join(names)))
                failed += 1
        print("%d passed, %d failed" % (passed, failed))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
