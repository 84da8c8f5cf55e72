#!/usr/bin/env python3
"""Runs the built polytag on real files in a fresh directory and compares the
output files, standard error and the exit status byte for byte.

Usage: end_to_end.py PATH-TO-POLYTAG [unittest arguments]
POLYTAG_RUNNER, when set, is a command to run the program with (wine);
POLYTAG_WINDOWS=1 says that the program is a Windows build, whose text mode
writes every line end as CR-LF and ends an input at a Ctrl-Z byte.
"""
import os
import shlex
import subprocess
import sys
import time
import unittest

from harness import DocumentCase, windows_path, windows_starts

PROGRAM = os.path.abspath(sys.argv.pop(1))
RUNNER = shlex.split(os.environ.get("POLYTAG_RUNNER", ""))
WINDOWS = os.environ.get("POLYTAG_WINDOWS") == "1"


def native(text):
    """What the program writes for `text` on this platform."""
    if WINDOWS:
        return text.split(b"\x1a")[0].replace(b"\n", b"\r\n")
    return text


PROMPT = native(b"\nPress <ENTER> to terminate...")


def run(directory, *args, stdin=subprocess.DEVNULL):
    """Runs polytag in `directory` with standard input closed."""
    done = subprocess.run(RUNNER + [PROGRAM, *args], cwd=directory, stdin=stdin,
                          capture_output=True, timeout=120)
    return done.returncode, done.stderr, done.stdout


class Case(DocumentCase):
    def expect_file(self, name, text):
        self.assertEqual(self.read(name), native(text))

    def exists(self, name):
        return os.path.lexists(self.path(name))

    def expect_run(self, args, status, report=b"", stdin=subprocess.DEVNULL):
        code, err, out = run(self.dir, *args, stdin=stdin)
        self.assertEqual(err, native(report) + PROMPT)
        self.assertEqual(out, b"")
        self.assertEqual(code, status)


class Batch(Case):
    def test_no_arguments_writes_only_the_prompt(self):
        self.expect_run([], 0)
        self.assertEqual(os.listdir(self.dir), [])

    def test_converts_every_argument_in_order(self):
        self.write("a.txt", b"<p>$m^hnin >/aeide$</p>\n")
        self.write("b", b"$$5 $qe\\a$ end$")
        self.write("-x", b"$a$")
        self.write("empty.txt", b"")
        self.expect_run(["a.txt", "b", "-x", "empty.txt"], 0)
        self.expect_file("a.html", b"<p>&mu;&#x1fc6;&nu;&iota;&nu; &#x1f04;&epsilon;&iota;&delta;&epsilon;</p>\n")
        self.expect_file("b.html", b"$5 &theta;&epsilon;&#x1f70; end")
        self.expect_file("-x.html", b"&alpha;")
        self.expect_file("empty.html", b"")

    def test_same_output_name_twice_keeps_the_last(self):
        self.write("a.txt", b"$a$")
        self.write("a.md", b"$b$")
        self.expect_run(["a.txt", "a.md"], 0)
        self.expect_file("a.html", b"&beta;")

    def test_output_lands_where_the_name_says(self):
        os.mkdir(self.path("book.d"))
        self.write("book.d/readme", b"r")
        self.expect_run(["book.d/readme"], 0)
        self.expect_file("book.html", b"r")

    def test_copies_every_byte_outside_sections(self):
        content = bytes(range(256)).replace(b"$", b"$$")
        self.write("bytes.bin", content)
        self.expect_run(["bytes.bin"], 0)
        self.expect_file("bytes.html", bytes(range(256)))

    def test_quote_parity_carries_into_the_next_file(self):
        self.write("a.txt", b'$"a$')
        self.write("b.txt", b'$"b$')
        self.expect_run(["a.txt", "b.txt"], 0)
        self.expect_file("a.html", b"&ldquo;&alpha;")
        self.expect_file("b.html", b"&rdquo;&beta;")

    def test_a_long_path_is_no_problem(self):
        directory = "/".join(["d" * 100] * 3)
        os.makedirs(self.path(directory))
        name = directory + "/" + "n" * 150 + ".txt"
        self.write(name, b"$w$")
        self.expect_run([name], 0)
        self.expect_file(name[:-4] + ".html", b"&omega;")


class Reports(Case):
    def test_missing_file_after_a_good_one(self):
        self.write("a.txt", b"$a$\n")
        self.write("c.txt", b"c")
        self.expect_run(["a.txt", "b.txt", "c.txt"], 1,
                        b"b.txt:1:1 Cannot open file b.txt for reading")
        self.expect_file("a.html", b"&alpha;\n")
        self.assertFalse(self.exists("b.html"))
        self.assertFalse(self.exists("c.html"))

    @unittest.skipIf(WINDOWS, "Windows passes names through its code page")
    def test_report_names_the_path_as_given(self):
        name = b"sub dir/50% \xe9t\xe9.txt"
        os.mkdir(self.path("sub dir"))
        self.expect_run([name], 1, b"sub dir/50% \xe9t\xe9.txt:1:1 Cannot open file "
                        b"sub dir/50% \xe9t\xe9.txt for reading")

    def test_rule_broken_in_the_second_file(self):
        self.write("a.txt", b"$a$")
        self.write("b.txt", b"kept $ab$\n$a/^e$")
        self.expect_run(["a.txt", "b.txt"], 1,
                        b"b.txt:2:6 Cannot mix different accents: e with acute circumflex ")
        self.expect_file("a.html", b"&alpha;")
        self.expect_file("b.html", b"kept &alpha;&beta;\n&alpha;")

    def test_report_spanning_two_lines(self):
        self.write("a.txt", b"$<>\na$")
        self.expect_run(["a.txt"], 1,
                        b"a.txt:2:1 Cannot mix different breathings: \n with rough smooth ")

    def test_input_that_is_a_directory(self):
        os.mkdir(self.path("d.txt"))
        self.expect_run(["d.txt"], 1, b"d.txt:1:1 Cannot open file d.txt for reading")
        self.assertFalse(self.exists("d.html"))

    def test_output_that_cannot_be_created(self):
        self.write("out.txt", b"$a$")
        os.mkdir(self.path("out.html"))
        self.expect_run(["out.txt"], 1, b"out.txt:1:1 Cannot open file out.html for writing")

    def test_output_that_is_the_input(self):
        page = b"<p>$a$</p>"
        self.write("page.html", page)
        self.write("soft.txt", page)
        os.symlink("soft.txt", self.path("soft.html"))
        self.write("hard.txt", page)
        os.link(self.path("hard.txt"), self.path("hard.html"))
        for name in ["page.html", "soft.txt", "hard.txt"]:
            output = name.split(".")[0] + ".html"
            self.expect_run([name], 1, b"%s:1:1 Cannot open file %s for writing: it is the input"
                            % (name.encode(), output.encode()))
            self.assertEqual(self.read(name), page)

    @unittest.skipIf(WINDOWS, "a Linux device")
    def test_read_error(self):
        # Reading the start of a process's own memory fails with an I/O error.
        os.symlink("/proc/self/mem", self.path("mem.txt"))
        self.expect_run(["mem.txt"], 1, b"mem.txt:1:1 Cannot read file mem.txt")

    @unittest.skipIf(WINDOWS, "a Linux device")
    def test_write_error(self):
        self.write("full.txt", b"$abc$")
        os.symlink("/dev/full", self.path("full.html"))
        self.expect_run(["full.txt"], 1, b"full.txt:1:6 Cannot write file full.html")


class ManualExamples(Case):
    """What the manual says of typing slips that give no report, and of tags."""
    CASES = [
        (b"$w|$ $|w$", b"&omega; &#x1ff3;"),
        (b"$>anqr/wpw|$", b"&#x1f00;&nu;&theta;&rho;&#x1f7D;&pi;&omega;"),
        (b"costs $20 and $30", b"costs 20 &alpha;&nu;&delta; 30"),
        (b"costs $$20", b"costs $20"),
        (b"$l/ogos&nbsp;$",
         b"&lambda;&#x1f79;&gamma;&omicron;&sigmaf;&kappa;&alpha;&#x1f76;&nu;&beta;&sigma;&pi;"
         b"&#x00b7;"),
        (b"$t/i$; $t/i;$", b"&tau;&#x1f77;; &tau;&#x1f77;&#x00b7;"),
        (b"$<i>a>ut/os</i>$", b"&#x1f31;&#x1f00;&#x1f50;&tau;&#x1f79;&sigma;&#x1f35;"),
    ]

    def test_slips_convert_without_a_report(self):
        for text, output in self.CASES:
            with self.subTest(text=text):
                self.write("slip.txt", text)
                self.expect_run(["slip.txt"], 0)
                self.expect_file("slip.html", output)

    def test_a_tag_starting_with_a_consonant_is_reported(self):
        self.write("tag.txt", b"$<b>l/ogos</b>$")
        self.expect_run(["tag.txt"], 1,
                        b"tag.txt:1:4 Invalid diacritic combination: b with rough ")


@unittest.skipIf(not WINDOWS, "text mode differs from binary mode only on Windows")
class WindowsTextMode(Case):
    def test_line_ends_and_ctrl_z(self):
        # CR-LF is one line end, counted once; a CR alone stays a CR.
        self.write("a.txt", b"one\r\ntwo\rthree\r\n$a\r\nb$ end\x1aignored $")
        self.expect_run(["a.txt"], 0)
        self.assertEqual(self.read("a.html"),
                         b"one\r\ntwo\rthree\r\n&alpha;\r\n&beta; end")

    def test_positions_count_a_crlf_once(self):
        self.write("a.txt", b"one\r\ntwo\r\nx$<>a$")
        code, err, _ = run(self.dir, "a.txt")
        self.assertEqual(err, b"a.txt:3:6 Cannot mix different breathings: a with rough smooth "
                         b"\r\nPress <ENTER> to terminate...")
        self.assertEqual(code, 1)


class FileNames(Case):
    def test_greek_names_of_folders_and_files(self):
        # The output is named by cutting the Unicode name at its last dot.
        os.mkdir(self.path("Ὅμηρος"))
        self.write("Ὅμηρος/μῆνις.txt", b"$m^hnin$\n")
        self.expect_run(["Ὅμηρος/μῆνις.txt"], 0)
        self.expect_file("Ὅμηρος/μῆνις.html", b"&mu;&#x1fc6;&nu;&iota;&nu;\n")
        self.expect_run(["Ὅμηρος/λείπει.txt"], 1, "Ὅμηρος/λείπει.txt:1:1 Cannot open file "
                        "Ὅμηρος/λείπει.txt for reading".encode())

    def test_a_pattern_that_matches_nothing_is_a_file_that_cannot_be_opened(self):
        self.write("a.txt", b"$a$")
        self.expect_run(["a.txt", "*.none"], 1, b"*.none:1:1 Cannot open file *.none for reading")
        self.expect_file("a.html", b"&alpha;")


@unittest.skipIf(not WINDOWS, "a Windows program expands its own wildcards")
class WindowsStarts(Case):
    """What a Windows user does: wildcards in cmd, where no shell expands
    them, and files dragged onto the program in Explorer."""

    def start(self, command, *args, cwd=None, stdin=subprocess.DEVNULL):
        done = subprocess.run(command + list(args), cwd=cwd or self.dir, stdin=stdin,
                              capture_output=True, timeout=120)
        return done.returncode, done.stderr, done.stdout

    def test_wildcards_convert_every_file_they_match(self):
        os.mkdir(self.path("Ὅμηρος"))
        for name in ["c.txt", "a.txt", "b.txt", "Ὅμηρος/μῆνις.txt", "Ὅμηρος/ἄειδε.txt"]:
            self.write(name, b"$a$ " + name.encode() + b"\n")
        self.write("notes.md", b"$b$")
        for start, command in windows_starts(RUNNER, PROGRAM).items():
            for pattern, matched in [("*.txt", ["a", "b", "c"]),
                                     ("Ὅμηρος/*.txt", ["Ὅμηρος/μῆνις", "Ὅμηρος/ἄειδε"]),
                                     ("?.txt", ["a", "b", "c"])]:
                with self.subTest(start=start, pattern=pattern):
                    self.assertEqual(self.start(command, pattern), (0, PROMPT, b""))
                    for name in matched:
                        self.expect_file(name + ".html", b"&alpha; " + name.encode() + b".txt\n")
                        os.remove(self.path(name + ".html"))
                    self.assertFalse(self.exists("notes.html"))
            with self.subTest(start=start, pattern="*.none"):
                self.assertEqual(self.start(command, "*.none"), (
                    1, native(b"*.none:1:1 Cannot open file *.none for reading") + PROMPT, b""))

    def test_a_file_dragged_onto_the_program(self):
        # Explorer starts the program elsewhere with the file's full path as the
        # only argument; the prompt keeps the window open until Enter.
        os.makedirs(self.path("My Documents/Ὅμηρος"))
        os.mkdir(self.path("elsewhere"))
        self.write("My Documents/Ὅμηρος/μῆνις.txt", b"$m^hnin$\n")
        child = subprocess.Popen(RUNNER + [PROGRAM, windows_path(self.path(
            "My Documents/Ὅμηρος/μῆνις.txt"))], cwd=self.path("elsewhere"),
            stdin=subprocess.PIPE, stderr=subprocess.PIPE, stdout=subprocess.PIPE)
        self.assertEqual(child.stderr.read(len(PROMPT)), PROMPT)
        self.expect_file("My Documents/Ὅμηρος/μῆνις.html", b"&mu;&#x1fc6;&nu;&iota;&nu;\n")
        time.sleep(0.2)
        self.assertIsNone(child.poll(), "ended before its line came")
        child.stdin.write(b"\n")
        child.stdin.close()
        self.assertEqual(child.wait(timeout=60), 0)
        self.assertEqual((child.stderr.read(), child.stdout.read()), (b"", b""))
        child.stderr.close()
        child.stdout.close()
        self.assertEqual(os.listdir(self.path("elsewhere")), [])


class Prompt(Case):
    def answer_from(self, stdin_kind, data):
        """Runs polytag with `data` on standard input, from a pipe or a
        file, and returns what it left there for the next reader."""
        if stdin_kind == "pipe":
            read_end, write_end = os.pipe()
            os.write(write_end, data)
            os.close(write_end)
            with os.fdopen(read_end, "rb", buffering=0) as stdin:
                self.expect_run([], 0, stdin=stdin)
                return stdin.read()
        self.write("answer", data)
        with open(self.path("answer"), "rb", buffering=0) as stdin:
            self.expect_run([], 0, stdin=stdin)
            return stdin.read()

    def test_takes_three_characters_or_a_line_and_nothing_more(self):
        for kind in ["pipe", "file"]:
            for data, left in [(b"abcdef\nnext\n", b"def\nnext\n"), (b"\nAlice\n", b"Alice\n"),
                               (b"ab\ncd\n", b"cd\n"), (b"", b"")]:
                with self.subTest(kind=kind, data=data):
                    self.assertEqual(self.answer_from(kind, data), left)

    def test_partial_output_is_on_disk_while_the_prompt_waits(self):
        self.write("bad.txt", b"kept $a$\n$<>a$ lost")
        child = subprocess.Popen(RUNNER + [PROGRAM, "bad.txt"], cwd=self.dir,
                                 stdin=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL)
        report = native(b"bad.txt:2:5 Cannot mix different breathings: a with rough smooth ")
        self.assertEqual(child.stderr.read(len(report + PROMPT)), report + PROMPT)
        self.assertEqual(self.read("bad.html"), native(b"kept &alpha;\n"))
        child.stdin.close()
        self.assertEqual(child.wait(timeout=60), 1)
        child.stderr.close()

    def test_waits_for_a_line(self):
        for answer in [b"\n", b"yes\n", b"x" * 100000 + b"\n", b""]:
            with self.subTest(answer=answer[:8]):
                child = subprocess.Popen(RUNNER + [PROGRAM], stdin=subprocess.PIPE,
                                         stderr=subprocess.PIPE, stdout=subprocess.PIPE)
                # The prompt is out before the wait begins.
                self.assertEqual(child.stderr.read(len(PROMPT)), PROMPT)
                time.sleep(0.2)
                self.assertIsNone(child.poll(), "ended before its line came")
                for step in (lambda: child.stdin.write(answer), child.stdin.close):
                    try:
                        step()
                    except BrokenPipeError:  # it took its three characters and left
                        pass
                self.assertEqual(child.wait(timeout=60), 0)
                self.assertEqual(child.stdout.read(), b"")
                child.stderr.close()
                child.stdout.close()


if __name__ == "__main__":
    unittest.main(verbosity=1)
