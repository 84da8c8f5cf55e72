#!/usr/bin/env python3
"""Runs the built polytag-filter --check on files that give every kind of
line it prints, and reads each line with the patterns that docs/editors.md
gives for VS Code, Vim and Emacs (taken from the page itself): each must find
the same file, line, column, kind and message.

Usage: editor_patterns.py POLYTAG-FILTER docs/editors.md [unittest arguments]
POLYTAG_RUNNER as for end_to_end.py. Asked for the test
with Vim alone (its name among the arguments), it exits with status 77,
which CTest counts as skipped, when Vim is missing.
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import unittest

from harness import DocumentCase

FILTER = os.path.abspath(sys.argv.pop(1))
PAGE = os.path.abspath(sys.argv.pop(1))
RUNNER = shlex.split(os.environ.get("POLYTAG_RUNNER", ""))

FILES = {
    "notes.txt": b"Sing, $m^hnin >/aeide$, goddess.\nA slip: $>^e$; marks left over: $lu/w|$.\n",
    "chapter 1/my notes.txt": b"A price: $20.\n",
}
# What --check says of them, in order, as (file, line, column, kind, message, name).
REPORTED = [
    ("notes.txt", 2, 12, "error", "Invalid diacritic combination: e with smooth circumflex", None),
    ("notes.txt", 2, 38, "warning", "mark keys at the end of a section are dropped",
     "dropped-marks"),
    ("chapter 1/my notes.txt", 1, 10, "warning",
     "a section starts with a digit; a '$' in a price is typed '$$'", "digit-section"),
    ("chapter 1/my notes.txt", 1, 10, "note", "replace '$' with '$$'", None),
    ("chapter 1/my notes.txt", 1, 10, "warning",
     "the section that this '$' opens is still open at the end of the document",
     "unclosed-section"),
]
# Then the line for a file that is not there, with the system's reason.
CANNOT_OPEN = re.compile(r"polytag-filter: cannot open 'gone\.txt': .+")
# Lines of forms that these files do not give: notes, and a Windows name.
SAMPLES = [
    ("notes.txt", 1, 11, "note", "the section opened here", None),
    ("C:\\texts\\notes.txt", 3, 17, "error", "Invalid diacritic combination: n with circumflex",
     None),
    ("C:\\texts\\notes.txt", 3, 17, "warning", "mark keys at the end of a section are dropped",
     "dropped-marks"),
]


def line_of(file, line, column, kind, message, name):
    return f"{file}:{line}:{column}: {kind}: {message}" + (f" [{name}]" if name else "")


def fenced(page, language):
    """The text of the first ```language block of the page."""
    found = re.search(r"^```" + language + r"\n(.*?)^```$", page, re.M | re.S)
    if not found:
        raise AssertionError(f"docs/editors.md has no ```{language} block")
    return found.group(1)


# Each reader takes a line and gives (file, line, column, kind, message, name)
# as the editor would see them, or None for a line that it does not take.
def vscode_reader(page):
    task = json.loads(fenced(page, "json"))["tasks"][0]
    assert task["command"] == "polytag-filter" and task["args"][0] == "--check", task
    # VS Code counts columns in characters.
    assert "--column-unit=char" in task["args"], task
    matcher = task["problemMatcher"]
    pattern = matcher["pattern"]
    regexp = re.compile(pattern["regexp"])

    def read(text):
        found = regexp.match(text)
        if not found:
            return None
        kind = found.group(pattern["severity"])
        # VS Code knows error, warning and info; any other word takes the matcher's severity.
        kind = kind if kind in ("error", "warning", "info") else matcher["severity"]
        return (found.group(pattern["file"]), int(found.group(pattern["line"])),
                int(found.group(pattern["column"])), kind, found.group(pattern["message"]),
                found.group(pattern["code"]))
    return read


# What Vim's errorformat items match: %f as Vim reads it before a literal
# character (an optional drive letter, then as few characters as will do).
VIM_ITEMS = {"f": r"((?:[A-Za-z]:)?.+?)", "l": r"(\d+)", "c": r"(\d+)", "t": r"(.)", "m": r"(.+)"}
VIM_KINDS = {"e": "error", "w": "warning", "n": "note"}


def vim_formats(value):
    """The formats of an errorformat value as `set` takes it: `\\ ` is a
    space, and unescaped commas separate the formats."""
    formats, current, chars = [], "", iter(value)
    for char in chars:
        if char == "\\":
            current += next(chars)
        elif char == ",":
            formats.append(current)
            current = ""
        else:
            current += char
    return formats + [current]


def vim_regexp(form):
    """One format as a regular expression, and the item of each group."""
    regexp, items, chars = "^", [], iter(form)
    for char in chars:
        if char != "%":
            regexp += re.escape(char)
            continue
        item = next(chars)
        if item == "%":
            regexp += "%"
            continue
        regexp += VIM_ITEMS[item]
        items.append(item)
    return re.compile(regexp + "$"), items


def vim_errorformat(page):
    """The page's `set errorformat=` line, as it is."""
    text = fenced(page, "vim")
    assert re.search(r"^set makeprg=polytag-filter\\ --check\\ %$", text, re.M), text
    return re.search(r"^set errorformat=.*$", text, re.M).group(0)


def vim_reader(page):
    value = vim_errorformat(page).split("=", 1)[1]
    forms = [vim_regexp(form) for form in vim_formats(value)]

    def read(line):
        for regexp, items in forms:
            found = regexp.match(line)
            if found:
                got = dict(zip(items, found.groups()))
                message, name = got["m"], None
                named = re.fullmatch(r"(.*) \[([a-z0-9-]+)\]", message)
                if named:
                    message, name = named.groups()
                return (got["f"], int(got["l"]), int(got["c"]), VIM_KINDS[got["t"]], message,
                        name)
        return None
    return read


def elisp_string(text):
    """The value of an Emacs Lisp string literal's contents."""
    return re.sub(r"\\(.)", r"\1", text)


def emacs_to_python(regexp):
    """An Emacs regular expression, in the constructs the page uses, for Python's re."""
    out, i = "", 0
    while i < len(regexp):
        if regexp.startswith("\\(?:", i):
            out, i = out + "(?:", i + 4
        elif regexp[i] == "\\":
            out, i = out + regexp[i + 1], i + 2
        elif regexp[i] in "(){}|":
            out, i = out + "\\" + regexp[i], i + 1
        else:
            out, i = out + regexp[i], i + 1
    return out


def emacs_reader(page):
    rule = re.search(r"'\(polytag\s+\"((?:[^\"\\]|\\.)*)\"\s+(\d+) (\d+) (\d+) \((\d+) \. (\d+)\)\)",
                     fenced(page, "elisp"))
    regexp = re.compile(emacs_to_python(elisp_string(rule.group(1))))
    file, line, column, warning, info = (int(group) for group in rule.groups()[1:])

    def read(text):
        found = regexp.match(text)
        if not found:
            return None
        kind = "warning" if found.group(warning) else "info" if found.group(info) else "error"
        # Emacs shows the whole line as the message.
        return (found.group(file), int(found.group(line)), int(found.group(column)), kind)
    return read


# Vim itself, to hold the reading of errorformat above to Vim's.
VIM = shutil.which("vim")
VIM_TEST = "test_vim_reads_the_lines_as_the_pattern_above_does"
VIM_LIST = """cgetfile lines.txt
for e in getqflist()
  call writefile([printf('%s|%d|%d|%s|%d|%s', bufname(e.bufnr), e.lnum, e.col, e.type, e.valid,
        \\ e.text)], 'list.txt', 'a')
endfor
qa!
"""


class Patterns(DocumentCase):
    @classmethod
    def setUpClass(cls):
        with open(PAGE, encoding="utf-8") as f:
            page = f.read()
        cls.vim_errorformat = vim_errorformat(page)
        cls.readers = {"VS Code": vscode_reader(page), "Vim": vim_reader(page),
                       "Emacs": emacs_reader(page)}

    def check(self):
        """polytag-filter --check on the files and on one that is not there."""
        for name, content in FILES.items():
            os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
            self.write(name, content)
        done = subprocess.run(RUNNER + [FILTER, "--check", *FILES, "gone.txt"], cwd=self.dir,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return done.returncode, done.stdout, done.stderr

    def test_check_prints_the_lines_the_patterns_are_tried_on(self):
        status, out, err = self.check()
        # Every platform's lines end in LF alone: polytag-filter writes bytes.
        *reports, cannot_open, end = err.decode().split("\n")
        self.assertEqual(reports, [line_of(*report) for report in REPORTED])
        self.assertRegex(cannot_open, CANNOT_OPEN)
        self.assertEqual(end, "")
        self.assertEqual(out, b"")
        self.assertEqual(status, 2)
        self.assertEqual({report[3] for report in REPORTED + SAMPLES}, {"error", "warning", "note"})

    def test_every_pattern_reads_every_kind_of_line(self):
        # The lines as an editor gets them, line ends taken off.
        printed = self.check()[2].decode().splitlines()
        lines = list(zip(printed, REPORTED)) + [(line_of(*sample), sample) for sample in SAMPLES]
        for editor, read in self.readers.items():
            for text, (file, line, column, kind, message, name) in lines:
                with self.subTest(editor=editor, line=text):
                    seen = {"VS Code": (kind if kind != "note" else "info", message, name),
                            "Vim": (kind, message, name),
                            "Emacs": (kind if kind != "note" else "info",)}[editor]
                    self.assertEqual(read(text), (file, line, column) + seen)

    @unittest.skipUnless(VIM, "vim is missing (Debian: vim)")
    def test_vim_reads_the_lines_as_the_pattern_above_does(self):
        printed = self.check()[2].decode().splitlines()
        samples = [line_of(*sample) for sample in SAMPLES]
        self.write("lines.txt", "".join(line + "\n" for line in printed + samples).encode())
        self.write("list.vim", (self.vim_errorformat + "\n" + VIM_LIST).encode())
        done = subprocess.run([VIM, "-u", "NONE", "-N", "-es", "-S", "list.vim"], cwd=self.dir,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        # Vim's list: file, line, column, the kind's letter, whether it names a place, the text.
        def entry(file, line, column, kind, message, name):
            return f"{file}|{line}|{column}|{kind[0]}|1|{message}" + (f" [{name}]" if name else "")
        expected = ([entry(*report) for report in REPORTED] + ["|0|0||0|" + printed[-1]] +
                    [entry(*sample) for sample in SAMPLES])
        self.assertEqual(self.read("list.txt").decode().splitlines(), expected)

    def test_no_pattern_takes_a_line_without_a_place(self):
        cannot_open = self.check()[2].decode().splitlines()[-1]
        self.assertRegex(cannot_open, CANNOT_OPEN)
        for editor, read in self.readers.items():
            with self.subTest(editor=editor):
                self.assertIsNone(read(cannot_open))


if __name__ == "__main__":
    if not VIM and any(VIM_TEST in argument for argument in sys.argv[1:]):
        print("editor_patterns_vim: skipped, vim is missing (Debian: vim)")
        sys.exit(77)
    unittest.main()
