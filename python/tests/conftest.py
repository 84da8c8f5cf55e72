"""What the tests of the installed package share: the polytag-filter whose
bytes it must give (POLYTAG_FILTER), and the repository's texts."""
import importlib
import os
import subprocess
from pathlib import Path

import pytest

REPOSITORY = Path(__file__).resolve().parents[2]
DATA = REPOSITORY / "tests" / "data"
FIXTURES = REPOSITORY / "tests" / "fixtures"
CORPUS = sorted(p.name[: -len(".pt.txt")] for p in DATA.glob("*.pt.txt"))
# polytag-filter's options for each form, by convert's keywords.
FORMS = {
    "html": ({"to": "html"}, []),
    "utf8": ({"to": "utf8"}, ["--to=utf8"]),
    "utf8+nfc": ({"to": "utf8", "nfc": True}, ["--to=utf8", "--nfc"]),
    "html+nfc": ({"to": "html", "nfc": True}, ["--nfc"]),
    "html+nfd": ({"to": "html", "nfd": True}, ["--nfd"]),
    "utf8+nfd": ({"to": "utf8", "nfd": True}, ["--to=utf8", "--nfd"]),
}


def filter_program():
    program = os.environ.get("POLYTAG_FILTER")
    if not program:
        raise pytest.UsageError("POLYTAG_FILTER must name the polytag-filter to compare with")
    return os.path.abspath(program)


class Filter:
    """polytag-filter, run on a file named as it is in its directory (or on
    no file), with standard input closed."""

    def __init__(self, program):
        self.program = program

    def run(self, args, path=None):
        names = [Path(path).name] if path else []
        done = subprocess.run([self.program, *args, *names], cwd=Path(path).parent if path else None,
                              stdin=subprocess.DEVNULL, capture_output=True)
        return done.stdout, done.stderr, done.returncode


@pytest.fixture(scope="session")
def cli():
    return Filter(filter_program())


def assert_same(actual, expected, what=""):
    """Fails naming the first difference of two long texts, where pytest's
    own diff of megabytes would take minutes."""
    if actual == expected:
        return
    if type(actual) is not type(expected):
        pytest.fail(f"{what}: {type(actual).__name__} in place of {type(expected).__name__}")
    at = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
              min(len(actual), len(expected)))
    pytest.fail(f"{what}: lengths {len(actual)} and {len(expected)}, first difference at {at}: "
                f"{actual[max(at - 20, 0):at + 20]!r} in place of "
                f"{expected[max(at - 20, 0):at + 20]!r}")


def need(module, package):
    """The module, or a skip naming Debian's package for it; where
    POLYTAG_NO_SKIPS is set (CI), its absence fails."""
    try:
        return importlib.import_module(module)
    except ImportError:
        if os.environ.get("POLYTAG_NO_SKIPS"):
            pytest.fail(f"{module} is missing (Debian: {package})")
        pytest.skip(f"{module} is missing (Debian: {package})")
