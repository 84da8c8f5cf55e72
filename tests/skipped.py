#!/usr/bin/env python3
"""Says, after `make test`, which tests were skipped for want of a package and
what to install, from the lines those tests printed; and that the Windows
programs are tested by CI's Wine stages, not here.

Usage: skipped.py BUILD-DIRECTORY
"""
import os
import shutil
import sys


def skip_reasons(log_text):
    # A skipping test says what it lacks and names the Debian package.
    return [line for line in log_text.splitlines() if "(Debian: " in line]


def main(build):
    log = os.path.join(build, "Testing", "Temporary", "LastTest.log")
    reasons = []
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            reasons = skip_reasons(f.read())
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
