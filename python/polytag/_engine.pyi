# The extension module under polytag's functions; polytag/__init__.py is its only user.
from typing import List, Optional, Tuple, Union

_Text = Union[str, bytes, bytearray, memoryview]
_Output = Union[str, bytes]  # str for a str, bytes otherwise
# (path, line, column, severity, name, message)
_Note = Tuple[str, int, int, str, Optional[str], str]

# [(name, value), ...], by the names and values of the engine's table of options
_Settings = List[Tuple[str, str]]

version: str

def convert(
    text: _Text, settings: _Settings, path: str
) -> Tuple[Optional[_Output], Optional[Tuple[str, int, int, str]]]: ...
def check(text: _Text, settings: _Settings, path: str, silenced: str = ...) -> List[_Note]: ...
def reverse(text: _Text, settings: _Settings, path: str) -> Tuple[_Output, List[_Note]]: ...
def diagnostic_line(
    path: str, line: int, column: int, severity: str, name: Optional[str], message: str
) -> str: ...
def rooms_made() -> int: ...
