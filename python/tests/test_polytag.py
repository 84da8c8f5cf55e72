"""The installed polytag package against polytag-filter: the same bytes for
the corpus in every form, the same way back, the same notes and reports."""
import doctest
import pickle
import pydoc
import random
import re
import subprocess
import sys
import threading
import warnings
from pathlib import Path

import pytest

import polytag
from conftest import CORPUS, DATA, FIXTURES, FORMS, REPOSITORY, assert_same, need


@pytest.fixture(scope="module", params=CORPUS)
def page(request):
    return DATA / (request.param + ".pt.txt")


@pytest.mark.parametrize("form", FORMS)
def test_corpus_converts_to_the_cli_bytes(cli, page, form):
    keywords, options = FORMS[form]
    expected, errors, status = cli.run(options, page)
    assert (status, errors) == (0, b"")
    data = page.read_bytes()
    assert_same(polytag.convert(data, **keywords), expected, "bytes")
    assert_same(polytag.convert(data.decode("utf-8"), **keywords), expected.decode("utf-8"), "str")


@pytest.mark.parametrize("notation", ["standard", "extended"])
@pytest.mark.parametrize("name", CORPUS)
def test_corpus_reverses_like_the_cli(cli, name, notation):
    path = DATA / (name + ".grc.txt")
    expected, errors, status = cli.run(["--reverse", "--notation=" + notation], path)
    assert status == 0
    data = path.read_bytes()
    for text, out in [(data, expected), (data.decode("utf-8"), expected.decode("utf-8"))]:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            assert_same(polytag.reverse(text, path=path.name, notation=notation), out,
                        type(text).__name__)
        notes = [w.message.note for w in caught]
        lines = "".join(str(n._replace(column=n.byte_column)) + "\n" for n in notes)
        assert lines.encode() == errors
        assert [n.column for n in notes] == [column_in(text, n.line, n.byte_column) for n in notes]
        assert all(isinstance(w.message, polytag.NotationWarning) for w in caught)


def test_unwritable_greek_warns_with_its_note():
    with pytest.warns(polytag.NotationWarning) as caught:
        assert polytag.reverse("α\nϲ", path="p.html") == "$a$\nϲ"
    assert [w.message.note for w in caught] == [polytag.Note(
        "p.html", 2, 1, "warning", "no-notation", "no notation for U+03F2 GREEK LUNATE SIGMA SYMBOL",
        1)]


# A page typed in the extended notation, and its slips: a '?' that dots the
# next letter, macron and breve on one letter.
EXTENDED_PAGE = FIXTURES / "extended-notation.txt"
CHECKED = sorted((FIXTURES / "check").glob("*.txt")) + [EXTENDED_PAGE,
                                                         FIXTURES / "extended-slips.txt"]


@pytest.mark.parametrize("form", FORMS)
def test_the_extended_page_converts_to_the_cli_bytes(cli, form):
    keywords, options = FORMS[form]
    expected, errors, status = cli.run(["--notation=extended", *options], EXTENDED_PAGE)
    assert (status, errors) == (0, b"")
    data = EXTENDED_PAGE.read_bytes()
    assert_same(polytag.convert(data, notation="extended", **keywords), expected, "bytes")
    assert_same(polytag.convert(data.decode("utf-8"), notation="extended", **keywords),
                expected.decode("utf-8"), "str")
    # The standard notation, the default, reads its keys as slips and stops where the CLI does.
    _, errors, status = cli.run(options, EXTENDED_PAGE)
    assert status == 1
    for chosen in [{}, {"notation": "standard"}]:
        with pytest.raises(polytag.ConversionError) as raised:
            polytag.convert(data, path=EXTENDED_PAGE.name, **chosen, **keywords)
        assert str(raised.value) + "\n" == errors.decode().replace(": error:", ":", 1)


@pytest.mark.parametrize("notation", ["standard", "extended"])
@pytest.mark.parametrize("fixture", CHECKED, ids=lambda p: p.name)
def test_check_gives_the_cli_notes(cli, fixture, notation):
    _, expected, status = cli.run(["--check", "--notation=" + notation], fixture)
    data = fixture.read_bytes()
    for text in [data, data.decode("utf-8")]:
        notes = polytag.check(text, fixture.name, notation=notation)
        in_bytes = [note._replace(column=note.byte_column) for note in notes]
        assert "".join(str(note) + "\n" for note in in_bytes).encode() == expected
        assert [n.column for n in notes] == [column_in(text, n.line, n.byte_column) for n in notes]
        assert status == (1 if any(n.severity == "error" for n in notes) else 0)
        assert all(n.path == fixture.name and (n.name is None) == (n.severity == "error")
                   for n in notes)


def column_in(text, line, byte_column):
    """The column of a str's text in characters, of bytes in bytes."""
    if isinstance(text, bytes):
        return byte_column
    line_bytes = text.split("\n")[line - 1].encode("utf-8")
    before = line_bytes[:byte_column - 1]
    past_end = byte_column - 1 - len(before)  # the line end and after: a unit a byte
    return len(before.decode("utf-8", errors="ignore")) + past_end + 1


LINE = re.compile(rb"^(?P<path>[^:]+):(?P<line>\d+):(?P<column>\d+): error: (?P<message>.*)\n\Z")


@pytest.mark.parametrize("fixture", sorted((FIXTURES / "report").glob("*.txt")), ids=lambda p: p.name)
@pytest.mark.parametrize("form", ["html", "utf8"])
def test_report_raises_at_the_cli_position(cli, fixture, form):
    _, errors, status = cli.run(FORMS[form][1], fixture)
    assert status == 1
    where = LINE.match(errors)
    data = fixture.read_bytes()
    for text in [data, data.decode("utf-8")]:
        with pytest.raises(polytag.ConversionError) as raised:
            polytag.convert(text, to=form, path=fixture.name)
        error = raised.value
        line, column = int(where["line"]), int(where["column"])
        assert (error.path, error.line, error.byte_column, error.message) == (
            where["path"].decode(), line, column, where["message"].decode())
        assert error.column == column_in(text, line, column)
        assert str(error) == f"{error.path}:{line}:{error.column}: {error.message}"


def test_eight_threads_at_once_give_the_serial_results():
    text = (DATA / "iliad.pt.txt").read_text(encoding="utf-8")
    jobs = [dict(keywords) for keywords, _ in FORMS.values()]
    expected = [polytag.convert(text, **keywords) for keywords in jobs]
    start = threading.Barrier(8)
    results = {}

    def work(worker):
        start.wait()
        results[worker] = [polytag.convert(text, **keywords) for keywords in jobs * 3]

    threads = [threading.Thread(target=work, args=(n,)) for n in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for worker in range(8):
        assert len(results[worker]) == len(expected) * 3
        for got, wanted in zip(results[worker], expected * 3):
            assert_same(got, wanted, f"thread {worker}")


# Characters of every width in UTF-8 and of every kind of str.
WIDE = ["a", "é", "ÿ", "ά", "€", "\uffff", "\U0001f600", "\U0010ffff"]
# polytag reads 64 KiB blocks and writes 64 KiB ones for a str, 1 MiB ones
# for bytes: characters cut by either.
EDGES = [2**16, 2**20]


@pytest.mark.parametrize("char", WIDE)
@pytest.mark.parametrize("edge", EDGES)
def test_str_text_crosses_the_block_edges_whole(char, edge):
    for cut in range(4):
        text = "x" * (edge - cut) + char * 3 + "$a$"
        assert_same(polytag.convert(text), text[:-3] + "&alpha;", f"{char!r} cut {cut}")
        assert_same(polytag.convert(text, to="utf8"), text[:-3] + "α", f"{char!r} cut {cut}")


# Outputs whose object is made again as they come: one that outgrows what
# its start foretold, one that falls far short of it, each with a character
# of a wider kind after megabytes of narrower ones.
@pytest.mark.parametrize("char", WIDE)
def test_output_made_larger_wider_or_shorter_is_the_cli_s(cli, tmp_path, char):
    texts = {
        "grows": "x" * 300_000 + "$" + "e" * 400_000 + "$" + char + "x",
        "shrinks": "$" + "e" * 200_000 + "$" + "x" * 2_500_000 + char + "$a$",
    }
    for name, text in texts.items():
        path = tmp_path / f"{name}.txt"
        path.write_bytes(text.encode())
        for form in ["html", "utf8"]:
            keywords, options = FORMS[form]
            expected, errors, status = cli.run(options, path)
            assert (status, errors) == (0, b"")
            assert_same(polytag.convert(text, **keywords), expected.decode(), f"{name} {form}")
            assert_same(polytag.convert(text.encode(), **keywords), expected, f"{name} {form}")


# The output's object is made once, with room for the whole output as the
# part the engine has converted foretells it (not the part it has read,
# which runs a block ahead): a page of the corpus, any form, str or bytes,
# and its way back. (A room foretold from the read part, or made a little
# short at first, is made again.)
@pytest.mark.parametrize("name", CORPUS)
def test_an_output_is_made_once(name):
    text = (DATA / f"{name}.pt.txt").read_text(encoding="utf-8")
    greek = polytag.convert(text, to="utf8")
    for given in [text, text.encode()]:
        for keywords, _ in FORMS.values():
            polytag.convert(given, **keywords)
            assert polytag._engine.rooms_made() == 1, f"{name} {keywords} {type(given)}"
    for given in [greek, greek.encode()]:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", polytag.NotationWarning)
            polytag.reverse(given)
        assert polytag._engine.rooms_made() == 1, f"{name} way back {type(given)}"


# Megabytes whose output grows faster or slower than their input along the
# way: each output is made again a few times at most.
GREEK_LINE = "$m^hnin >/aeide qe\\a Phlh=i/adew >Acil^hos$\n"
PLAIN_LINE = "<p>Sing, goddess, the wrath of Achilles, son of Peleus.</p>\n"
SHAPES = {
    "plain then dense": [(PLAIN_LINE, 20_000), (GREEK_LINE, 20_000)],
    "dense then plain": [(GREEK_LINE, 20_000), (PLAIN_LINE, 20_000)],
    "long plain, short dense": [(PLAIN_LINE, 40_000), (GREEK_LINE, 4_000)],
}


@pytest.mark.parametrize("shape", SHAPES)
def test_an_output_whose_ratio_changes_is_made_a_few_times(shape):
    text = "".join(line * count for line, count in SHAPES[shape])
    for given in [text, text.encode()]:
        for keywords in [{}, {"to": "utf8"}]:
            polytag.convert(given, **keywords)
            assert polytag._engine.rooms_made() <= 4, f"{keywords} {type(given)}"
    polytag.reverse(polytag.convert(text, to="utf8"))
    assert polytag._engine.rooms_made() <= 4


# The memory that a conversion adds to a process: its peak (of this
# process's own pages, where getrusage would count those of the parent it
# was forked from) over what it held before.
MEMORY_PEAK = """
import sys
import polytag
def kib(field):
    line = next(l for l in open("/proc/self/status") if l.startswith(field + ":"))
    return int(line.split()[1])
text = "$a$ " * 5_000_000
if sys.argv[1] == "bytes":
    text = text.encode()
before = kib("VmRSS")
output = polytag.convert(text)
print((kib("VmHWM") - before) * 1024, len(output))
"""


@pytest.mark.skipif(sys.platform != "linux", reason="reads the memory of a process in /proc")
@pytest.mark.parametrize("kind", ["str", "bytes"])
def test_a_large_output_is_held_once(kind):
    # 20 MB in, 40 MB out: the output and the engine's blocks, never a copy
    # of the output beside it.
    done = subprocess.run([sys.executable, "-c", MEMORY_PEAK, kind], capture_output=True,
                          text=True, check=True, stdin=subprocess.DEVNULL)
    grown, size = map(int, done.stdout.split())
    assert size == 40_000_000
    assert grown < size * 1.1 + 4 * 2**20, f"{grown} bytes more for an output of {size}"


def test_random_str_text_converts_as_its_utf8():
    rng = random.Random(7)
    pieces = WIDE + ["$", "$$", ">/", "m^hnin", "<", "ἄ", "\n", "&alpha;", '"']
    for _ in range(300):
        text = "".join(rng.choice(pieces) for _ in range(rng.randrange(40)))
        for keywords, _ in FORMS.values():
            try:
                expected = polytag.convert(text.encode(), **keywords).decode()
            except polytag.ConversionError as error:
                with pytest.raises(polytag.ConversionError) as raised:
                    polytag.convert(text, **keywords)
                got = raised.value
                assert (got.line, got.byte_column, got.message) == (error.line, error.column,
                                                                    error.message)
                assert got.column == column_in(text, error.line, error.column)
            else:
                assert polytag.convert(text, **keywords) == expected
        assert polytag.reverse(text) == polytag.reverse(text.encode()).decode()
        assert polytag.check(text) == [
            n._replace(column=column_in(text, n.line, n.column))
            for n in polytag.check(text.encode())]


@pytest.mark.parametrize("text", ["\ud800", "ab\udcffcd", "x" * 100_000 + "\udfff"])
def test_a_lone_surrogate_is_refused(text):
    for call in [polytag.convert, polytag.reverse, polytag.check]:
        with pytest.raises(UnicodeEncodeError):
            call(text)


@pytest.mark.parametrize("call, error", [
    (lambda: polytag.convert("$a$", to="latin"), ValueError),
    (lambda: polytag.convert("$a$", to=None), ValueError),
    (lambda: polytag.convert(42), TypeError),
    (lambda: polytag.check(["$a$"]), TypeError),
    (lambda: polytag.check("$a$", path="a\0b"), ValueError),
])
def test_bad_arguments_raise(call, error):
    with pytest.raises(error):
        call()


# Options and values that the engine's table lacks, refused in its words,
# which are polytag-filter's without the "--".
@pytest.mark.parametrize("call", [polytag.convert, polytag.check, polytag.reverse])
@pytest.mark.parametrize("options, flags", [
    ({"tol": "utf8"}, ["--tol"]),
    ({"to": "latin"}, ["--to=latin"]),
    ({"notation": "beta"}, ["--notation=beta"]),
    ({"elision": "quote"}, ["--elision=quote"]),
    ({"nfc": True, "nfd": True}, ["--nfc", "--nfd"]),
])
def test_an_option_the_table_lacks_is_refused_in_its_words(cli, call, options, flags):
    _, errors, status = cli.run(flags, EXTENDED_PAGE)
    assert status == 2
    words = errors.decode().splitlines()[0].replace("polytag-filter: ", "").replace("'--", "'")
    with pytest.raises(ValueError) as raised:
        call("$a$", **options)
    assert str(raised.value) == words


def test_a_switch_takes_true_or_false():
    assert polytag.convert("$/a$", nfd=True, to="utf8") == "\u03b1\u0301"
    with pytest.raises(ValueError) as raised:
        polytag.convert("$a$", nfd="yes")
    assert str(raised.value) == "'nfd' takes 'false' or 'true', not 'yes'"


@pytest.mark.parametrize("call", [polytag.convert, polytag.check, polytag.reverse])
@pytest.mark.parametrize("notation", ["beta", "Extended", "", None, 1])
def test_a_notation_of_another_name_raises_naming_the_two(call, notation):
    with pytest.raises(ValueError) as raised:
        call("$a$", notation=notation)
    assert str(raised.value) == f"'notation' takes 'standard' or 'extended', not '{notation}'"


def test_bytes_like_text_gives_bytes():
    for text in [b"$a$ \xff", bytearray(b"$a$ \xff"), memoryview(b"$a$ \xff")]:
        assert polytag.convert(text) == b"&alpha; \xff"
    assert polytag.reverse(bytearray("α".encode())) == b"$a$"


def test_a_conversion_error_survives_pickling():
    with pytest.raises(polytag.ConversionError) as raised:
        polytag.convert("$<>a$")
    again = pickle.loads(pickle.dumps(raised.value))
    assert (again.path, again.line, again.column, str(again)) == (
        "-", 1, 4, "-:1:4: Cannot mix different breathings: a with rough smooth")


def test_the_version_is_the_programs(cli):
    out, _, _ = cli.run(["--version"])
    assert out == f"polytag-filter {polytag.__version__}\n".encode()


def test_the_manual_examples_hold():
    failed, tried = doctest.testmod(polytag, extraglobs={"polytag": polytag})
    assert (failed, tried > 0) == (0, True)


@pytest.mark.parametrize("readme", ["README.md", "python/README.md"])
def test_the_readme_examples_hold(readme):
    failed, tried = doctest.testfile(str(REPOSITORY / readme), module_relative=False,
                                     optionflags=doctest.ELLIPSIS)
    assert (failed, tried > 0) == (0, True)


def test_the_stubs_are_the_module_s_and_type_a_user_s_code(tmp_path):
    need("mypy", "python3-mypy")
    mypy = [sys.executable, "-m", "mypy", "--cache-dir", str(tmp_path)]
    for command in [[sys.executable, "-m", "mypy.stubtest", "--mypy-config-file", "/dev/null",
                     "polytag"],
                    mypy + ["--strict", str(Path(__file__).with_name("typed_use.py"))]]:
        done = subprocess.run(command, cwd=tmp_path, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL)
        assert done.returncode == 0, done.stdout + done.stderr


def test_help_reads_as_a_manual():
    text = pydoc.render_doc(polytag, renderer=pydoc.plaintext)
    for heading in ["THE NOTATION", "TEXT IN AND OUT", "MISTAKES", "THREADS"]:
        assert heading in text
    for name in polytag.__all__:
        assert getattr(polytag, name).__doc__, name
    assert "convert(text, to='html', nfc=False, *, path='-', notation='standard', **options)" in text
    assert "check(text, path='-', *, notation='standard', silence=(), **options)" in text
    assert "reverse(text, *, path='-', notation='standard', **options)" in text


# The conventions of publishers: a page with elision in its text, in its
# title and in a script, converted with each elision mark, each form and
# --mark-lang, and taken back with each elision mark.
CONVENTIONS_PAGE = (b"<title>$d' >all/a$</title><script>var s = '$a$';</script>\n"
                    b"<p title=\"$t/od'$\">$m^hnin >/aeide qe/a$, $t/od' >/epos$ -- $$5</p>\n")
ELISIONS = ["psili", "apostrophe", "koronis", "modifier"]


@pytest.mark.parametrize("elision", ELISIONS)
@pytest.mark.parametrize("to", ["html", "utf8", "xml"])
@pytest.mark.parametrize("mark_lang", [False, True])
def test_the_conventions_are_the_program_s(cli, tmp_path, elision, to, mark_lang):
    page = tmp_path / "page.txt"
    page.write_bytes(CONVENTIONS_PAGE)
    flags = [f"--elision={elision}", f"--to={to}"] + (["--mark-lang"] if mark_lang else [])
    expected, errors, status = cli.run(flags, page)
    assert (errors, status) == (b"", 0)
    assert polytag.convert(CONVENTIONS_PAGE, to=to, elision=elision, mark_lang=mark_lang) == expected
    assert polytag.convert(CONVENTIONS_PAGE.decode(), to=to, elision=elision,
                           mark_lang=mark_lang) == expected.decode()
    back = tmp_path / "back.html"
    back.write_bytes(expected)
    typed, _, status = cli.run(["--reverse", f"--elision={elision}"], back)
    assert status == 0
    assert polytag.reverse(expected, elision=elision) == typed


def test_the_conventions_refuse_in_the_table_s_words():
    with pytest.raises(ValueError) as raised:
        polytag.convert("$a$", elision="quote")
    assert str(raised.value) == ("'elision' takes 'psili', 'apostrophe', 'koronis' or "
                                 "'modifier', not 'quote'")
    with pytest.raises(ValueError) as raised:
        polytag.convert("$a$", to="xhtml")
    assert str(raised.value) == "'to' takes 'html', 'utf8' or 'xml', not 'xhtml'"


def test_check_leaves_out_the_warnings_named():
    text = "$logos$ $>ou$ $kal/os >an/hr$"
    names = [note.name for note in polytag.check(text)]
    assert names == ["no-accent", "no-accent", "diphthong-marks", "fix", "acute-before-word", "fix"]
    kept = [note.name for note in polytag.check(text, silence=["no-accent", "acute-before-word"])]
    assert kept == ["diphthong-marks", "fix"]
    assert [n.name for n in polytag.check(text, silence="no-accent")] == names[2:]
    with pytest.raises(ValueError, match="^unknown warning 'no-acent'\n  dropped-marks\n"):
        polytag.check(text, silence=["no-acent"])


# Curly quotes, a dash, é and an astral letter before the slip: the column of
# a str indexes its line, that of bytes its bytes, and both give byte_column.
PAGE = "“Wine” — é 𝔊: $a>/ndra$ and $<>a$\nline two: «ἄνδρα» $>^/a$\n"


def test_a_str_error_column_indexes_the_named_character():
    with pytest.raises(polytag.ConversionError) as raised:
        polytag.convert(PAGE)
    error = raised.value
    line = PAGE.split("\n")[error.line - 1]
    assert line[error.column - 1] == "n" == line.encode()[error.byte_column - 1:].decode()[0]
    assert error.column < error.byte_column
    with pytest.raises(polytag.ConversionError) as raised:
        polytag.convert(PAGE.encode())
    assert (raised.value.line, raised.value.column, raised.value.byte_column) == (
        error.line, error.byte_column, error.byte_column)


def test_a_str_check_column_indexes_each_named_character():
    notes = polytag.check(PAGE * 3)
    by_bytes = polytag.check((PAGE * 3).encode())
    lines = (PAGE * 3).split("\n")
    assert len(notes) > 4 and [n.line for n in notes] == [n.line for n in by_bytes]
    for note, in_bytes in zip(notes, by_bytes):
        assert note.byte_column == in_bytes.byte_column == in_bytes.column
        line = lines[note.line - 1]
        assert line[note.column - 1] == line.encode()[note.byte_column - 1:].decode()[0]
    assert any(n.column != n.byte_column for n in notes)
