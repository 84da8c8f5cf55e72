#!/usr/bin/env python3
"""Installs the Python package into a fresh virtual environment (made with
--system-site-packages, for Debian's setuptools and pytest) and runs its
tests there against polytag-filter.

Usage: python_package.py POLYTAG-FILTER [--install WHEEL] [--bench PAGE]

Without --install it runs the commands that python/README.md gives for an
offline machine, as they are written there (Debian's Python, its
setuptools and wheel), on a copy of the files a clone has, so that the
build leaves nothing in the tree. With --install it installs WHEEL into a
virtual environment of this Python. --bench then prints the package's
speed on PAGE. Exits 77, naming the interpreter and what to install, when
the Python it uses lacks what the package needs to build or be tested.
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
         ("wheel", "python3-wheel"), ("pytest", "python3-pytest"), ("venv", "python3-venv")]
# What the interpreter checked lacks, one item a line, as missing() words it.
LACKING = """
import importlib.util, sys, sysconfig
from pathlib import Path
for name, package in {needs!r}:
    if importlib.util.find_spec(name) is None:
        print(f"{{name}} (Debian: {{package}})")
if not (Path(sysconfig.get_paths()["include"]) / "Python.h").exists():
    print("Python's headers (Debian: python3-dev)")
"""
README = REPOSITORY / "python" / "README.md"
# The files of a clone that the package's build reads.
SOURCES = ["CMakeLists.txt", "LICENSE", "engine", "python"]


def missing(python):
    """What `python` lacks of NEEDS, as it says itself."""
    done = subprocess.run([python, "-c", LACKING.format(needs=NEEDS)], capture_output=True,
                          text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        return [f"a Python that runs ({done.stderr.strip()})"]
    return done.stdout.splitlines()


def offline_commands():
    """The README's commands for a machine without the package index: the
    indented lines after the paragraph that introduces them."""
    text = README.read_text(encoding="utf-8")
    after = text[text.index("On a machine without the index"):]
    block = after.split("\n\n")[1]
    return [line.strip() for line in block.splitlines()]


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


def check_a_missing_module_is_one_line(python):
    """A build without setuptools (here: the interpreter without its
    site-packages) says so in one line, not in a traceback."""
    done = subprocess.run([python, "-I", "-S", REPOSITORY / "python" / "setup.py", "bdist_wheel"],
                          capture_output=True, text=True, stdin=subprocess.DEVNULL)
    expected = (f"polytag: building for {python} needs the module setuptools (Debian:"
                " python3-setuptools); with a package index, pip install without"
                " --no-build-isolation fetches them\n")
    if (done.returncode, done.stdout, done.stderr) != (1, "", expected):
        raise SystemExit(f"setup.py without setuptools: {done}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("filter", type=Path)
    parser.add_argument("--install", type=Path, help="a wheel to install in place of python/")
    parser.add_argument("--bench", type=Path, help="a page to time the package on")
    args = parser.parse_args()
    commands = offline_commands()
    # The README's interpreter, or this one for a wheel of its own.
    interpreter = sys.executable if args.install else commands[0].split()[0]
    lacking = missing(interpreter) if shutil.which(interpreter) else ["its interpreter"]
    if lacking:
        print(f"The Python package is not tested: {interpreter} lacks " + ", ".join(lacking) +
              "; -DPython3_EXECUTABLE=... of cmake chooses the Python of the tests")
        return SKIPPED
    check_a_missing_module_is_one_line(interpreter)
    with tempfile.TemporaryDirectory(prefix="polytag-python-") as scratch:
        scratch = Path(scratch)
        if args.install:
            run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip",
                 scratch / "venv"])
            python = scratch / "venv" / "bin" / "python"
            # Debian's pip, from the system's site-packages, installs into the environment.
            run([python, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-deps",
                 "--no-index", args.install.resolve()])
        else:
            source = copy_sources(scratch / "src").parent
            for command in commands:  # as the README writes them, from the clone's top
                print("+", command, flush=True)
                subprocess.run(command, shell=True, check=True, cwd=source,
                               stdin=subprocess.DEVNULL)
            python = source / "env" / "bin" / "python"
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
