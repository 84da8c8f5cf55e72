#!/usr/bin/env python3
"""The conventions of the places where Greek is published, through the built
polytag-filter on real files: the elision mark (--elision, both ways), the
references that XML knows (--to=xml) and the language of the Greek
(--mark-lang). Outputs, standard error and exit status are compared byte for
byte.

Usage: conventions.py POLYTAG-FILTER DATA-DIRECTORY [unittest arguments]
(DATA-DIRECTORY: tests/data, with the corpus and treebank/)
POLYTAG_RUNNER as for end_to_end.py.
"""
import glob
import html
import os
import re
import shlex
import subprocess
import sys
import unicodedata
import unittest
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import escape

from harness import DocumentCase

FILTER = os.path.abspath(sys.argv.pop(1))
DATA = os.path.abspath(sys.argv.pop(1))
RUNNER = shlex.split(os.environ.get("POLYTAG_RUNNER", ""))
CORPUS = ["iliad-1", "antigone", "apology", "thucydides-1"]
TREEBANK = sorted(glob.glob(os.path.join(DATA, "treebank", "*.grc.txt")))

try:
    import html5lib
except ImportError:
    html5lib = None

# Each elision mark: its name, its character, and how html writes it.
MARKS = [("psili", "\u1fbf", "&#x1fbf;"), ("apostrophe", "\u2019", "&rsquo;"),
         ("koronis", "\u1fbd", "&#x1fbd;"), ("modifier", "\u02bc", "&#x02bc;")]
GREEK = re.compile("[\u0370-\u03ff\u1f00-\u1fff]")


def nfd(text):
    return unicodedata.normalize("NFD", text)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def sections(page):
    """The sections of a page in the notation, as polytag finds them: each
    '$' opens one that the next closes; '$$' outside them is a '$'."""
    return [m for m in re.findall(rb"\$\$|\$[^$]*\$?", page) if m != b"$$"]


class FilterCase(DocumentCase):
    def filter(self, *args, stdin=b""):
        done = subprocess.run(RUNNER + [FILTER, *args], cwd=self.dir, input=stdin,
                              capture_output=True, timeout=300)
        return done.returncode, done.stdout, done.stderr

    def converted(self, *args, stdin):
        code, out, err = self.filter(*args, stdin=stdin)
        self.assertEqual((err, code), (b"", 0))
        return out

    def reversed(self, page):
        """The way back's notation for a page: its warnings are of what the
        page writes that has no notation."""
        code, out, err = self.filter("--reverse", stdin=page)
        self.assertEqual(code, 0)
        self.assertEqual(re.sub(rb"-:\d+:\d+: warning: no notation for .*\n", b"", err), b"")
        return out

    def expect(self, args, status, out=b"", err=b"", stdin=b""):
        code, got_out, got_err = self.filter(*args, stdin=stdin)
        self.assertEqual(got_err, err)
        self.assertEqual(got_out, out)
        self.assertEqual(code, status)


class Elision(FilterCase):
    TYPED = b"$d' >all/a, t/od' >/epos$"

    def test_each_mark_in_each_form(self):
        typed = self.TYPED + b" - $'$"
        for name, mark, reference in MARKS:
            named = ("&delta;{0} &#x1f00;&lambda;&lambda;&#x1f71;, &tau;&#x1f79;&delta;{0} "
                     "&#x1f14;&pi;&omicron;&sigmaf; - {0}").format(reference).encode()
            numeric = reference if reference.startswith("&#") else "&#x2019;"
            xml_form = ("&#x03b4;{0} &#x1f00;&#x03bb;&#x03bb;&#x1f71;, &#x03c4;&#x1f79;"
                        "&#x03b4;{0} &#x1f14;&#x03c0;&#x03bf;&#x03c2; - {0}").format(numeric)
            utf8 = html.unescape(named.decode())
            self.assertIn(mark, utf8)
            for args, out in [([], named), (["--to=html"], named), (["--to=utf8"], utf8.encode()),
                              (["--to=xml"], xml_form.encode()),
                              (["--to=utf8", "--nfc"],
                               unicodedata.normalize("NFC", utf8).encode()),
                              (["--to=utf8", "--nfd"], nfd(utf8).encode())]:
                with self.subTest(elision=name, args=args):
                    self.expect(["--elision=" + name, *args], 0, out=out, stdin=typed)
        # The notation's own mark is the default.
        self.expect([], 0, out=self.converted("--elision=psili", stdin=typed), stdin=typed)

    def test_the_extended_notation_keeps_its_koronis(self):
        for name, mark, _ in MARKS:
            with self.subTest(elision=name):
                self.expect(["--notation=extended", "--to=utf8", "--elision", name], 0,
                            out="δ{} ᾽ τ᾽".format(mark).encode(), stdin=b"$d' #' t#'$")

    def test_the_way_back_with_each_mark(self):
        for name, mark, _ in MARKS:
            for form in ["html", "utf8", "xml"]:
                with self.subTest(elision=name, form=form):
                    page = self.converted("--elision=" + name, "--to=" + form, stdin=self.TYPED)
                    self.expect(["--reverse", "--elision=" + name], 0, out=self.TYPED,
                                stdin=page)

    def test_the_mark_only_after_a_greek_letter(self):
        # Elsewhere the chosen mark is what it was: an English apostrophe
        # stays one, and a mark after a space is no elision.
        self.expect(["--reverse", "--elision=apostrophe"], 0,
                    out="$d' >all/a$ don’t ’$a$".encode(),
                    stdin="δ’ ἀλλά don’t ’α".encode())
        self.expect(["--reverse", "--elision=modifier"], 0,
                    out="$d' \u2019a$".encode(), stdin="δʼ ’α".encode())

    def test_without_the_option_each_mark_stays_as_it_is(self):
        for name, mark, _ in MARKS:
            if name in ("psili", "koronis"):
                continue  # the psili is the notation's apostrophe; U+1FBD has no key of its own
            with self.subTest(elision=name):
                self.expect(["--reverse"], 0, out="$d{} >all/a$".format(mark).encode(),
                            stdin="δ{} ἀλλά".format(mark).encode())

    def test_treebank_texts_come_back_with_the_koronis(self):
        self.assertEqual(len(TREEBANK), 13)
        all_elided = 0
        for path in TREEBANK:
            with self.subTest(text=os.path.basename(path)):
                text = read(path)
                code, typed, err = self.filter("--reverse", "--elision=koronis", stdin=text)
                self.assertEqual(code, 0)
                # What stays a koronis is one that follows no Greek letter.
                unkeyed = len(re.findall("(?<![\u0370-\u03ff\u1f00-\u1fff])\u1fbd",
                                         nfd(text.decode())))
                self.assertLessEqual(err.count(b"U+1FBD"), unkeyed)
                elided = len(re.findall("[\u0370-\u03ff\u1f00-\u1fff]\u1fbd", text.decode()))
                all_elided += elided
                self.assertGreaterEqual(typed.count(b"'"), elided)
                # The rest, a koronis after a space or a mark, stays as it was.
                self.assertLessEqual(typed.count("\u1fbd".encode()), unkeyed)
                back = self.converted("--elision=koronis", "--to=utf8", stdin=typed)
                self.assertEqual(nfd(back.decode()), nfd(text.decode()))
        self.assertGreater(all_elided, 10000)

    def test_corpus_texts_as_they_were(self):
        # The corpus writes elision with U+02BC (and Thucydides U+2019): the
        # way back without the option is what it was, and with the
        # corpus's own mark it comes back the same.
        for name in CORPUS:
            text = read(os.path.join(DATA, name + ".grc.txt"))
            with self.subTest(text=name):
                plain = self.filter("--reverse", stdin=text)
                self.assertEqual(self.filter("--reverse", "--elision=psili", stdin=text), plain)
                for mark in ["modifier", "apostrophe"]:
                    code, typed, _ = self.filter("--reverse", "--elision=" + mark, stdin=text)
                    self.assertEqual(code, plain[0])
                    back = self.converted("--elision=" + mark, "--to=utf8", stdin=typed)
                    self.assertEqual(nfd(back.decode()), nfd(text.decode()))

    def test_unknown_marks_are_refused(self):
        allowed = b"'psili', 'apostrophe', 'koronis' or 'modifier'"
        for args, error in [(["--elision=quote"], b"'--elision' takes " + allowed +
                             b", not 'quote'"),
                            (["--elision"], b"'--elision' needs " + allowed),
                            (["--check", "--elision=koronis"], b"'--check' writes no conversion: "
                             b"it takes no '--elision' or '--mark-lang'")]:
            with self.subTest(args=args):
                self.expect(args, 2, err=b"polytag-filter: " + error +
                            b"\nTry 'polytag-filter --help'.\n")


def tei_page(lines):
    """A TEI-like page: each line a <p> in a root element."""
    body = "".join("<p>{}</p>\n".format(escape(line)) for line in lines)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<TEI xmlns="http://www.tei-c.org/ns/1.0">'
            "<text><body>\n{}</body></text></TEI>\n").format(body).encode()


def xml_text(page):
    return "".join(ElementTree.fromstring(page).itertext())


class Xml(FilterCase):
    def test_small_cases(self):
        for typed, written in [(b"$a$", b"&#x03b1;"), (b'$"a"$', b"&#x201c;&#x03b1;&#x201d;"),
                               (b"$Sws, --$", b"&#x03a3;&#x03c9;&#x03c2;, &#x2013;"),
                               (b"$>a &$ &amp; $$", b"&#x1f00; &#x03ba;&#x03b1;&#x1f76; &amp; $"),
                               (b"$q/e|a J V$", b"&#x03b8;&#x1f73;&#x1fb3; &#x3f9; &#x3dc;")]:
            with self.subTest(typed=typed):
                self.expect(["--to=xml"], 0, out=written, stdin=typed)
        # NFC's and NFD's characters as --to=html writes them.
        self.expect(["--to=xml", "--nfc"], 0, out=b"&#x3ac;", stdin=b"$/a$")
        self.expect(["--to=xml", "--nfd"], 0, out=b"&#x03b1;&#x301;", stdin=b"$/a$")

    def test_a_tei_page_of_the_corpus_parses_as_xml(self):
        for name in CORPUS:
            with self.subTest(text=name):
                lines = read(os.path.join(DATA, name + ".grc.txt")).decode().splitlines()
                typed = self.reversed(tei_page(lines))
                self.assertGreater(len(sections(typed)), len(lines) // 2)
                as_xml = self.converted("--to=xml", stdin=typed)
                as_utf8 = self.converted("--to=utf8", stdin=typed)
                self.assertEqual(xml_text(as_xml), xml_text(as_utf8))
                self.assertEqual(nfd(xml_text(as_utf8)), nfd("".join(
                    "\n" + line for line in lines) + "\n"))
                # No named reference but the page's own, which are copied.
                own = re.findall(rb"&[A-Za-z]\w*;", typed)
                self.assertEqual(re.findall(rb"&[A-Za-z]\w*;", as_xml), own)
                # The way back reads what --to=xml writes.
                self.assertEqual(self.reversed(as_xml), typed)

    def test_the_extended_notation(self):
        text = self.converted("--to=xml", "--notation=extended", stdin=b"$c/wr_a #<l/og|w#>$")
        self.assertIsNone(re.search(rb"&[A-Za-z]", text))
        self.assertEqual(html.unescape(text.decode()), html.unescape(self.converted(
            "--notation=extended", stdin=b"$c/wr_a #<l/og|w#>$").decode()))


# --mark-lang: the page, and what it becomes.
SPAN = '<span lang="grc">'
MARKED = [
    ("text", "a $l/ogos$ b", "a {}λ\u1f79γος</span> b".format(SPAN)),
    ("two", "<p>$a$, $b$</p>", "<p>{0}α</span>, {0}β</span></p>".format(SPAN)),
    ("attribute", '<a title="$a$" href=\'$b$\'>$g$</a>',
     '<a title="α" href=\'β\'>{}γ</span></a>'.format(SPAN)),
    ("comment", "<!-- $a$ -->$b$<!---->$g$",
     "<!-- α -->{0}β</span><!---->{0}γ</span>".format(SPAN)),
    ("script", '<script>var s = "$a$" < "</p>";</script>$b$',
     '<script>var s = "α" < "</p>";</script>{}β</span>'.format(SPAN)),
    ("style", "<style>b::after{content:'$a$'}</style>$b$",
     "<style>b::after{{content:'α'}}</style>{}β</span>".format(SPAN)),
    ("title", "<title>$a$ <b>$b$</b></title>$g$",
     "<title>α <b>β</b></title>{}γ</span>".format(SPAN)),
    ("textarea", "<TEXTAREA>$a$</textarea >$b$",
     "<TEXTAREA>α</textarea >{}β</span>".format(SPAN)),
    ("svg", "<svg><text>$a$</text><svg>$b$</svg>$g$</svg>$d$",
     "<svg><text>α</text><svg>β</svg>γ</svg>{}δ</span>".format(SPAN)),
    ("math", "<math><mi>$a$</mi></svg>$b$</math>$g$",
     "<math><mi>α</mi></svg>β</math>{}γ</span>".format(SPAN)),
    ("lang", '<p lang="grc">$a$</p><div xml:lang=grc>\n $b$</div><q lang="en">$g$</q>',
     '<p lang="grc">α</p><div xml:lang=grc>\n β</div><q lang="en">{}γ</span></q>'.format(SPAN)),
    ("span", '<span lang="grc">$a$ 1 $b$</span> <span lang="grc"><i lang="la">$g$</i></span>',
     '<span lang="grc">α 1 β</span> <span lang="grc"><i lang="la">{}γ</span></i></span>'.format(
         SPAN)),
    ("escape", "$$ $a$", "$ {}α</span>".format(SPAN)),
    ("doubt", "<a title=$a$>$b$</a>", "<a title=α>β</a>"),
    # A "<script" after "<!--" hides the script's end tag from a browser.
    ("script's comment", "<script><!-- $a$ --></script>$b$<script><!--<script></script>$g$"
     "</script>$d$", "<script><!-- α --></script>{}β</span><script><!--<script></script>γ"
     "</script>δ".format(SPAN)),
]
# Foreign content as a browser's tree has it: left by an end tag of an open
# HTML element or by an HTML start tag, and HTML again at its points.
FOREIGN = [
    ("svg left", '<div><svg><path d="M0 0"/></div>$a$',
     '<div><svg><path d="M0 0"/></div>{}α</span>'.format(SPAN)),
    ("svg left by </p>", "<p><svg></p>$a$", "<p><svg></p>{}α</span>".format(SPAN)),
    ("math left by a tag", "<math><mi>x</mi><p>$a$</p></math>$b$",
     "<math><mi>x</mi><p>{0}α</span></p></math>{0}β</span>".format(SPAN)),
    ("svg not left", "<svg></span>$a$</svg>", "<svg></span>α</svg>"),
    ("foreignObject", "<svg><foreignObject><p>$a$</p></foreignObject>$b$</svg>$g$",
     "<svg><foreignObject><p>{0}α</span></p></foreignObject>β</svg>{0}γ</span>".format(SPAN)),
    ("foreignObject's text", "<svg><foreignObject>$a$</foreignObject><desc>$b$</desc></svg>",
     "<svg><foreignObject>{0}α</span></foreignObject><desc>{0}β</span></desc></svg>".format(SPAN)),
    ("foreignObject held open", "<svg><foreignObject><p>x</foreignObject><style>$a$</style>$b$",
     "<svg><foreignObject><p>x</foreignObject><style>α</style>{}β</span>".format(SPAN)),
    ("annotation-xml", '<math><annotation-xml encoding="Text/HTML">$a$</annotation-xml>'
     '<annotation-xml>$b$</annotation-xml></math>',
     '<math><annotation-xml encoding="Text/HTML">{}α</span></annotation-xml>'
     '<annotation-xml>β</annotation-xml></math>'.format(SPAN)),
    ("cdata", "<svg><![CDATA[ $a$ ]]></svg><![CDATA[ $b$ ]]>$g$",
     "<svg><![CDATA[ α ]]></svg><![CDATA[ β ]]>{}γ</span>".format(SPAN)),
]
MARKED += FOREIGN


class MarkLang(FilterCase):
    def test_fixtures(self):
        for name, page, written in MARKED:
            with self.subTest(fixture=name):
                self.expect(["--mark-lang", "--to=utf8"], 0, out=written.encode(),
                            stdin=page.encode())

    def test_xml_says_it_twice(self):
        self.expect(["--mark-lang", "--to=xml"], 0,
                    out=b'<p><span xml:lang="grc" lang="grc">&#x03b1;</span></p>',
                    stdin=b"<p>$a$</p>")
        self.expect(["--mark-lang"], 0, out=b'<p><span lang="grc">&alpha;</span></p>',
                    stdin=b"<p>$a$</p>")

    def test_round_trip(self):
        pages = [page.encode() for _, page, _ in MARKED]
        # (Thucydides' page writes a ν̓ outside its sections, which the way
        # back makes a section of its own: a new section, so a new span.)
        pages += [read(os.path.join(DATA, name + ".pt.txt")) for name in CORPUS[:3]]
        for page in pages:
            for form in ["html", "utf8", "xml"]:
                with self.subTest(page=page[:40], form=form):
                    marked = self.converted("--mark-lang", "--to=" + form, stdin=page)
                    typed = self.reversed(marked)
                    self.assertEqual(self.converted("--mark-lang", "--to=" + form, stdin=typed),
                                     marked)

    def test_usage(self):
        for args, error in [(["--check", "--mark-lang"], b"'--check' writes no conversion: it "
                             b"takes no '--elision' or '--mark-lang'"),
                            (["--reverse", "--mark-lang"], b"'--reverse' writes the notation: "
                             b"it takes no '--mark-lang'")]:
            with self.subTest(args=args):
                self.expect(args, 2, err=b"polytag-filter: " + error +
                            b"\nTry 'polytag-filter --help'.\n")

    @unittest.skipIf(html5lib is None, "this Python lacks html5lib (Debian: python3-html5lib)")
    def test_a_browser_s_reading(self):
        # One span[lang=grc] per section in the page's text, and the same text.
        mixed = "".join(page for _, page, _ in MARKED[2:10]).encode()
        in_text = sum(written.count(SPAN) for _, _, written in MARKED[2:10])
        cases = [(mixed, in_text)]
        cases += [(page.encode(), written.count(SPAN)) for _, page, written in FOREIGN]
        cases += [(read(os.path.join(DATA, name + ".pt.txt")), None) for name in CORPUS]
        for page, expected in cases:
            with self.subTest(page=page[:40]):
                marked = html5lib.parse(self.converted("--mark-lang", stdin=page),
                                        namespaceHTMLElements=False)
                plain = html5lib.parse(self.converted(stdin=page), namespaceHTMLElements=False)
                spans = [e for e in marked.iter("span") if e.get("lang") == "grc"]
                self.assertEqual(len(spans), len(sections(page)) if expected is None
                                 else expected)
                self.assertEqual("".join(marked.itertext()), "".join(plain.itertext()))


if __name__ == "__main__":
    unittest.main()
