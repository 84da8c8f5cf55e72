# The types of polytag's functions and classes; __init__.py has their code and manual.
# (mypy.stubtest holds the two together.)
from typing import List, Literal, NamedTuple, Optional, Sequence, Union, overload

__version__: str
__all__ = ["convert", "reverse", "check", "ConversionError", "Note", "NotationWarning"]

_Bytes = Union[bytes, bytearray, memoryview]
_Form = Literal["html", "utf8", "xml"]
_Notation = Literal["standard", "extended"]
# More options of the engine's table, such as nfd=True.
_Option = Union[str, bool]

class ConversionError(ValueError):
    path: str
    line: int
    column: int
    message: str
    byte_column: int
    def __init__(
        self, path: str, line: int, column: int, message: str, byte_column: Optional[int] = ...
    ) -> None: ...

class Note(NamedTuple):
    path: str
    line: int
    column: int
    severity: str
    name: Optional[str]
    message: str
    byte_column: Optional[int] = ...

class NotationWarning(UserWarning):
    note: Note
    def __init__(self, note: Note) -> None: ...

@overload
def convert(
    text: str, to: _Form = ..., nfc: bool = ..., *, path: str = ..., notation: _Notation = ...,
    **options: _Option
) -> str: ...
@overload
def convert(
    text: _Bytes, to: _Form = ..., nfc: bool = ..., *, path: str = ..., notation: _Notation = ...,
    **options: _Option
) -> bytes: ...
@overload
def reverse(
    text: str, *, path: str = ..., notation: _Notation = ..., **options: _Option
) -> str: ...
@overload
def reverse(
    text: _Bytes, *, path: str = ..., notation: _Notation = ..., **options: _Option
) -> bytes: ...
def check(
    text: Union[str, _Bytes],
    path: str = ...,
    *,
    notation: _Notation = ...,
    silence: Union[str, Sequence[str]] = ...,
    **options: _Option,
) -> List[Note]: ...
