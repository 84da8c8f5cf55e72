"""Builds polytag's extension module from the engine's own sources.

`engine` here is the repository's engine/ (a link in a checkout, the files
themselves in an sdist), so the package compiles exactly the code that the
programs do, and calls it only through engine/polytag.h.
"""
import importlib.util
import os
import re
import sys
import sysconfig
from pathlib import Path

HERE = Path(__file__).resolve().parent

# What a build takes from this Python, with the Debian package of each: a
# build that lacks one says so in one line, not in setuptools' traceback.
# (pip's isolated build fetches the modules itself; --no-build-isolation
# takes them from here.)
WHEEL_COMMANDS = {"bdist_wheel", "dist_info", "editable_wheel"}


def lacking():
    found = []
    if importlib.util.find_spec("setuptools") is None:
        found.append("the module setuptools (Debian: python3-setuptools)")
    elif WHEEL_COMMANDS & set(sys.argv[1:]) and not (
            importlib.util.find_spec("wheel")
            or importlib.util.find_spec("setuptools.command.bdist_wheel")):
        found.append("the module wheel (Debian: python3-wheel)")
    if "sdist" not in sys.argv[1:] and not Path(sysconfig.get_paths()["include"],
                                                  "Python.h").exists():
        found.append("Python's headers, Python.h (Debian: python3-dev)")
    return found


if lacking():
    sys.exit(f"polytag: building for {sys.executable} needs " + " and ".join(lacking()) +
             "; with a package index, pip install without --no-build-isolation fetches them")

from setuptools import Extension, setup  # noqa: E402
from setuptools.command.build_ext import build_ext  # noqa: E402


def project_version():
    """The project's version, from the engine's header (in a checkout and an sdist alike)."""
    header = (HERE / "engine" / "polytag.h").read_text(encoding="utf-8")
    found = re.search(r'^#define POLYTAG_VERSION "([^"]+)"$', header, re.M)
    if not found:
        raise SystemExit("polytag: no POLYTAG_VERSION in engine/polytag.h")
    return found.group(1)


def table_flags(compiler):
    """The flags that the tables' steps need with this compiler, from
    engine/table_flags.txt, as the CMake build takes them."""
    command = getattr(compiler, "compiler_so", None) or [""]
    name = "clang" if "clang" in Path(command[0]).name else compiler.compiler_type
    flags = []
    for line in (HERE / "engine" / "table_flags.txt").read_text(encoding="utf-8").splitlines():
        words = line.split()
        if words and words[0] == name:
            flags += words[1:]
    return flags


class BuildEngine(build_ext):
    """C++17 and the programs' optimisation for every compiler, and the
    engine's files compiled side by side."""

    FLAGS = {
        "msvc": ["/std:c++17", "/O2", "/EHsc"],
        # -g0 drops the debug data that Python's own flags ask for.
        "unix": ["-std=c++17", "-O3", "-g0", "-fvisibility=hidden"],
    }

    def finalize_options(self):
        super().finalize_options()
        if self.parallel is None:
            self.parallel = min(8, os.cpu_count() or 1)

    def build_extensions(self):
        flags = self.FLAGS.get(self.compiler.compiler_type, self.FLAGS["unix"])
        for extension in self.extensions:
            extension.extra_compile_args = flags + table_flags(self.compiler)
        super().build_extensions()


version = project_version()

def sources(folder):
    return sorted(str(p.relative_to(HERE)) for p in (HERE / folder).glob("*.cpp"))


setup(
    version=version,
    ext_modules=[
        Extension(
            "polytag._engine",
            sources=sources("polytag") + sources("engine"),
            include_dirs=[str(HERE)],
            language="c++",
        )
    ],
    cmdclass={"build_ext": BuildEngine},
)
