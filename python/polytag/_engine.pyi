# The extension module under polytag's functions; polytag/__init__.py is its only user.
from typing import List, Optional, Tuple, Union

_Text = Union[str, bytes, bytearray, memoryview]
_Output = Union[str, bytes]  # str for a str, bytes otherwise
# (path, line, column, severity, name, message)
_Note = Tuple[str, int, int, str, Optional[str], str]

version: str

def convert(
    text: _Text, utf8: bool, nfc: bool, extended: bool, path: str
) -> Tuple[Optional[_Output], Optional[Tuple[str, int, int, str]]]: ...
def check(text: _Text, extended: bool, path: str) -> List[_Note]: ...
def reverse(text: _Text, extended: bool, path: str) -> Tuple[_Output, List[_Note]]: ...
