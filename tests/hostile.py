#!/usr/bin/env python3
"""Hostile inputs, end to end: what a file system or a careless copy can hand
the program. Each must give a clear report or a correct conversion, and lose
nothing of the user's.

Usage: hostile.py PATH-TO-POLYTAG [unittest arguments]
"""
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest

from harness import DocumentCase

PROGRAM = os.path.abspath(sys.argv.pop(1))
PROMPT = b"\nPress <ENTER> to terminate..."
MB = 1 << 20


class Hostile(DocumentCase):
    def run_polytag(self, args, prefix=()):
        done = subprocess.run(list(prefix) + [PROGRAM] + list(args), cwd=self.dir,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
        self.assertEqual(done.stdout, b"")
        return done.returncode, done.stderr

    def expect(self, args, status, report=b"", prefix=()):
        code, err = self.run_polytag(args, prefix)
        self.assertEqual(err, report + PROMPT)
        self.assertEqual(code, status)

    def test_input_is_a_directory(self):
        os.mkdir(self.path("d.txt"))
        self.expect(["d.txt"], 1, b"d.txt:1:1 Cannot open file d.txt for reading")
        self.assertFalse(os.path.exists(self.path("d.html")))

    def test_input_is_a_fifo(self):
        os.mkfifo(self.path("pipe.txt"))

        def feed():
            with open(self.path("pipe.txt"), "wb") as f:
                f.write(b"$m^hnin$\n" * 20000)

        writer = threading.Thread(target=feed)
        writer.start()
        self.expect(["pipe.txt"], 0)
        writer.join()
        self.assertEqual(self.read("pipe.html"), b"&mu;&#x1fc6;&nu;&iota;&nu;\n" * 20000)

    def test_input_is_a_link_to_the_output(self):
        page = b"<p>$a$</p>\n"
        for make in (os.symlink, os.link):
            with self.subTest(link=make.__name__):
                self.write("page.html", page)
                make(self.path("page.html"), self.path("page.txt"))
                self.expect(["page.txt"], 1,
                            b"page.txt:1:1 Cannot open file page.html for writing: it is the input")
                self.assertEqual(self.read("page.html"), page)
                os.remove(self.path("page.txt"))

    # A failed write is reported wherever it happens: in a Greek section, or
    # in a long stretch of plain text (a page's style sheet or script).
    FULL_PAGES = [("greek", b"$a$" * 100000),
                  ("plain", b"<style>\n" + b"Some English prose.\n" * 20000 + b"</style>\n")]

    def test_output_is_a_link_to_dev_full(self):
        for kind, page in self.FULL_PAGES:
            with self.subTest(kind=kind):
                self.write(kind + ".txt", page)
                os.symlink("/dev/full", self.path(kind + ".html"))
                code, err = self.run_polytag([kind + ".txt"])
                self.assertRegex(err, rb"^%s\.txt:\d+:\d+ Cannot write file %s\.html"
                                 % (kind.encode(), kind.encode()) + PROMPT + b"$")
                self.assertEqual(code, 1)

    def test_output_directory_without_write_permission(self):
        # As an unprivileged user: root may write anywhere.
        os.chmod(self.dir, 0o755)
        os.mkdir(self.path("ro"))
        program = self.path("polytag")
        shutil.copy(PROGRAM, program)
        self.write("ro/in.txt", b"$a$")
        os.chmod(self.path("ro"), 0o555)
        done = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                               program, "in.txt"], cwd=self.path("ro"), stdin=subprocess.DEVNULL,
                              capture_output=True)
        self.assertEqual(done.stderr, b"in.txt:1:1 Cannot open file in.html for writing" + PROMPT)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(self.read("ro/in.txt"), b"$a$")

    def test_file_size_limit(self):
        # With the signal at its default: the limit is an ordinary write error.
        pages = [("big", b"$m^hnin >/aeide$\n" * 20000)] + self.FULL_PAGES
        for kind, page in pages:
            with self.subTest(kind=kind):
                self.write(kind + ".txt", page)
                code, err = self.run_polytag(
                    [kind + ".txt"],
                    prefix=["bash", "-c", "trap - XFSZ; ulimit -f 16; exec \"$0\" \"$@\""])
                self.assertRegex(err, rb"^%s\.txt:\d+:\d+ Cannot write file %s\.html"
                                 % (kind.encode(), kind.encode()) + PROMPT + b"$")
                self.assertEqual(code, 1)
                self.assertEqual(len(self.read(kind + ".html")), 16 * 1024)

    def test_closed_standard_descriptors(self):
        # No document takes descriptor 0 or 2: the report goes nowhere, not into it.
        self.write("bad.txt", b"kept\n$<>a$")
        done = subprocess.run(["bash", "-c", 'exec "$0" bad.txt <&- 2>&-', PROGRAM],
                              cwd=self.dir)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(self.read("bad.html"), b"kept\n")

    def test_standard_error_without_reader(self):
        self.write("ok.txt", b"$a$")
        self.write("bad.txt", b"x" * 280000 + b"$<>a$")
        for name, status, output in [("ok", 0, b"&alpha;"), ("bad", 1, b"x" * 280000)]:
            with self.subTest(name=name):
                read_end, write_end = os.pipe()
                os.close(read_end)
                done = subprocess.run([PROGRAM, name + ".txt"], cwd=self.dir,
                                      stdin=subprocess.DEVNULL, stderr=write_end)
                os.close(write_end)
                self.assertEqual(done.returncode, status)
                self.assertEqual(self.read(name + ".html"), output)

    def test_output_fifo_whose_reader_leaves(self):
        pages = [("fp", b"$m^hnin$\n" * 100000)] + self.FULL_PAGES
        for kind, page in pages:
            with self.subTest(kind=kind):
                self.write(kind + ".txt", page)
                os.mkfifo(self.path(kind + ".html"))

                def read_a_little():
                    with open(self.path(kind + ".html"), "rb") as f:
                        f.read(100)

                reader = threading.Thread(target=read_a_little)
                reader.start()
                code, err = self.run_polytag([kind + ".txt"])
                reader.join()
                self.assertRegex(err, rb"^%s\.txt:\d+:\d+ Cannot write file %s\.html"
                                 % (kind.encode(), kind.encode()) + PROMPT + b"$")
                self.assertEqual(code, 1)

    @unittest.skipIf(not shutil.which("strace"), "needs strace")
    @unittest.skipIf(os.environ.get("POLYTAG_SANITIZED") == "1",
                     "the sanitizers' runtime stats files itself when the program starts")
    def test_output_identity_unknown(self):
        # Every stat call fails: the output is neither emptied nor left behind.
        page = b"<p>$a$</p>\n"
        self.write("page.html", page)
        self.write("new.txt", page)
        inject = ["strace", "-f", "-o", "/dev/null",
                  "-e", "inject=stat,lstat,fstat,newfstatat,statx:error=ENOMEM"]
        for name, output in [("page.html", "page.html"), ("new.txt", "new.html")]:
            with self.subTest(name=name):
                self.expect([name], 1, b"%s:1:1 Cannot open file %s for writing"
                            % (name.encode(), output.encode()), prefix=inject)
        self.assertEqual(self.read("page.html"), page)
        self.assertFalse(os.path.lexists(self.path("new.html")))

    @unittest.skipIf(not shutil.which("strace"), "needs strace")
    @unittest.skipIf(os.environ.get("POLYTAG_SANITIZED") == "1",
                     "LeakSanitizer does not run under a tracer")
    def test_only_an_output_that_was_a_regular_file_is_truncated(self):
        # A truncate of a file just made is not free: on ext4 the close then
        # waits for the whole output to reach the disk.
        for name in ["new", "old", "device"]:
            self.write(name + ".txt", b"$a$")
        self.write("old.html", b"x" * 100000)
        os.symlink("/dev/null", self.path("device.html"))
        trace = self.path("trace")
        self.expect(["new.txt", "old.txt", "device.txt"], 0,
                    prefix=["strace", "-f", "-y", "-o", trace, "-e", "trace=/truncate"])
        with open(trace) as f:
            # A 32-bit build calls ftruncate64.
            truncated = re.findall(r"truncate(?:64)?\((?:\d+<)?([^,>]*)", f.read())
        here = os.path.realpath(self.dir) + "/"
        self.assertEqual([p[len(here):] for p in truncated if p.startswith(here)], ["old.html"])
        for name in ["new", "old"]:
            self.assertEqual(self.read(name + ".html"), b"&alpha;")

    def test_outputs_that_are_not_regular_files_are_not_emptied(self):
        self.write("a.txt", b"$a$")
        for device in ["/dev/null", "/dev/zero"]:
            with self.subTest(device=device):
                if os.path.lexists(self.path("a.html")):
                    os.remove(self.path("a.html"))
                os.symlink(device, self.path("a.html"))
                self.expect(["a.txt"], 0)

    def test_terminal_input_ends_at_one_end_of_input_key(self):
        master, slave = os.openpty()
        try:
            os.symlink(os.ttyname(slave), self.path("tty.txt"))
            child = subprocess.Popen([PROGRAM, "tty.txt"], cwd=self.dir,
                                     stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
            os.write(master, b"$a$\n")
            time.sleep(0.3)
            os.write(master, b"\x04")
            self.assertEqual(child.wait(timeout=10), 0)
            child.stderr.close()
        finally:
            if child.poll() is None:
                child.kill()
            os.close(master)
            os.close(slave)
        self.assertEqual(self.read("tty.html"), b"&alpha;\n")

    def test_prompt_on_a_terminal_takes_the_whole_line(self):
        # What a read leaves in a terminal's queue, the shell reads next.
        master, slave = os.openpty()
        try:
            os.write(master, b"no touch x\n")
            done = subprocess.run([PROGRAM], stdin=slave, capture_output=True, timeout=10)
            self.assertEqual(done.returncode, 0)
            os.set_blocking(slave, False)
            with self.assertRaises(BlockingIOError):
                os.read(slave, 100)
        finally:
            os.close(master)
            os.close(slave)

    def test_long_path(self):
        directory = "/".join(["p" * 200] * 3)
        os.makedirs(self.path(directory))
        name = directory + "/" + "n" * 200 + ".txt"
        self.write(name, b"$w$")
        self.expect([name], 0)
        self.assertEqual(self.read(name[:-4] + ".html"), b"&omega;")
        self.expect([name + "x"], 1, b"%s:1:1 Cannot open file %s for reading"
                    % ((name + "x").encode(), (name + "x").encode()))

    def test_name_with_percent_spaces_and_high_bytes(self):
        name = b"50% d\xe9j\xe0 vu %s%n.txt"
        self.write(name, b"$a$")
        self.expect([name], 0)
        self.assertEqual(self.read(b"50% d\xe9j\xe0 vu %s%n.html"), b"&alpha;")

    def test_line_of_100_mb(self):
        self.write("line.txt", b"x" * (100 * MB) + b"$<>a$")
        self.expect(["line.txt"], 1, b"line.txt:1:%d Cannot mix different breathings: a with "
                    b"rough smooth " % (100 * MB + 5))
        self.assertEqual(os.path.getsize(self.path("line.html")), 100 * MB)

    def test_line_longer_than_2_gib(self):
        # A sparse file of NUL bytes: the column passes 2^31 without a newline.
        size = (1 << 31) + 10
        with open(self.path("huge.txt"), "wb") as f:
            f.truncate(size)
            f.seek(size)
            f.write(b"$<>a$")
        os.symlink("/dev/null", self.path("huge.html"))
        self.expect(["huge.txt"], 1, b"huge.txt:1:%d Cannot mix different breathings: a with "
                    b"rough smooth " % (size + 5))

    def test_a_megabyte_of_mark_keys(self):
        self.write("marks.txt", b"$" + b">" * MB + b"a$")
        self.write("mixed.txt", b"$" + b"<>" * MB + b"a$")
        self.expect(["marks.txt", "mixed.txt"], 1,
                    b"mixed.txt:1:5 Cannot mix different breathings: < with rough smooth ")
        self.assertEqual(self.read("marks.html"), b"&#x1f00;")

    def test_a_megabyte_of_escape_characters(self):
        self.write("even.txt", b"$" * MB)
        self.write("odd.txt", b"$" * (MB + 1))
        self.expect(["even.txt", "odd.txt"], 0)
        self.assertEqual(self.read("even.html"), b"$" * (MB // 2))
        self.assertEqual(self.read("odd.html"), b"$" * (MB // 2))

    def test_nul_bytes(self):
        self.write("nul.txt", b"\0$\0a\0s\0$\0" * 1000)
        self.expect(["nul.txt"], 0)
        self.assertEqual(self.read("nul.html"), b"\0\0&alpha;\0&sigmaf;\0\0" * 1000)

    def test_ten_thousand_files_in_one_run(self):
        names = ["f%05d.txt" % i for i in range(10000)]
        for i, name in enumerate(names):
            self.write(name, b"%d $a$\n" % i)
        self.expect(names, 0)
        for i, name in enumerate(names):
            self.assertEqual(self.read(name[:-4] + ".html"), b"%d &alpha;\n" % i)


if __name__ == "__main__":
    unittest.main(verbosity=1)
