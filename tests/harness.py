"""What the scripts that run the real program share: a test case with a
directory of its own, and converting corpus pages in one run."""
import os
import shutil
import subprocess
import tempfile
import unittest

# Scratch directories in memory where the machine has a place for them.
SCRATCH = "/dev/shm" if os.path.isdir("/dev/shm") else None


class DocumentCase(unittest.TestCase):
    """A test with a fresh directory for its documents."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="polytag-", dir=SCRATCH)

    def tearDown(self):
        subprocess.run(["chmod", "-R", "u+rwx", self.dir], check=True)
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, os.fsdecode(name))

    def write(self, name, content):
        with open(self.path(name), "wb") as f:
            f.write(content)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


def convert_corpus(command, data, names, work):
    """Copies the pages NAME.pt.txt from `data` into `work` and converts them
    all in one run of `command` (a list: runner and program), with standard
    input closed. Returns the finished process."""
    for name in names:
        shutil.copy(os.path.join(data, name + ".pt.txt"), work)
    return subprocess.run(command + [name + ".pt.txt" for name in names], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True)


def windows_path(path):
    """The name by which a Windows program under Wine sees a file of this
    machine: drive Z: is the root of its file system."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def windows_starts(runner, program):
    """The two ways a Windows user starts `program` with arguments: from the
    command line directly, and through cmd /c (as a batch file does). Each
    is a list to which the arguments are added."""
    return {"direct": runner + [program],
            "cmd /c": runner + ["cmd", "/c", windows_path(program)]}
