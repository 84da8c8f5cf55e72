"""Ancient Greek typed in a Latin transliteration, written for the web.

polytag reads a page, usually HTML, in which the Greek is typed between
``$`` signs in polytag's notation, and writes it again with every Greek
letter, accented letter and sign as an HTML character reference, or as
UTF-8; everything outside the ``$`` signs is copied byte for byte. It is
the conversion of the ``polytag`` and ``polytag-filter`` programs, from the
same engine, with the same output to the byte.

    >>> import polytag
    >>> polytag.convert("Sing, $m^hnin >/aeide$, goddess")
    'Sing, &mu;&#x1fc6;&nu;&iota;&nu; &#x1f04;&epsilon;&iota;&delta;&epsilon;, goddess'
    >>> polytag.convert("$m^hnin >/aeide$", to="utf8")
    'μῆνιν ἄειδε'
    >>> polytag.reverse("μῆνιν ἄειδε, θεά")
    '$m^hnin >/aeide, qe/a$'

THE NOTATION

Letters: ``a b g d e z h q i k l m n x o p r s t u f c y w`` are
α β γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ σ/ς τ υ φ χ ψ ω, capitals likewise, and
``v`` is digamma. ``s`` is σ inside a word and ς at its end; ``j`` is always
ς. The marks go before their letter, in any order: ``>`` smooth and ``<``
rough breathing, ``/`` acute, ``\\`` grave, ``^`` circumflex, ``=``
diaeresis, ``|`` iota subscript (``<^|w`` is ᾧ). ``;`` is the ano teleia,
``"`` opens and closes quotation marks in turn, ``$$`` outside Greek is one
``$``. The notation chart, docs/notation.html in polytag's repository, has
every key and all 209 marked letters; ``man polytag`` describes them.

The extended notation (``notation="extended"`` of ``convert`` and
``check``, ``polytag-filter --notation=extended``) reads every key above
and more, for grammars, lexica and editions: ``_`` macron, ``~`` breve and
``?`` dot below, typed before their letter like the other marks, and ``#``
for the numeral signs, the archaic letters, the koronis and the brackets of
editions. Inside its sections ``?`` is the dot below, not a question mark
(that is ``;``). ``man polytag-filter`` and the chart have its keys.

    >>> polytag.convert("$c/wr_a, #<l/og|w#>$", to="utf8", notation="extended")
    'χώρᾱ, ⟨λόγῳ⟩'

TEXT IN AND OUT

Every function takes ``str`` or ``bytes`` (or any bytes-like object). A
``str`` is converted as its UTF-8 and the result is a ``str``; bytes give
bytes, in whatever encoding they were (the engine works on bytes and
copies those it does not convert). Each call is one document: quotation
marks pair within it.

MISTAKES

A mistake in the Greek, such as two different accents on one letter,
stops the conversion with a ConversionError, which says where it is::

    >>> polytag.convert("$l/ogos$\\n$>^/a$", path="notes.txt")
    Traceback (most recent call last):
      ...
    polytag.ConversionError: notes.txt:2:5: Cannot mix different accents: a with smooth acute circumflex

Lines and columns count from 1, lines as ``str.split("\\n")`` cuts them.
A column counts in the unit of the text given: characters (code points)
of a ``str``, so that ``text.split("\\n")[e.line - 1][e.column - 1]`` is the
character named, and bytes of bytes. ``byte_column`` is always the column
in bytes of the UTF-8 text, as ``polytag-filter`` reports it. ``check``
finds every mistake, and the slips that convert without one, and returns
them as a list of Note.

THREADS

Each call has a converter of its own and releases the GIL while it
converts: any number of threads may convert at once.
"""
# The types are in __init__.pyi, beside this file.
import warnings
from typing import NamedTuple, Optional

from . import _engine

__version__ = _engine.version

__all__ = ["convert", "reverse", "check", "ConversionError", "Note", "NotationWarning"]


class ConversionError(ValueError):
    """A mistake in the text, which stops its conversion.

    ``path``, ``line`` and ``column`` say where it is: the column of the
    character it names, counted from 1 in characters of a ``str`` and in
    bytes of bytes; ``byte_column`` is that column in bytes of the UTF-8
    text, as ``polytag-filter`` gives it. ``message`` is what it is, in
    ``polytag-filter``'s words. ``str(error)`` is ``path:line:column: message``.
    """

    def __init__(self, path, line, column, message, byte_column=None):
        super().__init__(path, line, column, message)
        self.path = path
        self.line = line
        self.column = column
        self.message = message
        self.byte_column = column if byte_column is None else byte_column

    def __str__(self):
        return f"{self.path}:{self.line}:{self.column}: {self.message}"


class Note(NamedTuple):
    """One finding of ``check``: an error, a warning of a likely slip, or a
    note that says more about the error or warning just before it.

    ``severity`` is ``"error"``, ``"warning"`` or ``"note"``; ``name`` is a
    warning's or note's name, such as ``"dropped-marks"`` (``None`` for an
    error). ``column`` counts characters of a ``str`` and bytes of bytes,
    ``byte_column`` bytes of the UTF-8 text. ``str(note)`` is the line that
    ``polytag-filter --check`` prints for it, with ``column``.
    """

    path: str
    line: int
    column: int
    severity: str
    name: Optional[str]
    message: str
    byte_column: Optional[int] = None

    def __str__(self):
        return _engine.diagnostic_line(*self[:6])


class NotationWarning(UserWarning):
    """What ``reverse`` found no notation for and left as it was written;
    ``note`` is the finding as a Note."""

    def __init__(self, note):
        super().__init__(str(note))
        self.note = note


def _settings(**options):
    """The options as the engine takes them, by the names and values of
    polytag-filter's own (``--to=utf8`` is ``to="utf8"``, ``--nfd`` is
    ``nfd=True``, ``--mark-lang`` is ``mark_lang=True``): the engine
    refuses, with ValueError, a name or value its table of options does not
    have."""
    return [(name.replace("_", "-"),
             ("true" if value else "false") if isinstance(value, bool) else str(value))
            for name, value in options.items()]


def convert(text, to="html", nfc=False, *, path="-", notation="standard", **options):
    """Converts the Greek of ``text`` and returns the whole text.

    ``to="html"`` writes the Greek as HTML character references, the bytes
    ``polytag`` writes; ``to="utf8"`` as the characters themselves.
    ``nfc=True`` writes them in Unicode's NFC, which validators and search
    tools expect (with ``to="html"``, as numeric references). Text outside
    the ``$`` signs is never changed. ``notation="extended"`` reads the
    extended notation, ``"standard"`` (the default) polytag's. ``nfd=True``
    writes Unicode's NFD instead: every letter apart from its marks.

    A mistake raises ConversionError, whose ``path`` is ``path``.

        >>> polytag.convert("$<^|w$", to="utf8")
        'ᾧ'
        >>> polytag.convert("$l/_uw$", to="utf8", notation="extended")
        'λῡ́ω'
    """
    settings = _settings(to=to, nfc=bool(nfc), notation=notation, **options)
    output, report = _engine.convert(text, settings, path)
    if report:
        raise ConversionError(*report)
    return output


def reverse(text, *, path="-", notation="standard", **options):
    """The way back: ``text`` with its Greek in the notation, the standard
    one unless ``notation="extended"``, which also writes the macrons,
    breves, dots below, numeral signs, archaic letters and koronides.

    The Greek may be UTF-8, precomposed or decomposed, or character
    references; each run of it is written between ``$`` signs, and every
    other ``$`` is doubled, so that ``convert`` gives the text back. What
    the notation cannot write (a lunate sigma, a koppa, ...) is left as it
    was, with a NotationWarning that names it and where it is in ``path``.

        >>> polytag.reverse("ὁ λόγος costs $5")
        '$<o l/ogos$ costs $$5'
    """
    output, notes = _engine.reverse(text, _settings(notation=notation, **options), path)
    for note in notes:
        warnings.warn(NotationWarning(Note(*note)), stacklevel=2)
    return output


def check(text, path="-", *, notation="standard", silence=(), **options):
    """Checks ``text`` and converts nothing: every mistake that would stop
    its conversion, and every likely slip that converts without one, as a
    list of Note in the order of their places, each note of severity
    ``"note"`` just after the error or warning it is about. ``path`` is the
    notes' path; ``notation`` is the notation read, as for ``convert``.
    They are polytag-filter's (``man polytag-filter`` describes each).
    ``silence`` is a list of warning names left out, as ``-Wno-NAME``
    leaves them out (``silence=["no-accent"]``); an unknown name raises
    ValueError, whose message lists the names.

        >>> for note in polytag.check("price $20", "shop.html"):
        ...     print(note)
        shop.html:1:7: warning: a section starts with a digit; a '$' in a price is typed '$$' [digit-section]
        shop.html:1:7: note: replace '$' with '$$'
        shop.html:1:7: warning: the section that this '$' opens is still open at the end of the document [unclosed-section]
    """
    if isinstance(silence, str):
        silence = [silence]
    silenced = ",".join(silence)
    notes = _engine.check(text, _settings(notation=notation, **options), path, silenced)
    return [Note(*note) for note in notes]
