#!/usr/bin/env python3
"""The last lines of `make test` (tests/skipped.py) on a build whose tests
skipped for want of a Python module: each line names what was skipped, and
one names the interpreter that CMake found and how to choose another.

Usage: skipped_test.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

SKIPPED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "skipped.py")


class SkipLines(unittest.TestCase):
    def lines(self, cache, log):
        with tempfile.TemporaryDirectory() as build:
            os.makedirs(os.path.join(build, "Testing", "Temporary"))
            with open(os.path.join(build, "CMakeCache.txt"), "w") as f:
                f.write(cache)
            with open(os.path.join(build, "Testing", "Temporary", "LastTest.log"), "w") as f:
                f.write(log)
            done = subprocess.run([sys.executable, SKIPPED, build], capture_output=True,
                                  text=True, stdin=subprocess.DEVNULL, timeout=60)
            self.assertEqual((done.returncode, done.stderr), (0, ""))
            return [line.replace(build, "BUILD") for line in done.stdout.splitlines()
                    if line.startswith("skipped: ")]

    def test_a_python_that_lacks_a_module_is_named_with_the_way_to_choose_another(self):
        lacking = ("The Python package is not tested: /opt/py/bin/python3 lacks wheel"
                   " (Debian: python3-wheel)")
        lines = self.lines("_Python3_EXECUTABLE:INTERNAL=/opt/py/bin/python3\n",
                           "noise\n" + lacking + "\n")
        self.assertIn("skipped: " + lacking, lines)
        self.assertIn("skipped: The tests ran /opt/py/bin/python3, the Python that CMake found;"
                      " another is chosen with cmake -B BUILD -DPython3_EXECUTABLE=/usr/bin/python3"
                      " (Debian: python3)", lines)

    def test_no_word_of_the_interpreter_when_nothing_lacks_a_module(self):
        lines = self.lines("_Python3_EXECUTABLE:INTERNAL=/opt/py/bin/python3\n",
                           "pandoc_filter: skipped, pandoc is missing (Debian: pandoc)\n")
        self.assertFalse([line for line in lines if "Python3_EXECUTABLE" in line], lines)


if __name__ == "__main__":
    unittest.main()
