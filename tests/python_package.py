#!/usr/bin/env python3
"""Installs the Python package into a fresh virtual environment (made with
--system-site-packages, for Debian's setuptools and pytest) and runs its
tests there against polytag-filter.

Usage: python_package.py POLYTAG-FILTER [--install WHEEL] [--bench PAGE]

Without --install it installs python/ as `pip install --no-build-isolation`
does, from a copy of the files a clone has, so that the build leaves
nothing in the tree. --bench then prints the package's speed on PAGE.
Exits 77, naming what to install, when this Python lacks what the package
needs to build or be tested.
"""
import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import sysconfig
import tempfile
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[1]
SKIPPED = 77
# What the build and the tests take from this Python, with Debian's package for each.
NEEDS = [("pip", "python3-pip"), ("setuptools", "python3-setuptools"),
         ("pytest", "python3-pytest"), ("venv", "python3-venv")]
# The files of a clone that the package's build reads.
SOURCES = ["CMakeLists.txt", "LICENSE", "engine", "python"]


def missing():
    lacking = [f"{name} (Debian: {package})" for name, package in NEEDS
               if importlib.util.find_spec(name) is None]
    if not (Path(sysconfig.get_paths()["include"]) / "Python.h").exists():
        lacking.append("Python's headers (Debian: python3-dev)")
    return lacking


def copy_sources(into):
    into.mkdir()
    for name in SOURCES:
        source = REPOSITORY / name
        if source.is_dir():
            shutil.copytree(source, into / name, symlinks=True,
                            ignore=shutil.ignore_patterns("build", "dist", "*.egg-info",
                                                          "__pycache__"))
        else:
            shutil.copy(source, into / name)
    return into / "python"


def run(command, **options):
    print("+", " ".join(str(part) for part in command), flush=True)
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, **options)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("filter", type=Path)
    parser.add_argument("--install", type=Path, help="a wheel to install in place of python/")
    parser.add_argument("--bench", type=Path, help="a page to time the package on")
    args = parser.parse_args()
    lacking = missing()
    if lacking:
        print("The Python package is not tested: this Python lacks " + ", ".join(lacking))
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="polytag-python-") as scratch:
        scratch = Path(scratch)
        package = args.install.resolve() if args.install else copy_sources(scratch / "src")
        run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip",
             scratch / "venv"])
        python = scratch / "venv" / "bin" / "python"
        # Debian's pip, from the system's site-packages, installs into the environment.
        run([python, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-deps",
             "--no-index", package])
        environment = dict(os.environ, POLYTAG_FILTER=str(args.filter.resolve()),
                           PYTHONDONTWRITEBYTECODE="1")
        # From the scratch directory, so that `import polytag` is the installed package.
        run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider",
             REPOSITORY / "python" / "tests"], cwd=scratch, env=environment)
        if args.bench:
            run([python, REPOSITORY / "python" / "tests" / "benchmark.py", args.filter.resolve(),
                 args.bench.resolve()], cwd=scratch, env=environment)
    return 0


if __name__ == "__main__":
    sys.exit(main())
