#!/usr/bin/env python3
"""Runs pandoc with the filter integrations/pandoc/polytag.lua and the built
polytag-filter on Markdown fixtures, and compares standard output, standard
error and the exit status byte for byte.

Usage: pandoc_test.py PATH-TO-POLYTAG-FILTER PATH-TO-polytag.lua FIXTURES [unittest arguments]
Exits with status 77, which CTest counts as skipped, when pandoc is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

from harness import DocumentCase

PROGRAM = os.path.abspath(sys.argv.pop(1))
FILTER = os.path.abspath(sys.argv.pop(1))
FIXTURES = os.path.abspath(sys.argv.pop(1))
PANDOC = shutil.which("pandoc")
SKIPPED = 77

GREEK = os.path.join(FIXTURES, "greek.md")
BY_HAND = os.path.join(FIXTURES, "greek-by-hand.md")
SLIP = os.path.join(FIXTURES, "slip.md")
SLIPS = os.path.join(FIXTURES, "slips.md")


def pandoc(source, to, *options, program=PROGRAM, env=None, reader="markdown"):
    """pandoc on the file `source`, or on the Markdown `source` given as bytes
    on standard input; POLYTAG_FILTER is `program`, or unset for None."""
    environment = dict(os.environ, **(env or {}))
    environment.pop("POLYTAG_FILTER", None)
    if program is not None:
        environment["POLYTAG_FILTER"] = program
    command = [PANDOC, "--wrap=preserve", "-f", reader, "-t", to, *options]
    if isinstance(source, bytes):
        return subprocess.run(command, input=source, capture_output=True, env=environment,
                              timeout=120)
    return subprocess.run(command + [source], stdin=subprocess.DEVNULL, capture_output=True,
                          env=environment, timeout=120)


def filtered(source, to, *options, **kwargs):
    return pandoc(source, to, "--lua-filter", FILTER, *options, **kwargs)


def stopped(message, report=""):
    """What pandoc writes on standard error when the filter stops it: the
    check's notes, if any, then the filter's one line, and no traceback."""
    return (report + message + "\n").encode()


def errors_in(path, count):
    return f"polytag: {count} error{'s' if count > 1 else ''} in the Greek of {path}; nothing was written"


class Case(DocumentCase):
    def expect(self, done, out, err=b"", status=0):
        self.assertEqual(done.stderr, err)
        self.assertEqual(done.stdout, out)
        self.assertEqual(done.returncode, status)

    def expect_converted(self, done, out):
        """Converted, status 0: on standard error only the check's warnings and
        notes, in the Greek's own text (these documents have no source places)."""
        self.assertEqual(done.stdout, out)
        self.assertEqual(done.returncode, 0)
        for line in done.stderr.decode().splitlines():
            self.assertRegex(line, r'^-: ".*":\d+:\d+: (warning: .* \[[a-z-]+\]|note: .*)$')

    def expect_stop(self, done, message, report=""):
        """pandoc stopped by the filter: nothing written, the notes and the
        message, status 1."""
        self.assertEqual(done.stderr.decode(), stopped(message, report).decode())
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.returncode, 1)


class Document(Case):
    def test_converted_as_if_written_in_greek_by_hand(self):
        for to in ("html", "latex", "native"):
            with self.subTest(to=to):
                by_hand = pandoc(BY_HAND, to)
                self.expect(by_hand, by_hand.stdout)
                self.expect(filtered(GREEK, to), by_hand.stdout)

    def test_greek_is_marked_in_each_writer_s_own_way(self):
        for to, shown in [
            ("html", '<span lang="grc">μῆνιν</span>'),
            ("html", '<span id="sing" lang="grc">ἄειδε θε\u1f71</span>'),
            ("html", '<div lang="grc">\n<div class="line-block">μῆνιν ἄειδε θεὰ'),
            ("html", '<div class="verse" lang="grc">\n<p>πολλὰς δʼ'),
            ("latex", "\\foreignlanguage{ancientgreek}{μῆνιν}"),
            ("latex", "\\foreignlanguage{ancientgreek}{\\emph{μῆνιν} ἄειδε}"),
            ("latex", "\\begin{otherlanguage}{ancientgreek}\n\nμῆνιν ἄειδε θεὰ"),
        ]:
            with self.subTest(to=to, shown=shown):
                self.assertIn(shown.encode(), filtered(GREEK, to).stdout)

    def test_mathematics_prices_and_other_code_are_untouched(self):
        for to, shown in [
            ("html", '<span class="math inline"><em>x</em><sup>2</sup></span>'),
            ("html", "<code>m^hnin</code>. A price stays text: it costs $20 and $30."),
            ("latex", "\\(x^2\\) and \\[x^2 + y^2\\]"),
            ("latex", "\\texttt{m\\^{}hnin}. A price stays text: it costs \\$20 and \\$30."),
            ("native", 'Math InlineMath "x^2"'),
            ("native", 'Math DisplayMath "x^2 + y^2"'),
        ]:
            with self.subTest(to=to, shown=shown):
                self.assertIn(shown.encode(), filtered(GREEK, to).stdout)
        math = re.compile(rb"Math \w+ \"[^\"]*\"")
        self.assertEqual(math.findall(filtered(GREEK, "native").stdout),
                         math.findall(pandoc(GREEK, "native").stdout))

    def test_a_slip_stops_pandoc_with_polytag_filter_s_report(self):
        self.write("notes.html", b"an earlier version")
        done = filtered(SLIP, "html", "-o", self.path("notes.html"))
        self.expect_stop(
            done, errors_in(SLIP, 1),
            SLIP + ': ">^e":1:3: error: Invalid diacritic combination: e with smooth circumflex\n')
        self.assertEqual(self.read("notes.html"), b"an earlier version")


class Forms(Case):
    """Each form of Greek, one small document each."""

    def test_each_form(self):
        for markdown, to, out in [
            # Code spans carry every key verbatim, those that Markdown reads too.
            ("`m^hnin >/aeide`{.grc}", "html", '<p><span lang="grc">μῆνιν ἄειδε</span></p>'),
            ("`\"<a;\" qe\\a -- 'a`{.grc}", "html", '<p><span lang="grc">“ἁ·” θεὰ – ᾿α</span></p>'),
            ("`m^hnin`{#w .grc .name k=v}", "html",
             '<p><span id="w" class="name" data-k="v" lang="grc">μῆνιν</span></p>'),
            ("`m^hnin`{.grc lang=grc-x-epic}", "html",
             '<p><span lang="grc-x-epic">μῆνιν</span></p>'),
            ("`m^hnin`{.grc}", "latex", "\\foreignlanguage{ancientgreek}{μῆνιν}"),
            # A $ in the Greek is a $.
            ("`a$b`{.grc} `$x`{.grc} `q$`{.grc} `$`{.grc} `a$$b`{.grc}", "html",
             '<p><span lang="grc">α$β</span> <span lang="grc">$ξ</span> <span lang="grc">θ$</span>'
             ' <span lang="grc">$</span> <span lang="grc">α$$β</span></p>'),
            # A code block keeps its lines.
            ("```grc\n>/alge'\n\n>/eqhke\n```", "html",
             '<div lang="grc">\n<div class="line-block">ἄλγε᾿<br />\n<br />\nἔθηκε</div>\n</div>'),
            ("```grc\n>/alge'\n>/eqhke\n```", "latex",
             "\\begin{otherlanguage}{ancientgreek}\n\nἄλγε᾿\\\\\nἔθηκε\n\n\\end{otherlanguage}"),
            # Spans and divs: formatting, mathematics and quotations keep their place.
            ("[*m^hnin* >/aeide]{.grc}", "html",
             '<p><span lang="grc"><em>μῆνιν</em> ἄειδε</span></p>'),
            ("[a $x^2$ `b`]{.grc}", "latex", "\\foreignlanguage{ancientgreek}{α \\(x^2\\) β}"),
            ("[m^hnin[^1]]{.grc}\n\n[^1]: m^hnin, wrath.", "latex",
             "\\foreignlanguage{ancientgreek}{μῆνιν\\footnote{m\\^{}hnin, wrath.}}"),
            ('[qe\\\\a "<ws"]{.grc}', "html", '<p><span lang="grc">θεὰ “ὡς”</span></p>'),
            ("::: grc\nm^hnin\n>/aeide\n\n## m^hnin\n\n- m^hnin\n\nqe/a\n\n> qe/a\n\n| qe/a\n|    qe/a\n:::",
             "html", '<div lang="grc">\n<p>μῆνιν\nἄειδε</p>\n<h2 id="mhnin">μῆνιν</h2>\n<ul>\n'
             '<li>μῆνιν</li>\n</ul>\n<p>θε\u1f71</p>\n<blockquote>\n<p>θε\u1f71</p>\n</blockquote>\n'
             '<div class="line-block">θε\u1f71<br />\n\u00a0\u00a0\u00a0θε\u1f71</div>\n</div>'),
            ("::: grc\n```\nm^hnin\n```\n\n```grc\nm^hnin\n```\n:::", "html",
             '<div lang="grc">\n<pre><code>m^hnin</code></pre>\n'
             '<div lang="grc">\n<div class="line-block">μῆνιν</div>\n</div>\n</div>'),
        ]:
            with self.subTest(markdown=markdown, to=to):
                self.expect_converted(filtered(markdown.encode(), to), (out + "\n").encode())

    def test_the_elision_mark_of_the_metadata(self):
        for elision, mark in [("psili", "᾿"), ("apostrophe", "’"), ("koronis", "᾽"),
                              ("modifier", "ʼ")]:
            markdown = "---\npolytag-elision: {}\n---\n`d' >all/a`{{.grc}}".format(elision)
            with self.subTest(elision=elision):
                self.expect(filtered(markdown.encode(), "html"),
                            '<p><span lang="grc">δ{} ἀλλ\u1f71</span></p>\n'.format(mark).encode())
        # Without it, the notation's own mark.
        self.expect(filtered(b"`d'`{.grc}", "html"), '<p><span lang="grc">δ᾿</span></p>\n'.encode())
        done = filtered(b"---\npolytag-elision: quote\n---\n`d'`{.grc}", "html")
        self.expect_stop(done, 'polytag: the metadata polytag-elision is "quote", which ' + PROGRAM +
                         " does not take (its words are above)",
                         "polytag-filter: '--elision' takes 'psili', 'apostrophe', 'koronis' or "
                         "'modifier', not 'quote'\nTry 'polytag-filter --help'.\n")

    def test_keys_that_markdown_reads_are_refused_in_spans(self):
        advice = '; write it as a code span, `...`{.grc}'
        for markdown, read, greek in [
            ("[t^h^s]{.grc}", "^h^ as superscript", "ths"),
            ("[a 'b' c]{.grc}", "'b' as quotation marks", "a ‘b’ c"),
            ("[>'a]{.grc}", "' as a curly quote", ">’a"),
            ("::: grc\nm^hnin\n\nt<b>a</b>\n:::", "<b> as raw html", "ta"),
            ("[qe\\a]{.grc}", "\\a as raw tex", "qe"),
        ]:
            with self.subTest(markdown=markdown):
                self.expect_stop(filtered(markdown.encode(), "html"),
                                 "polytag: pandoc's Markdown read " + read + ' in the Greek "' +
                                 greek + '"' + advice)

    def test_without_smart_punctuation_the_keys_reach_the_filter(self):
        done = filtered(b"[>/alge' \"b\" d--e]{.grc}", "html", "-f", "markdown-smart")
        self.expect_converted(done, '<p><span lang="grc">ἄλγε᾿ “β” δ–ε</span></p>\n'.encode())

    def test_without_a_source_place_the_text_stands_for_it(self):
        for markdown, report in [
            ("```grc\nm^hnin\nqe\\a >^e\n```", '-: "m^hnin\\nqe\\a >^e":2:8: error: Invalid'
             ' diacritic combination: e with smooth circumflex\n-: "m^hnin\\nqe\\a >^e":1:1:'
             " note: the section opened here"),
            # A $ of the Greek, which polytag-filter reads as $$, counts as one.
            ("`$ a/$ /b`{.grc}", '-: "$ a/$ /b":1:3: warning: a word that starts with a vowel has'
             ' no breathing [no-breathing]\n-: "$ a/$ /b":1:3: warning: a word without an accent:'
             ' type its accent [no-accent]\n-: "$ a/$ /b":1:4: warning: mark keys at the end of a'
             ' section are dropped [dropped-marks]\n-: "$ a/$ /b":1:8: error: Invalid diacritic'
             " combination: b with acute"),
            ("`é >/ea ^/b`{.grc}", '-: "é >/ea ^/b":1:10: error: Cannot mix different accents:'
             " b with acute circumflex"),
        ]:
            with self.subTest(markdown=markdown):
                self.expect_stop(filtered(markdown.encode(), "html"), errors_in("-", 1),
                                 report + "\n")


class Check(Case):
    """The check on every piece of Greek: its notes on standard error, at their
    places in the Markdown source where the reader gives them."""

    NOTES = [
        "1:16: warning: Beta Code is copied as it is: ')' for a smooth breathing; type '>/' before"
        " the letter [beta-code]",
        "1:15: note: replace 'a)/' with '>/a'",
        "1:18: error: Invalid diacritic combination: n with acute",
        "1:35: warning: a word that starts with a vowel has no breathing [no-breathing]",
        "1:35: warning: a word without an accent: type its accent [no-accent]",
        "3:13: warning: Beta Code is copied as it is: ')' for a smooth breathing; type '>/' before"
        " the letter [beta-code]",
        "3:12: note: replace 'a)/' with '>/a'",
        "3:15: error: Invalid diacritic combination: n with acute",
        "7:3: error: Cannot mix different breathings: a with rough smooth",
        "6:1: note: the section opened here",
        "11:8: warning: a word that starts with a vowel has no breathing [no-breathing]",
        "11:8: warning: a word without an accent: type its accent [no-accent]",
    ]

    def test_notes_at_their_source_places_with_sourcepos(self):
        self.write("notes.html", b"an earlier version")
        for reader in ("commonmark_x+sourcepos", "gfm+sourcepos"):
            with self.subTest(reader=reader):
                done = filtered(SLIPS, "html", "-o", self.path("notes.html"), reader=reader)
                if reader.startswith("gfm"):  # no attributes: the fenced block alone is Greek
                    notes = self.NOTES[8:10]
                    self.expect_stop(done, errors_in(SLIPS, 1),
                                     "".join(f"{SLIPS}:{n}\n" for n in notes))
                else:
                    self.expect_stop(done, errors_in(SLIPS, 3),
                                     "".join(f"{SLIPS}:{n}\n" for n in self.NOTES))
                self.assertEqual(self.read("notes.html"), b"an earlier version")
                self.assertNotIn(b"traceback", done.stderr)

    def test_notes_in_the_text_without_sourcepos(self):
        done = filtered(SLIPS, "html")
        no_accent = "warning: a word without an accent: type its accent [no-accent]"
        beta_code = ("warning: Beta Code is copied as it is: ')' for a smooth breathing; type '>/'"
                     " before the letter [beta-code]")
        no_breathing = "warning: a word that starts with a vowel has no breathing [no-breathing]"
        self.expect_stop(done, errors_in(SLIPS, 3), "".join(f"{SLIPS}: {n}\n" for n in [
            f'"a)/ndra":1:2: {beta_code}',
            '"a)/ndra":1:1: note: replace \'a)/\' with \'>/a\'',
            '"a)/ndra":1:4: error: Invalid diacritic combination: n with acute',
            f'"andra":1:1: {no_breathing}',
            f'"andra":1:1: {no_accent}',
            f'"qe/a a)/ndra":1:7: {beta_code}',
            '"qe/a a)/ndra":1:6: note: replace \'a)/\' with \'>/a\'',
            '"qe/a a)/ndra":1:9: error: Invalid diacritic combination: n with acute',
            '"m^hnin\\n<>a":2:3: error: Cannot mix different breathings: a with rough smooth',
            '"m^hnin\\n<>a":1:1: note: the section opened here',
            f'"m^hnin andra":1:8: {no_breathing}',
            f'"m^hnin andra":1:8: {no_accent}',
        ]))

    def test_warnings_are_said_and_converted_unless_strict(self):
        warning = ('-: "andra":1:1: warning: a word that starts with a vowel has no breathing'
                   ' [no-breathing]\n-: "andra":1:1: warning: a word without an accent: type its'
                   ' accent [no-accent]\n')
        self.expect(filtered(b"`andra`{.grc}", "html"),
                    '<p><span lang="grc">ανδρα</span></p>\n'.encode(), warning.encode())
        strict = "polytag: 2 warnings (polytag-strict: true) in the Greek of -; nothing was written"
        for markdown, options in [(b"---\npolytag-strict: true\n---\n\n`andra`{.grc}", ()),
                                  (b"`andra`{.grc}", ("-M", "polytag-strict=true"))]:
            with self.subTest(options=options):
                self.expect_stop(filtered(markdown, "html", *options), strict, warning)
        self.expect(filtered(b"---\npolytag-strict: false\n---\n\n`andra`{.grc}", "html"),
                    '<p><span lang="grc">ανδρα</span></p>\n'.encode(), warning.encode())

    def test_the_notation_from_the_metadata(self):
        markdown = b"`c/wr_a`{.grc}"
        self.expect(filtered(b"---\npolytag-notation: extended\n---\n\n" + markdown, "html"),
                    '<p><span lang="grc">χ\u1f7dρᾱ</span></p>\n'.encode())
        self.expect(filtered(markdown, "html"), '<p><span lang="grc">χ\u1f7dρ_α</span></p>\n'.encode(),
                    b'-: "c/wr_a":1:6: warning: a word that starts with a vowel has no breathing'
                    b' [no-breathing]\n-: "c/wr_a":1:6: warning: a word without an accent: type'
                    b' its accent [no-accent]\n')
        self.expect_stop(filtered(b"---\npolytag-notation: beta\n---\n\n" + markdown, "html"),
                         'polytag: the metadata polytag-notation is "beta", which ' + PROGRAM +
                         " does not take (its words are above)",
                         "polytag-filter: '--notation' takes 'standard' or 'extended', not 'beta'\n"
                         "Try 'polytag-filter --help'.\n")

    def test_the_unicode_form_of_the_metadata(self):
        markdown = b"`>/aeide`{.grc}"
        for meta, greek in [(b"polytag-nfd: true", "\u03b1\u0313\u0301\u03b5\u03b9\u03b4\u03b5"),
                            (b"polytag-nfc: true", "\u1f04\u03b5\u03b9\u03b4\u03b5"),
                            (b"polytag-nfd: false", "\u1f04\u03b5\u03b9\u03b4\u03b5")]:
            with self.subTest(meta=meta):
                self.expect(filtered(b"---\n" + meta + b"\n---\n\n" + markdown, "html"),
                            '<p><span lang="grc">{}</span></p>\n'.format(greek).encode())
        self.expect_stop(filtered(b"---\npolytag-nfd: maybe\n---\n\n" + markdown, "html"),
                         'polytag: the metadata polytag-nfd is "maybe"; it takes true or false')
        self.expect_stop(filtered(b"---\npolytag-nfc: true\npolytag-nfd: true\n---\n\n" + markdown,
                                  "html"),
                         'polytag: the metadata polytag-nfd is "true", which ' + PROGRAM +
                         " does not take (its words are above)",
                         "polytag-filter: '--nfc' and '--nfd' are two different forms: give one\n"
                         "Try 'polytag-filter --help'.\n")


class Program(Case):
    def test_polytag_filter_found_on_path(self):
        done = filtered(b"`m^hnin`{.grc}", "html", program=None,
                        env={"PATH": os.path.dirname(PROGRAM)})
        self.expect(done, '<p><span lang="grc">μῆνιν</span></p>\n'.encode())

    def test_a_program_that_cannot_run(self):
        missing = self.path("polytag-filter")
        done = filtered(b"`m^hnin`{.grc}", "html", program=missing)
        # After the filter's words come the shell's, which name the system's reason.
        expected = ("polytag: cannot run " + missing + " (POLYTAG_FILTER names the"
                    " program to run): ").encode()
        self.assertEqual(done.stderr[:len(expected)], expected)
        self.assertIn(b"not found\n", done.stderr)
        self.assertEqual(done.stderr.count(b"\n"), 1)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.returncode, 1)

    def test_no_program_is_run_for_a_document_without_greek(self):
        done = filtered(b"Only $x^2$ here.", "html", program=self.path("polytag-filter"))
        self.expect(done, b'<p>Only <span class="math inline"><em>x</em><sup>2</sup></span>'
                    b' here.</p>\n')


if __name__ == "__main__":
    if not PANDOC:
        print("pandoc_filter: skipped, pandoc is missing (Debian: pandoc)")
        sys.exit(SKIPPED)
    unittest.main()
