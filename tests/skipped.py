#!/usr/bin/env python3
"""Says, after `make test`, which tests were skipped for want of a package and
what to install, from the lines those tests printed; and that the Windows
programs are tested by CI's Wine stages, not here.

Usage: skipped.py BUILD-DIRECTORY
"""
import os
import re
import shutil
import sys


def skip_reasons(log_text):
    # A skipping test says what it lacks and names the Debian package.
    return [line for line in log_text.splitlines() if "(Debian: " in line]


def tests_python(build):
    """The interpreter that CMake found for the tests, from the build's cache."""
    cache = os.path.join(build, "CMakeCache.txt")
    if not os.path.exists(cache):
        return None
    with open(cache, encoding="utf-8", errors="replace") as f:
        found = re.search(r"^_?Python3_EXECUTABLE:[A-Z]+=(.+)$", f.read(), re.M)
    return found and found.group(1)


def main(build):
    log = os.path.join(build, "Testing", "Temporary", "LastTest.log")
    reasons = []
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            reasons = skip_reasons(f.read())
    python = tests_python(build)
    # A Python that lacks a module may be the wrong one: say which, and how to choose.
    if python and any(" lacks " in reason for reason in reasons):
        debian = "/usr/bin/python3"
        reasons.append(f"The tests ran {python}, the Python that CMake found; another is chosen"
                       f" with cmake -B {build} -DPython3_EXECUTABLE={debian if python != debian else '...'}"
                       " (Debian: python3)")
    if not (shutil.which("wine") and shutil.which("x86_64-w64-mingw32-g++")):
        reasons.append("The Windows programs are not built or tested here: MinGW-w64 and Wine"
                       " are missing (Debian: mingw-w64 wine)")
    for line in sorted(set(reasons)):
        print("skipped: " + line)
    if shutil.which("wine") and shutil.which("x86_64-w64-mingw32-g++"):
        print("The Windows programs are tested under Wine by `bash .ci/run wine64 wine32`.")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
