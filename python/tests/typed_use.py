"""A user's code, typed: mypy --strict reads it against the package's stubs
(the test of the stubs runs it; it is not a test module itself)."""
from typing import List

from typing_extensions import assert_type

import polytag

assert_type(polytag.convert("$a$"), str)
assert_type(polytag.convert(b"$a$", to="utf8", nfc=True), bytes)
assert_type(polytag.convert(bytearray(b"$a$"), path="a.html"), bytes)
assert_type(polytag.convert("$_a$", to="utf8", notation="extended"), str)
assert_type(polytag.reverse("α"), str)
assert_type(polytag.reverse(memoryview(b"\xce\xb1")), bytes)
notes: List[polytag.Note] = polytag.check("$a", "a.html")
notes += polytag.check(b"$?a$", notation="extended")
for note in notes:
    assert_type(note.line, int)
    assert_type(note.name, "str | None")
try:
    polytag.convert("$<>a$")
except polytag.ConversionError as error:
    assert_type(error.column, int)
    assert_type(error.message, str)
