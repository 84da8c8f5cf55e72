#!/usr/bin/env python3
"""Runs the built polytag-filter (and polytag, to compare with) on real files
and standard input, and compares standard output, standard error and the
exit status byte for byte.

Usage: filter_end_to_end.py POLYTAG-FILTER POLYTAG DATA-DIRECTORY MANUAL [unittest arguments]
(MANUAL: docs/polytag-filter.1, whose make rules are run)
POLYTAG_RUNNER and POLYTAG_WINDOWS as for end_to_end.py.
"""
import bisect
import html
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import unicodedata
import unittest

from harness import DocumentCase, windows_starts

FILTER = os.path.abspath(sys.argv.pop(1))
POLYTAG = os.path.abspath(sys.argv.pop(1))
DATA = os.path.abspath(sys.argv.pop(1))
MANUAL = os.path.abspath(sys.argv.pop(1))
RUNNER = shlex.split(os.environ.get("POLYTAG_RUNNER", ""))
WINDOWS = os.environ.get("POLYTAG_WINDOWS") == "1"
CORPUS = ["iliad-1", "antigone", "apology", "thucydides-1"]


def text_mode(text):
    """What polytag writes for `text` in its text mode on this platform.
    polytag-filter reads and writes bytes: its output is Linux's everywhere."""
    return text.replace(b"\n", b"\r\n") if WINDOWS else text


def sections_nfd(text):
    return unicodedata.normalize("NFD", html.unescape(text.decode("utf-8")))


class FilterCase(DocumentCase):
    def filter(self, *args, stdin=b""):
        done = subprocess.run(RUNNER + [FILTER, *args], cwd=self.dir, input=stdin,
                              capture_output=True, timeout=300)
        return done.returncode, done.stdout, done.stderr

    # The accent rules, which the fixtures written for the other warnings
    # leave out unless a test asks for them.
    ACCENT_RULES = ("-Wno-grave-inside-word,acute-before-word,grave-before-pause,two-accents,"
                    "accent-position,no-accent,unmarked-words,rough-on-rho,upsilon-breathing,"
                    "grave-before-enclitic")

    def expect(self, args, status, out=b"", err=b"", stdin=b"", accents=False):
        if "--check" in args and not accents:
            args = list(args) + [self.ACCENT_RULES]
        code, got_out, got_err = self.filter(*args, stdin=stdin)
        self.assertEqual(got_err, err)
        self.assertEqual(got_out, out)
        self.assertEqual(code, status)

    def polytag(self, *names):
        """polytag's outputs for `names`, converted in one run, and its report:
        as Linux writes them (the documents here have no CR-LF of their own)."""
        done = subprocess.run(RUNNER + [POLYTAG, *names], cwd=self.dir,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        outputs = b""
        for name in names:
            path = self.path(name.rsplit(".", 1)[0] + ".html")
            if os.path.exists(path):
                outputs += self.read(name.rsplit(".", 1)[0] + ".html")
        prompt = text_mode(b"\nPress <ENTER> to terminate...")
        linux = (lambda text: text.replace(b"\r\n", b"\n")) if WINDOWS else (lambda text: text)
        return linux(outputs), linux(done.stderr[:-len(prompt)]), done.returncode

    def corpus(self, name):
        with open(os.path.join(DATA, name + ".pt.txt"), "rb") as f:
            return f.read()


class SameAsPolytag(FilterCase):
    def test_corpus_in_one_run(self):
        names = [name + ".pt.txt" for name in CORPUS]
        for name in CORPUS:
            self.write(name + ".pt.txt", self.corpus(name))
        expected, report, status = self.polytag(*names)
        self.assertEqual((report, status), (b"", 0))
        self.expect(names, 0, out=expected)

    def test_documents_with_errors(self):
        # polytag's report "doc.txt:L:C MESSAGE" is "doc.txt:L:C-1: error: MESSAGE" here, on
        # the character it names (a line end at the end of its line), the described character
        # shown as itself or as \xNN, without the trailing space.
        cases = [
            (b"ok $a$\n$<>/a$ lost", b"doc.txt:2:4: error: Cannot mix different breathings: "
             b"/ with rough smooth\n"),
            (b"$/\\x$", b"doc.txt:1:4: error: Cannot mix different accents: x with acute grave\n"),
            (b"$</=|a$", b"doc.txt:1:6: error: More than three diacritics together: a with rough "
             b"acute diaeresis iota subscript\n"),
            (b"kept $ab$ $/b$", b"doc.txt:1:13: error: Invalid diacritic combination: b with "
             b"acute\n"),
            (b"$<>\nb$", b"doc.txt:1:4: error: Cannot mix different breathings: \\x0a with "
             b"rough smooth\n"),
            (b"$<>\xe9$", b"doc.txt:1:4: error: Cannot mix different breathings: \\xe9 with "
             b"rough smooth\n"),
        ]
        for text, line in cases:
            with self.subTest(text=text):
                self.write("doc.txt", text)
                expected, _, status = self.polytag("doc.txt")
                self.assertEqual(status, 1)
                self.expect(["doc.txt"], 1, out=expected, err=line)
                # The check's first error is the one that stops the conversion.
                code, _, notes = self.filter("--check", "doc.txt")
                errors = [note for note in notes.splitlines(True) if b": error: " in note]
                self.assertEqual((code, errors[0]), (1, line))

    def test_standard_input_and_later_files(self):
        # A mistake ends the run: later files are not read, and - is standard input.
        self.write("a.txt", b"$\"a$\n")
        self.write("bad.txt", b"$\"b <>a$\n")
        self.expect(["a.txt", "-", "bad.txt", "missing.txt"], 1,
                    out=b"&ldquo;&alpha;\n&rdquo;&gamma;\n&ldquo;&beta; ",
                    err=b"bad.txt:1:7: error: Cannot mix different breathings: a with rough "
                    b"smooth\n", stdin=b"$\"g$\n")


class Forms(FilterCase):
    def test_utf8_and_html_say_the_same(self):
        for name in CORPUS:
            with self.subTest(name=name):
                self.write("page.txt", self.corpus(name))
                code, references, _ = self.filter("page.txt")
                code_utf8, utf8, _ = self.filter("--to", "utf8", "page.txt")
                self.assertEqual((code, code_utf8), (0, 0))
                self.assertNotIn(b"&#x", utf8)
                self.assertEqual(sections_nfd(references), sections_nfd(utf8))

    def test_nfc(self):
        for name in CORPUS:
            with self.subTest(name=name):
                self.write("page.txt", self.corpus(name))
                _, utf8, _ = self.filter("--to=utf8", "page.txt")
                _, utf8_nfc, _ = self.filter("--to=utf8", "--nfc", "page.txt")
                _, references_nfc, _ = self.filter("--nfc", "page.txt")
                text = utf8_nfc.decode("utf-8")
                self.assertTrue(unicodedata.is_normalized("NFC", text))
                self.assertEqual(sections_nfd(utf8_nfc), sections_nfd(utf8))
                self.assertEqual(html.unescape(references_nfc.decode("utf-8")), html.unescape(text))

    def test_nfc_small_cases(self):
        self.expect(["--nfc"], 0, out=b"&#x3ac;&#x1f04; &#x3008;&#x3009; /a", stdin=b"$/a>/a {{}}$ /a")
        self.expect(["--to=utf8", "--nfc"], 0, out="ά ἄ 〈".encode(), stdin=b"$/a >/a {{$")


class Check(FilterCase):
    WARNINGS = [
        (b"$lu/w|$", b"1:6: warning: mark keys at the end of a section are dropped "
         b"[dropped-marks]"),
        (b"$>1a$ $>w| >a$ $>/a$", b"1:2: warning: mark keys are carried over a character that is "
         b"not a letter to a later one [carried-marks]\n-:1:10: warning: mark keys are carried "
         b"over a character that is not a letter to a later one [carried-marks]"),
        (b"costs $20 >and", b"1:7: warning: a section starts with a digit; a '$' in a price is "
         b"typed '$$' [digit-section]\n-:1:7: note: replace '$' with '$$'\n-:1:7: warning: the section that this '$' opens is still "
         b"open at the end of the document [unclosed-section]"),
        (b"$<i>a>ut/os</i>$", b"1:2: warning: an HTML tag inside a section is read as notation "
         b"[tag-in-section]\n-:1:12: warning: an HTML tag inside a section is read as notation "
         b"[tag-in-section]\n-:1:15: warning: mark keys at the end of a section are dropped "
         b"[dropped-marks]"),
        (b"$<I/>a <u>e$", b"1:2: warning: an HTML tag inside a section is read as "
         b"notation [tag-in-section]\n-:1:8: warning: an HTML tag inside a section is read as "
         b"notation [tag-in-section]"),
        (b"$l/ogos&nbsp;$ $&#8052;$ $&#x1F04;$", b"1:8: warning: an HTML character reference "
         b"inside a section is read as notation [entity-in-section]\n-:1:17: warning: an HTML "
         b"character reference inside a section is read as notation [entity-in-section]\n-:1:27: "
         b"warning: an HTML character reference inside a section is read as notation "
         b"[entity-in-section]"),
        (b"$>a", b"1:1: warning: the section that this '$' opens is still open at the end of "
         b"the document [unclosed-section]"),
        (b"$\">a\"$ $\"b$", b"1:9: warning: an odd number of quotation marks; the next "
         b"document's first one closes [unbalanced-quotes]"),
    ]

    def test_one_fixture_per_warning(self):
        for text, lines in self.WARNINGS:
            with self.subTest(text=text):
                self.expect(["--check"], 0, err=b"-:" + lines + b"\n", stdin=text)

    BETA_CODE = b"Beta Code is copied as it is: "
    DIPHTHONG = b"warning: the marks of a diphthong go on its second vowel: "
    INSIDE = (b"warning: a breathing inside a word; a word's breathing goes on its first vowel or "
              b"diphthong [breathing-inside-word]")
    NO_BREATHING = b"warning: a word that starts with a vowel has no breathing [no-breathing]"
    SIGMA = (b"warning: 's' before a bracket is a medial sigma; a final sigma is typed 'j' "
             b"[sigma-before-bracket]")
    TO_J = b"note: replace 's' with 'j'"
    # Slips that convert to valid Greek, each beside spellings that are not slips,
    # as (text, status, lines after "-:").
    SLIPS = [
        (b"$a)/eide$ $e)n$ $*(a$ $pai+da$ $(>a) >a (b) >a), b$", 0, [
            b"1:3: warning: " + BETA_CODE + b"')' for a smooth breathing; type '>/' before the "
            b"letter [beta-code]",
            b"1:2: note: replace 'a)/' with '>/a'",
            b"1:13: warning: " + BETA_CODE + b"')' for a smooth breathing; type '>' before the "
            b"letter [beta-code]",
            b"1:12: note: replace 'e)' with '>e'",
            b"1:18: warning: " + BETA_CODE + b"'*' for a capital; type the capital, 'A', after its "
            b"marks [beta-code]",
            b"1:18: note: replace '*(a' with '<A'",
            b"1:27: warning: " + BETA_CODE + b"'+' for a diaeresis; type '=' before the letter "
            b"[beta-code]",
            b"1:26: note: replace 'i+' with '=i'"]),
        (b"$>ou$ $>/eipe$ $to\\u$ $>Ai$ $>a=i$ $i>ou$", 0, [
            b"1:3: " + DIPHTHONG + b"'o>u' [diphthong-marks]",
            b"1:2: note: replace '>ou' with 'o>u'",
            b"1:10: " + DIPHTHONG + b"'e>/i' [diphthong-marks]",
            b"1:8: note: replace '>/ei' with 'e>/i'",
            b"1:37: " + NO_BREATHING, b"1:39: " + INSIDE]),
        (b"$a>/hr$ $>em>oi$ $ka>ut\\os to>/urgon$ $>eg>^|wmai$ $>eteic/isant>o$ $>/a>r<rhn$", 0,
         [b"1:2: " + NO_BREATHING, b"1:5: " + INSIDE, b"1:14: " + INSIDE]),
        (b"$anqrwpos$ $o$ $<o$ $\\h$ $^|w$ $O$ $ka\\i$ $o<i$", 0, [
            b"1:2: " + NO_BREATHING, b"1:13: " + NO_BREATHING, b"1:23: " + NO_BREATHING,
            b"1:29: " + NO_BREATHING]),
        (b"$l/ogo[s]$ $l/ogos]]$ $l/ogo[j]$ $l/og[o]s$ $l/ogos}}, >/allos$ $l/ogos]", 0, [
            b"1:8: " + SIGMA, b"1:8: " + TO_J, b"1:18: " + SIGMA, b"1:18: " + TO_J,
            b"1:51: " + SIGMA, b"1:51: " + TO_J,
            b"1:65: warning: the section that this '$' opens is still open at the end of the "
            b"document [unclosed-section]",
            b"1:71: " + SIGMA, b"1:71: " + TO_J]),
        (b"<script>$(function(){ $(\".x\").hide(); });</script>\n<STYLE>p{}</STYLE> $>a$\n"
         b"<scripts>$>a$ <style\n>$>a$", 0, [
            b"1:9: warning: a section opens inside a script or style; a '$' there is typed '$$' "
            b"[section-in-script]",
            b"1:9: note: replace '$' with '$$'",
            b"4:2: warning: a section opens inside a script or style; a '$' there is typed '$$' "
            b"[section-in-script]",
            b"4:2: note: replace '$' with '$$'"]),
        # Only the first section to cross a line end, and only after five that did not.
        (b"$>a$ $>a$ $>a\nb$ $>a$ $>a$ $>a$ $>a$ $>a$ $>a\nb$", 0, []),
        (b"$>a$ $>a$ $>a$ $>a$ $>a$ $>a\n>a$ $>a\n$", 0, [
            b"1:26: warning: the section that this '$' opens crosses a line end: is a closing "
            b"'$' missing? [section-crosses-line]"]),
        (b"$>a\n<>b$ $>a <>b\n$", 1, [
            b"2:3: error: Cannot mix different breathings: b with rough smooth",
            b"1:1: note: the section opened here",
            b"2:12: error: Cannot mix different breathings: b with rough smooth"]),
        (b"$mh^nin$ $>^e$ $>a\n>ei/p/$", 1, [
            b"1:5: error: Invalid diacritic combination: n with circumflex",
            b"1:3: note: marks go before their letter: '^h'",
            b"1:13: error: Invalid diacritic combination: e with smooth circumflex",
            b"2:5: error: Invalid diacritic combination: p with acute",
            b"2:3: note: marks go before their letter: '/i'",
            b"1:16: note: the section opened here",
            b"2:6: warning: mark keys at the end of a section are dropped [dropped-marks]",
            b"1:16: note: the section opened here"]),
    ]

    def test_slips_that_convert_to_valid_greek(self):
        for text, status, lines in self.SLIPS:
            with self.subTest(text=text):
                self.expect(["--check"], status, stdin=text,
                            err=b"".join(b"-:" + line + b"\n" for line in lines))

    def test_a_missing_closing_dollar_is_named_first(self):
        # The page's first section should have closed at 1:18; what follows is read
        # the wrong way round, and every line says where the section opened.
        self.write("page.html", b"<p>She is $Mo^usa, named.</p>\n<p>$m^hnin$ first.</p>\n"
                   b"<p>Verb $>/aeide$.</p>\n")
        opened_1 = b"page.html:1:11: note: the section opened here\n"
        opened_2 = b"page.html:2:11: note: the section opened here\n"
        tag = b"warning: an HTML tag inside a section is read as notation [tag-in-section]\n"
        carried = (b"warning: mark keys are carried over a character that is not a letter to a "
                   b"later one [carried-marks]\n")
        self.expect(["--check", "page.html"], 1, err=(
            b"page.html:1:11: warning: the section that this '$' opens crosses a line end: is a "
            b"closing '$' missing? [section-crosses-line]\n"
            b"page.html:1:26: " + tag +
            b"page.html:1:28: error: Invalid diacritic combination: p with rough acute\n"
            b"page.html:1:29: " + carried +
            b"page.html:2:1: " + tag + opened_1 +
            b"page.html:2:2: error: Cannot mix different breathings: p with rough smooth\n" +
            opened_1 +
            b"page.html:2:3: warning: mark keys at the end of a section are dropped "
            b"[dropped-marks]\n" + opened_1 +
            b"page.html:2:19: " + tag +
            b"page.html:2:21: error: Invalid diacritic combination: p with rough acute\n"
            b"page.html:2:22: " + carried +
            b"page.html:3:1: " + tag + opened_2 +
            b"page.html:3:2: error: Cannot mix different breathings: p with rough smooth\n" +
            opened_2 +
            b"page.html:3:4: error: Invalid diacritic combination: V with smooth\n" + opened_2 +
            b"page.html:3:19: " + tag +
            b"page.html:3:21: error: Invalid diacritic combination: p with rough acute\n"
            b"page.html:3:17: warning: the section that this '$' opens is still open at the end "
            b"of the document [unclosed-section]\n"
            b"page.html:3:22: warning: mark keys at the end of a section are dropped "
            b"[dropped-marks]\n"))
        # In the Iliad, with the closing $ of line 104 gone, the first line names line 104.
        lines = self.corpus("iliad-1").split(b"\n")
        self.assertTrue(lines[103].endswith(b"$"))
        lines[103] = lines[103][:-1]
        self.write("iliad.txt", b"\n".join(lines))
        code, out, err = self.filter("--check", self.ACCENT_RULES, "iliad.txt")
        self.assertEqual((code, out), (1, b""))
        self.assertEqual(err.split(b"\n")[:3], [
            b"iliad.txt:104:1: warning: the section that this '$' opens crosses a line end: is a "
            b"closing '$' missing? [section-crosses-line]",
            b"iliad.txt:624:1: warning: mark keys are carried over a character that is not a "
            b"letter to a later one [carried-marks]",
            b"iliad.txt:623:57: note: the section opened here"])

    # The accent rules, each with a slip and the spellings beside it that are right.
    ACCENTS = [
        (b"$l\\ogos$", b"1:3: warning: a grave stands only on a word's last syllable, never on an "
         b"elided word: type '/' for '\\' [grave-inside-word]"),
        (b"$kal/os >an/hr$\n$kal/os tis$\n$t/is >/hlqe$", b"1:5: warning: an acute on the last "
         b"syllable turns grave before the next word: type '\\' [acute-before-word]\n"
         b"-:1:5: note: replace '/' with '\\'"),
        (b"$kal\\os, >an/hr$\n$kal\\os$\n$kal\\os$, $t/is$\n$kal\\os.$", b"1:5: warning: a grave "
         b"before a pause: the accent stays acute there: type '/' [grave-before-pause]\n-:1:5: "
         b"note: replace '\\' with '/'\n-:3:5: warning: a grave before a pause: the accent stays "
         b"acute there: type '/' [grave-before-pause]\n-:3:5: note: replace '\\' with '/'\n"
         b"-:4:5: warning: a grave before a pause: the accent stays acute there: type '/' "
         b"[grave-before-pause]\n-:4:5: note: replace '\\' with '/'"),
        (b"$>/anqr/wpos$\n$>/anqrwp/os tis$\n$toi/osde$", b"1:8: warning: two accents on one "
         b"word: type one, unless an enclitic follows [two-accents]"),
        (b"$>/anqrwpou$\n$>/anqrwpos$\n$p/olews$", b"1:2: warning: after a long last syllable "
         b"an acute stands on one of the last two syllables [accent-position]"),
        ("$logos$ $>en$ $tʼ$ $mou$ $>allʼ$ $a$.".encode(), b"1:2: warning: a word without an "
         b"accent: type its accent [no-accent]"),
        ("$r/hma <r/hma$ $rʼ$".encode(), b"1:2: warning: a word's first rho takes the rough "
         b"breathing: type '<r' [rough-on-rho]\n-:1:2: note: replace 'r' with '<r'"),
        (b"$>/udwr </udwr >/ummes$", b"1:2: warning: a word's first upsilon takes the rough "
         b"breathing: type '<' for '>' [upsilon-breathing]\n-:1:2: note: replace '>' with '<'"),
        (b"$kal\\os tis$\n$kal\\os o<i$", b"1:5: warning: a grave before an enclitic turns "
         b"acute: type '/' for '\\' [grave-before-enclitic]\n-:1:5: note: replace '\\' with '/'"),
        (b"$*>/a$\n$>/A$", b"1:2: warning: Beta Code is copied as it is: '*' for a capital; type "
         b"the capital, 'A', after its marks [beta-code]\n-:1:2: note: replace '*>/a' with '>/A'"),
        # Words that Beta Code explains get no accent or breathing warning of their own.
        (b"$a)ndra$ $*m^hnin$ $h(=|n$", b"1:3: warning: Beta Code is copied as it is: ')' for a "
         b"smooth breathing; type '>' before the letter [beta-code]\n-:1:2: note: replace 'a)' "
         b"with '>a'\n-:1:11: warning: Beta Code is copied as it is: '*' for a capital; type the "
         b"capital, 'M' [beta-code]\n-:1:11: note: replace '*m' with 'M'\n-:1:22: warning: Beta "
         b"Code is copied as it is: '(' for a rough breathing; type '<^|' before the letter "
         b"[beta-code]\n-:1:21: note: replace 'h(=|' with '<^|h'\n-:1:25: error: Invalid "
         b"diacritic combination: n with diaeresis iota subscript"),
    ]

    def test_the_accent_rules(self):
        for text, lines in self.ACCENTS:
            with self.subTest(text=text):
                code, _, err = self.filter("--check", stdin=text)
                self.assertEqual(err, b"-:" + lines + b"\n")

    def test_a_missing_dollar_before_words_without_marks(self):
        # The English is named at its first word, in place of its words' own warnings.
        page = b"<p>$m^hnin >/aeide, goddess, the wrath of $>Acil^hos$ son of Peleus</p>\n"
        code, _, err = self.filter("--check", stdin=page)
        self.assertEqual(err.split(b"\n")[:2], [
            b"-:1:21: warning: 4 words without a mark: is a '$' missing before 'goddess'? "
            b"[unmarked-words]",
            b"-:1:4: note: the section opened here"])
        self.assertNotIn(b"-:1:31:", err)
        self.assertNotIn(b"-:1:37:", err)

    # Documents with their every fix applied, which mend what the fixes were for.
    FIXED = [
        (b"$*m^hnin >/aeide$ $*M^hnin$\n", b"$M^hnin >/aeide$ $M^hnin$\n"),
        (b"$a)/ndra moi >/ennepe$\n$a(/rmati$ $ai)/ei$ $w)=|$ $pai+/s$\n",
         b"$>/andra moi >/ennepe$\n$</armati$ $a>/iei$ $>^|w$ $pa=/is$\n"),
        (b"<script>x = $('p');</script> $>/a$\n", b"<script>x = $$('p');</script> $>/a$\n"),
        (b"<style>a::after { content: '$'; }</style>\n",
         b"<style>a::after { content: '$$'; }</style>\n"),
    ]

    def test_every_fix_applied_gives_a_document_that_checks_clean(self):
        fix = re.compile(rb"^-:(\d+):(\d+): note: replace '(.*)' with '(.*)'$", re.M)
        for text, fixed in self.FIXED:
            with self.subTest(text=text):
                _, _, err = self.filter("--check", stdin=text)
                lines = text.split(b"\n")
                found = [(int(l), int(c), old, new) for l, c, old, new in fix.findall(err)]
                for line, column, old, new in sorted(found, reverse=True):
                    s = lines[line - 1]
                    self.assertEqual(s[column - 1:column - 1 + len(old)], old)
                    lines[line - 1] = s[:column - 1] + new + s[column - 1 + len(old):]
                self.assertEqual(b"\n".join(lines), fixed)
                code, _, err = self.filter("--check", stdin=fixed)
                self.assertEqual((code, err), (0, b""))

    def test_warnings_silenced_by_name(self):
        text = b"$logos$ $>ou$ $kal/os >an/hr$\n"
        code, _, all_of_them = self.filter("--check", stdin=text)
        self.assertEqual(all_of_them.count(b"warning:"), 4)
        self.expect(["--check", "-Wno-no-accent,acute-before-word", "-Wno-diphthong-marks"], 0,
                    stdin=text, accents=True)
        code, _, err = self.filter("--check", "-Wno-no-accent", stdin=text)
        self.assertNotIn(b"[no-accent]", err)
        self.assertIn(b"[diphthong-marks]", err)
        code, out, err = self.filter("--check", "-Wno-no-acent", stdin=text)
        self.assertEqual((code, out), (2, b""))
        lines = err.split(b"\n")
        self.assertEqual(lines[0], b"polytag-filter: unknown warning 'no-acent'")
        self.assertIn(b"  no-accent", lines)
        self.assertIn(b"  dropped-marks", lines)
        self.assertEqual(self.filter("-Wno-no-accent", stdin=text)[0], 2)

    def test_strict_counts_warnings(self):
        self.write("slip.txt", b"$>ou$\n")
        self.write("clean.txt", b"$o>u$\n")
        self.write("greek.txt", "\u03f2\n".encode())
        warning = (b"slip.txt:1:3: warning: the marks of a diphthong go on its second vowel: "
                   b"'o>u' [diphthong-marks]\nslip.txt:1:2: note: replace '>ou' with 'o>u'\n")
        self.expect(["--check", "slip.txt"], 0, err=warning)
        self.expect(["--check", "--strict", "slip.txt", "clean.txt"], 1, err=warning)
        self.expect(["--strict", "--check", "clean.txt"], 0)
        no_notation = (b"greek.txt:1:1: warning: no notation for U+03F2 GREEK LUNATE SIGMA SYMBOL "
                       b"[no-notation]\n")
        code, out, err = self.filter("--reverse", "--strict", "greek.txt")
        self.assertEqual((code, err), (1, no_notation))
        self.assertEqual(self.filter("--reverse", "--strict", "clean.txt")[0], 0)

    def test_a_tag_with_an_attribute(self):
        # Letters are compared without case; the tag's keys give their own notes.
        self.expect(["--check"], 1, stdin=b'$<I class="x">a$', err=(
            b"-:1:2: warning: an HTML tag inside a section is read as notation [tag-in-section]\n"
            b"-:1:10: warning: mark keys are carried over a character that is not a letter to a "
            b"later one [carried-marks]\n"
            b"-:1:12: error: Invalid diacritic combination: x with diaeresis\n"))

    def test_what_is_not_a_slip(self):
        # Breathings that look like tags, the sigma idiom before an elision mark,
        # a doubled $ before a price.
        self.expect(["--check"], 0, stdin=b"$<i >^htor$ $</oss>$' costs $$20 $>/a$ $&$")

    def test_every_error_on_every_line(self):
        self.write("a.txt", b"$<>a b$\n$/\\x$ and $/b$\n\n  $</=|a$ $>/ab$\n")
        self.expect(["--check", "a.txt"], 1, err=(
            b"a.txt:1:4: error: Cannot mix different breathings: a with rough smooth\n"
            b"a.txt:2:4: error: Cannot mix different accents: x with acute grave\n"
            b"a.txt:2:13: error: Invalid diacritic combination: b with acute\n"
            b"a.txt:4:8: error: More than three diacritics together: a with rough acute "
            b"diaeresis iota subscript\n"))

    def test_unreadable_file_is_skipped(self):
        self.write("b.txt", b"$/b$")
        code, out, err = self.filter("--check", "missing.txt", "b.txt")
        self.assertEqual((code, out), (2, b""))
        self.assertRegex(err, b"^polytag-filter: cannot open 'missing.txt': .+\n"
                              b"b.txt:1:3: error: Invalid diacritic combination: b with "
                              b"acute\n$")

    # The slips of the sources, as CORPUS.md lists them, and nothing else.
    CORPUS_SLIPS = (
        b"iliad-1.pt.txt:101:26: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"iliad-1.pt.txt:101:26: note: replace '/' with '\\'\n"
        b"iliad-1.pt.txt:105:11: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"iliad-1.pt.txt:105:12: note: replace '/' with '\\'\n"
        b"antigone.pt.txt:165:18: warning: a grave before an enclitic turns acute: type '/' for '\\' [grave-before-enclitic]\n"
        b"antigone.pt.txt:165:18: note: replace '&' with 'ka/i'\n"
        b"antigone.pt.txt:490:23: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"antigone.pt.txt:490:23: note: replace '/' with '\\'\n"
        b"antigone.pt.txt:716:9: warning: a grave before a pause: the accent stays acute there: type '/' [grave-before-pause]\n"
        b"antigone.pt.txt:716:9: note: replace '\\' with '/'\n"
        b'apology.pt.txt:76:1333: warning: a word that starts with a vowel has no breathing [no-breathing]\n'
        b'apology.pt.txt:92:472: warning: a word that starts with a vowel has no breathing [no-breathing]\n'
        b"thucydides-1.pt.txt:505:331: warning: a breathing inside a word; a word's breathing goes on its first vowel or diphthong [breathing-inside-word]\n"
        b'thucydides-1.pt.txt:495:435: note: the section opened here\n'
        b"thucydides-1.pt.txt:549:189: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"thucydides-1.pt.txt:549:190: note: replace '/' with '\\'\n"
        b'thucydides-1.pt.txt:546:99: note: the section opened here\n'
        b"thucydides-1.pt.txt:549:191: warning: a breathing inside a word; a word's breathing goes on its first vowel or diphthong [breathing-inside-word]\n"
        b'thucydides-1.pt.txt:546:99: note: the section opened here\n'
        b"iliad.pt.txt:101:25: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"iliad.pt.txt:101:25: note: replace '/' with '\\'\n"
        b'iliad.pt.txt:83:14: note: the section opened here\n'
        b"iliad.pt.txt:105:10: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"iliad.pt.txt:105:11: note: replace '/' with '\\'\n"
        b'iliad.pt.txt:83:14: note: the section opened here\n'
        b'iliad.pt.txt:1389:28: warning: two accents on one word: type one, unless an enclitic follows [two-accents]\n'
        b'iliad.pt.txt:1075:16: note: the section opened here\n'
        b"iliad.pt.txt:1774:33: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"iliad.pt.txt:1774:33: note: replace '/' with '\\'\n"
        b'iliad.pt.txt:1742:37: note: the section opened here\n'
        b"iliad.pt.txt:5622:42: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"iliad.pt.txt:5622:42: note: replace '/' with '\\'\n"
        b'iliad.pt.txt:5586:19: note: the section opened here\n'
        b"iliad.pt.txt:6017:3: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"iliad.pt.txt:6017:3: note: replace '/' with '\\'\n"
        b'iliad.pt.txt:6012:25: note: the section opened here\n'
        b"iliad.pt.txt:8121:35: warning: a grave before a pause: the accent stays acute there: type '/' [grave-before-pause]\n"
        b"iliad.pt.txt:8121:35: note: replace '\\' with '/'\n"
        b'iliad.pt.txt:8116:11: note: the section opened here\n'
        b"iliad.pt.txt:9753:33: warning: a grave stands only on a word's last syllable, never on an elided word: type '/' for '\\' [grave-inside-word]\n"
        b'iliad.pt.txt:9748:1: note: the section opened here\n'
        b"iliad.pt.txt:13813:32: warning: an acute on the last syllable turns grave before the next word: type '\\' [acute-before-word]\n"
        b"iliad.pt.txt:13813:33: note: replace '/' with '\\'\n"
        b'iliad.pt.txt:13785:15: note: the section opened here\n'
        b"iliad.pt.txt:13847:63: warning: a grave before a pause: the accent stays acute there: type '/' [grave-before-pause]\n"
        b"iliad.pt.txt:13847:63: note: replace '\\' with '/'\n"
        b'iliad.pt.txt:13839:16: note: the section opened here\n')

    def test_corpus_has_no_slips_but_its_own(self):
        for name in CORPUS + ["iliad"]:
            self.write(name + ".pt.txt", self.corpus(name))
        self.expect(["--check"] + [name + ".pt.txt" for name in CORPUS + ["iliad"]], 0,
                    err=self.CORPUS_SLIPS, accents=True)


class InCharacters:
    """Columns of the UTF-8 `text` in characters, for places whose columns
    count bytes: each byte of no character counts one (as surrogateescape
    decodes it), and past a line's end a character a byte."""

    def __init__(self, text):
        self.lines = text.split(b"\n")
        self.starts = {}

    def __call__(self, line, byte_column):
        if line not in self.starts:
            starts, at = [], 0
            for char in self.lines[line - 1].decode("utf-8", "surrogateescape"):
                starts.append(at)
                at += len(char.encode("utf-8", "surrogateescape"))
            self.starts[line] = (starts, at)
        starts, size = self.starts[line]
        if byte_column - 1 >= size:
            return len(starts) + (byte_column - 1 - size) + 1
        return bisect.bisect_right(starts, byte_column - 1)


class ColumnUnits(FilterCase):
    """--column-unit=char: every report line's column in characters, the line's
    [column - 1] the character it names; bytes by default, as Vim reads them."""

    PLACE = re.compile(rb"^(?P<path>[^:]+):(?P<line>\d+):(?P<column>\d+): (?P<rest>.*)$", re.M)

    def columns(self, err):
        return [(int(m["line"]), int(m["column"]), m["rest"]) for m in self.PLACE.finditer(err)]

    def same_notes_in_characters(self, text, *options):
        """The lines of --column-unit=char are those in bytes, each column
        counted again in characters of its line."""
        self.write("page.txt", text)
        by_bytes = self.filter(*options, "page.txt")
        for unit in (["--column-unit=byte"], []):
            self.assertEqual(self.filter(*options, *unit, "page.txt"), by_bytes)
        code, out, err = self.filter(*options, "--column-unit=char", "page.txt")
        self.assertEqual((code, out), by_bytes[:2])
        in_characters = InCharacters(text)
        expected = [(line, in_characters(line, column), rest)
                    for line, column, rest in self.columns(by_bytes[2])]
        self.assertEqual(self.columns(err), expected)
        self.assertEqual(len(err.splitlines()), len(expected))
        # From standard input too, which is read once.
        code, _, from_stdin = self.filter(*options, "--column-unit=char", stdin=text)
        self.assertEqual(from_stdin, err.replace(b"page.txt:", b"-:"))
        return expected

    def test_a_page_with_quotes_dashes_and_accents_before_its_slips(self):
        text = "“Wine” — é 𝔊: $a>/ndra$ and $<>a$\n«ἄνδρα» $andra qe\\/a$ $a)/ndra$\n".encode()
        notes = self.same_notes_in_characters(text, "--check")
        self.assertGreater(len(notes), 4)
        lines = text.decode().split("\n")
        first = notes[0]
        self.assertEqual(lines[first[0] - 1][first[1] - 1], "n")
        self.assertNotEqual(first[1], self.columns(self.filter("--check", "page.txt")[2])[0][1])

    def test_the_report_of_a_conversion(self):
        text = "é — $m^hnin$ “$>^/a$”\n".encode()
        self.write("page.txt", text)
        code, out, err = self.filter("page.txt")
        self.assertEqual(err, b"page.txt:1:24: error: Cannot mix different accents: a with smooth"
                         b" acute circumflex\n")
        self.expect(["--column-unit=char", "page.txt"], code, out, err.replace(b":24:", b":19:"))

    def test_long_lines_many_notes_and_sections_that_cross_lines(self):
        # A line of three blocks of the copy with a slip in every word, and a
        # section that stays open over lines, whose notes name where it opened.
        word = "ά “$andra$” $a)/ndra$ ".encode()
        text = word * 8000 + b"\n" + "é $m^hnin\n".encode() * 3 + "ü andra\n".encode() * 3
        notes = self.same_notes_in_characters(text, "--check")
        self.assertGreater(len(text.split(b"\n")[0]), 3 * 64 * 1024)
        self.assertGreater(len(notes), 20000)
        self.assertIn((4, 3, b"note: the section opened here"), notes)

    def test_the_way_back_and_bytes_of_no_character(self):
        self.same_notes_in_characters("é ϲ\n".encode() + b"\xff\xce \xcf\xb2\n", "--reverse")

    @unittest.skipIf(WINDOWS or RUNNER, "ulimit is the shell's of Linux")
    def test_a_copy_that_cannot_be_written(self):
        # The copy of a page larger than the files this shell may write:
        # the check stops with the reason, and no column is given in bytes.
        self.write("page.txt", "é $a)/ndra$\n".encode() * 2000)
        done = subprocess.run(["bash", "-c", 'trap "" XFSZ; ulimit -f 1; exec "$0" --check'
                               ' --column-unit=char page.txt', FILTER], cwd=self.dir,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        lines = done.stderr.decode().splitlines()
        self.assertEqual(done.returncode, 2)
        self.assertEqual(lines[-1], "polytag-filter: cannot keep a copy of 'page.txt': File too large")
        self.assertTrue(all(re.match(r"page\.txt:\d+:(5|7): ", line) for line in lines[:-1]), lines)

    def test_a_unit_it_does_not_know(self):
        for args, error in [(["--column-unit=utf16"], b"'--column-unit' takes 'byte' or 'char', not 'utf16'"),
                            (["--column-unit"], b"'--column-unit' needs 'byte' or 'char'")]:
            self.expect(args, 2, err=b"polytag-filter: " + error +
                        b"\nTry 'polytag-filter --help'.\n")


class Documentation(FilterCase):
    def test_the_readme_s_check_example(self):
        # The page the README describes, and the lines it shows.
        with open(os.path.join(os.path.dirname(MANUAL), "..", "README.md"), "rb") as f:
            readme = f.read()
        shown = re.findall(rb"^    (chapter1\.txt:\d+:\d+: .*\n)", readme, re.M)
        self.assertEqual(len(shown), 7)
        self.write("chapter1.txt", b"<p>She is $Mo^usa, named.</p>\n<p>$m^hnin$ first.</p>\n")
        code, out, err = self.filter("--check", "chapter1.txt")
        self.assertEqual((code, out), (1, b""))
        self.assertEqual(err.splitlines(True)[:7], shown)
        fixed = re.findall(rb"^    (slip\.txt:\d+:\d+: .*\n)", readme, re.M)
        self.assertEqual(len(fixed), 2)
        self.write("slip.txt", b"$kal/os >an/hr$\n")
        self.assertEqual(self.filter("--check", "slip.txt")[2], b"".join(fixed))

    def rules(self):
        with open(MANUAL, encoding="utf-8") as f:
            found = re.search(r"^\\&(\.DELETE_ON_ERROR:\n.*?)^\.EE$", f.read(), re.M | re.S)
        self.assertIsNotNone(found, "the manual has no make rules with .DELETE_ON_ERROR:")
        return found.group(1).replace("\\-", "-").replace("polytag-filter", shlex.quote(FILTER))

    def make(self, target, limit=""):
        return subprocess.run(["bash", "-c", limit + 'exec make -s "$0"', target], cwd=self.dir,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)

    @unittest.skipIf(WINDOWS or RUNNER or not shutil.which("make"), "make runs the Linux build")
    def test_the_manual_s_make_rules(self):
        # A clean page is made; a slip, or a conversion that fails half-way, leaves none.
        self.write("Makefile", self.rules().encode())
        self.write("clean.txt", b"$>/a$\n")
        self.write("slip.txt", b"$>ou$\n")
        self.write("long.txt", b"$>/a$\n" * 1000)
        self.assertEqual(self.make("clean.html").returncode, 0)
        self.assertEqual(self.read("clean.html"), b"&#x1f04;\n")
        done = self.make("slip.html")
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(b"[diphthong-marks]", done.stderr)
        self.assertFalse(os.path.exists(self.path("slip.html")))
        done = self.make("long.html", limit="trap - XFSZ; ulimit -f 1; ")
        self.assertIn(b"File too large", done.stderr)
        self.assertNotEqual(done.returncode, 0)
        self.assertFalse(os.path.exists(self.path("long.html")))


class Reverse(FilterCase):
    NO_NOTATION = b": warning: no notation for %s [no-notation]\n"
    CASES = [
        # Mixed lines: one section a run, spaces between Greek words inside it.
        ("Sing, μῆνιν ἄειδε, goddess\n", b"Sing, $m^hnin >/aeide$, goddess\n"),
        # A run takes in what a section copies as it is: spaces, punctuation
        # that is not a key, digits, and signs beyond ASCII that are not Greek.
        ("θεά, (α) 12 β! γ? δ: ε. ζ — «η» ‘θ’ ι.\nκ",
         "$qe/a, (a) 12 b! g? d: e. z — «h» ‘q’ i$.\n$k$".encode()),
        # Not a key, nor a mark that combines with the letter before it.
        ("α-β α--β α;β α\u0304 β", "$a$-$b a$--$b a$;$b a$\u0304 $b$".encode()),
        # The extended notation's code key is no code in this one: nothing splits after it.
        ("υς#ὅ α#ὁ", b"$us#</o a#<o$"),
        # A medial sigma before an elision mark or a space keeps its idiom; what
        # stands between the two sections is written as it is.
        ("ὅσσʼ καὶ ὅσσ", b"$</oss>$\xca\xbc $ka\\i </oss>$"),
        ("ὅσσ καὶ", b"$</oss>$ $ka\\i$"),
        # The koronis, as editions write elision, as U+2019 and U+02BC: copied,
        # no warning, no split.
        ("δ᾽ ἄλλα τ’ ἐμοί, ὅσσ᾽ α", "$d᾽ >/alla t’ >emo/i, </oss>$᾽ $a$".encode()),
        ("λόγος λόγος.", b"$l/ogos l/ogos$."),
        # Greek in a script, a style and a comment stays; $ is doubled everywhere.
        ("<script>var a = 'α$';</script><style>p{content:'β'}</style><!-- γ --> δ $5",
         b"<script>var a = '\xce\xb1$$';</script><style>p{content:'\xce\xb2'}</style>"
         b"<!-- \xce\xb3 --> $d$ $$5"),
        # Greek in attribute values is converted: a browser decodes references there.
        ('<p title="λόγος">α</p>', b'<p title="$l/ogos$">$a$</p>'),
        ("<p title='α' alt=β class=γ>", b"<p title='$a$' alt=$b$ class=$g$>"),
        # What a browser shows as it is written stays so: raw text, plain
        # text, bogus comments, tag and attribute names, and URLs (whose
        # bytes are what they point to).
        ("<noscript>α</noscript><XMP>α</xmp><iframe>α</iframe><noembed>α</noembed>"
         "<noframes>α</noframes><SCRIPT>α</SCRIPT >β",
         "<noscript>α</noscript><XMP>α</xmp><iframe>α</iframe><noembed>α</noembed>"
         "<noframes>α</noframes><SCRIPT>α</SCRIPT >$b$".encode()),
        ("<?α?>β<!xα>γ</1α>δ<!DOCTYPE α>", "<?α?>$b$<!xα>$g$</1α>$d$<!DOCTYPE α>".encode()),
        ('<p data-α="β" href="/πιθανός" src=α&#x3b1;>', '<p data-α="$b$" href="/πιθανός" '
         'src=α&#x3b1;>'.encode()),
        ("<plaintext>α</plaintext>β $", "<plaintext>α</plaintext>β $$".encode()),
        # A script's escapes: inside "<!--", a "<script" makes "</script" end
        # only that part; "-->" ends the escape.
        ("<script><!--<script>α</script>β</script>γ<script><!--<script>α--></script>δ",
         "<script><!--<script>α</script>β</script>$g$<script><!--<script>α--></script>$d$"
         .encode()),
        ("<script><!-->α</script>β<script>a--></script>γ",
         "<script><!-->α</script>$b$<script>a--></script>$g$".encode()),
        # In SVG and MathML a CDATA section ends at "]]>"; elsewhere it is a
        # bogus comment, ended by the first '>'.
        ("<svg><![CDATA[α>β]]>γ</svg>δ<![CDATA[ε>ζ]]><math/><![CDATA[η>θ]]>",
         "<svg><![CDATA[α>β]]>$g$</svg>$d$<![CDATA[ε>$z$]]><math/><![CDATA[η>$q$]]>".encode()),
        # A '>' inside a quoted value does not end the tag; "<!-->" is a whole comment.
        ('<a title=">" href="α>">α</a><!-->α', b'<a title=">" href="\xce\xb1>">$a$</a><!-->$a$'),
        # References in both cases and in decimal; a reference without ';' stays.
        ("&#x1F04;&#x1f04;&#8052;&alpha;&Omega; &#x1f04 &amp;", b"$>/a>/a\\h" b"aW$ &#x1f04 &amp;"),
        # Decomposed, tonos and oxia alike.
        ("\u03b1\u0313\u0301 \u03ac \u1f71 \u0390 \u1fd3", b"$>/a /a /a =/i =/i$"),
        # Every sign of the notation, between Greek words.
        ("α·β᾿ γ῾δ α–β α〚β〛γ α〈β〉γ α\u3008β\u3009γ “α” “β”",
         b"$a;b' g`d a--b a[[b]]g a{{b}}g a{{b}}g \"a\" \"b\"$"),
        # Sigma: final before a bracket is j; medial before the end of a run keeps the idiom.
        ("λόγος〚α ὅσσ〚α", b"$l/ogoj[[a </oss[[a$"),
        # The Greek question mark is a ';', but where that ';' would end a
        # reference that the page leaves open.
        ("<p>&#945\u037e &amp\u037e α\u037e &#945;\u037e & \u037e",
         "<p>&#945\u037e &amp\u037e $a$; $a$; & ;".encode()),
        # Invalid UTF-8 is copied as it is.
        (b"\xff\xce \xce\xb1 \xce\xb1\xce", b"\xff\xce $a a$\xce"),
    ]

    def test_small_cases(self):
        for text, expected in self.CASES:
            with self.subTest(text=text):
                data = text if isinstance(text, bytes) else text.encode()
                self.expect(["--reverse"], 0, out=expected, stdin=data)

    def test_characters_without_a_notation(self):
        for text, named, out in [
                ("ϲ", b"U+03F2 GREEK LUNATE SIGMA SYMBOL", "ϲ"),
                ("αϛβ", b"U+03DB GREEK SMALL LETTER STIGMA", "$a$ϛ$b$"),
                ("ϙ", b"U+03D9 GREEK SMALL LETTER ARCHAIC KOPPA", "ϙ"),
                ("α͵", b"U+0375 GREEK LOWER NUMERAL SIGN", "$a$͵"),
                ("ν\u0313", b"U+0313 COMBINING COMMA ABOVE", "$n$\u0313"),
                (" \u0301", b"U+0301 COMBINING ACUTE ACCENT", " \u0301"),
                ("ᾱ", b"U+1FB1 GREEK SMALL LETTER ALPHA WITH MACRON", "ᾱ"),
                ("ε\u0342", b"U+0342 COMBINING GREEK PERISPOMENI", "$e$\u0342"),
                ("ἀ\u0313", b"U+0313 COMBINING COMMA ABOVE", "$>a$\u0313"),
                ("” α", b"U+201D RIGHT DOUBLE QUOTATION MARK", "”$ a$")]:
            with self.subTest(text=text):
                code, got, err = self.filter("--reverse", stdin=text.encode())
                self.assertEqual((code, got), (0, out.encode()))
                self.assertRegex(err, b"^-:1:\\d+" + re.escape(self.NO_NOTATION % named) + b"$")

    def test_marks_as_unicode_composes_them(self):
        # A letter takes a mark where canonical composition would: past the
        # marks of its class that it has, and not past a mark left over.
        for text, out, warnings in [
                ("\u03b1\u0313\u0301\u0345", "$>/|a$", 0),
                ("\u03b1\u0345\u0313", "$>|a$", 0),  # iota subscript is of a class of its own
                ("\u03b9\u0344", "$=/i$", 0),
                ("\u03b1\u0301\u0313", "$/a$\u0313", 1),
                ("\u03b7\u0300\u0313", "$\\h$\u0313", 1),
                ("\u03b5\u0308\u0301", "$e$\u0308\u0301", 2),
                ("\u03b1\u0308\u0300", "$a$\u0308\u0300", 2)]:
            with self.subTest(text=text):
                code, got, err = self.filter("--reverse", stdin=text.encode())
                self.assertEqual((code, got), (0, out.encode()))
                self.assertEqual(err.count(b"[no-notation]"), warnings)

    def test_any_greek_comes_back(self):
        # Letters with up to three marks, precomposed, decomposed or as typed:
        # reversed, then converted, the same text under NFD.
        rng = random.Random(7)
        marks = [chr(c) for c in (0x300, 0x301, 0x304, 0x306, 0x308, 0x313, 0x314, 0x323,
                                  0x342, 0x345)]
        words = []
        for _ in range(3000):
            letter = rng.choice("αεηιουωρΑΕΗΙΟΥΩΡσς") + "".join(
                rng.choice(marks) for _ in range(rng.randint(0, 3)))
            form = rng.choice(["NFC", "NFD", None])
            words.append(unicodedata.normalize(form, letter) if form else letter)
            if rng.random() < 0.3:
                words.append(rng.choice([" ", ", ", "\n"]))
        text = "".join(words)
        code, notation, _ = self.filter("--reverse", stdin=text.encode())
        self.assertEqual(code, 0)
        code, page, err = self.filter(stdin=notation)
        self.assertEqual((code, err), (0, b""))
        # (On Windows the line ends come back as CR LF; the text has no CR.)
        self.assertTrue(sections_nfd(page).replace("\r", "") == unicodedata.normalize("NFD", text))

    def test_long_stretches_stream(self):
        # Longer than a block and than what the way back keeps of a run:
        # nothing is lost, and a reference or character that two reads split
        # is read whole.
        by_number = "&#x3BB;&#x3CC;&#x3B3;&#x3BF;&#x3C2; "
        for text, expected, warnings in [
                ("λόγος " * 100000 + "\n", b"$" + b"l/ogos " * 99999 + b"l/ogos$ \n", 0),
                (by_number * 20000, b"$" + b"l/ogos " * 19999 + b"l/ogos$ ", 0),
                # Spaces beyond what a run keeps end it before them.
                ("α" + " " * 1000 + "β", b"$a$" + b" " * 1000 + b"$b$", 0),
                # So do marks beyond what a letter keeps: each stays as written.
                ("α" + "\u0308" * 1000 + "\u0301", ("$a$" + "\u0308" * 1000 + "\u0301").encode(),
                 1001)]:
            with self.subTest(text=text[:12]):
                code, got, err = self.filter("--reverse", stdin=text.encode())
                # Compared whole, but not shown whole when they differ.
                self.assertEqual(code, 0)
                self.assertTrue(got == expected, "differs from byte %d" % next(
                    (i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
                    min(len(got), len(expected))))
                self.assertEqual(err.count(b"[no-notation]"), warnings)

    def test_reference_left_open_across_reads(self):
        # The '&' in one block of the input, the Greek question mark in the
        # next (a reference may have any number of leading zeros).
        for before, kept in [("&#" + "0" * 20 + "9", True), ("&#9;", False),
                             ("&" + "x" * 20, True), (" ", False)]:
            with self.subTest(before=before):
                text = ("x" * (65536 - len(before)) + before + "45\u037e").encode()
                self.write("page.html", text)
                code, got, _ = self.filter("--reverse", "page.html")
                self.assertEqual(code, 0)
                self.assertTrue(got == (text if kept else text[:-2] + b";"))

    # What a section writes as it is, of ASCII: a run takes it in between Greek words.
    COPIED = " !#%()*+,.0123456789:?@_~"

    def test_sections_as_a_person_types_them(self):
        # No two sections of a line stand apart with only what a section
        # copies between them, but after a sigma's idiom ($</oss>$ʼ); on the
        # texts typed a section a line, about as many '$' as by hand.
        def copied(text):
            return text and all(c in self.COPIED or (ord(c) > 0x7f and not 0x370 <= ord(c) < 0x400
                                                     and (not 0x1f00 <= ord(c) < 0x2000 or c == "\u1fbd")
                                                     and not unicodedata.combining(c))
                                for c in text)
        for name in CORPUS + ["iliad"]:
            with self.subTest(name=name):
                with open(os.path.join(DATA, name + ".grc.txt"), "rb") as f:
                    self.write("text.txt", f.read())
                code, notation, _ = self.filter("--reverse", "text.txt")
                self.assertEqual(code, 0)
                by_hand = self.corpus(name).count(b"$")
                print("%s: %d '$' signs, %d by hand" % (name, notation.count(b"$"), by_hand),
                      file=sys.stderr)
                if name in ("iliad-1", "antigone"):
                    self.assertLess(abs(notation.count(b"$") - by_hand), by_hand / 10)
                for line in notation.decode("utf-8").splitlines():
                    # Outside, inside, outside, ...: each outside part between two sections.
                    pieces = re.split(r"\$", line.replace("$$", "\0\0"))
                    for i in range(2, len(pieces) - 1, 2):
                        if copied(pieces[i].replace("\0\0", "$")):
                            self.assertTrue(re.search(r"s[<>\\/^=|]$", pieces[i - 1]),
                                            "%s: %r" % (name, line))

    def test_corpus_texts_come_back(self):
        # Reversed, then converted by polytag: the original text under NFD.
        expected_warnings = {"thucydides-1": 14}  # its marks on nu; its koronides are copied
        for name in CORPUS + ["iliad"]:
            with self.subTest(name=name):
                with open(os.path.join(DATA, name + ".grc.txt"), "rb") as f:
                    original = f.read()
                self.write("text.txt", original)
                code, notation, err = self.filter("--reverse", "text.txt")
                self.assertEqual(code, 0)
                self.assertEqual(err.count(b"[no-notation]"), expected_warnings.get(name, 0))
                self.write("notation.txt", notation)
                html_page, report, status = self.polytag("notation.txt")
                self.assertEqual((report, status), (b"", 0))
                self.assertEqual(sections_nfd(html_page),
                                 unicodedata.normalize("NFD", original.decode("utf-8")))

    def test_where_the_page_cannot_be_told(self):
        # Past 1024 open elements, and after a noscript whose markup a browser
        # without scripts reads otherwise, nothing more is converted: a warning
        # where it stops, and the rest as it is. Below the bound, all converts.
        unclear = b": warning: %s: the rest of the document is copied as it is [page-unclear]\n"
        deep = b"<div>" * 1025 + "λ</div>".encode() + "<p>λ</p>".encode()
        shallow = b"<div>" * 1024 + "λ".encode()
        noscript = "<noscript><!--</noscript><p>λ</p>-->".encode()
        quiet = "<noscript><b>λ</b></noscript>λ".encode()
        for page, out, err in [
                (deep, deep, b"page.html:1:5126" + unclear % b"more than 1024 elements are open here"),
                (shallow, b"<div>" * 1024 + b"$l$", b""),
                (noscript, noscript, b"page.html:1:26" + unclear %
                 b"a browser without scripts reads this noscript's markup otherwise"),
                (quiet, "<noscript><b>λ</b></noscript>$l$".encode(), b"")]:
            with self.subTest(page=page[-40:]):
                self.write("page.html", page)
                self.expect(["--reverse", "page.html"], 0, out=out, err=err)

    def test_treebank_texts_come_back(self):
        # Editions that write elision with the koronis: no warning at one, and
        # no run split there; the text comes back under NFD.
        folder = os.path.join(DATA, "treebank")
        for name in sorted(n for n in os.listdir(folder) if n.endswith(".grc.txt")):
            with self.subTest(name=name):
                with open(os.path.join(folder, name), "rb") as f:
                    original = f.read()
                self.write("text.txt", original)
                code, notation, err = self.filter("--reverse", "text.txt")
                self.assertEqual(code, 0)
                self.assertNotIn(b"KORONIS", err)
                # (after a medial sigma, its idiom: $</oss>$᾽)
                self.assertIsNone(re.search("(?<!s>)\\$\u1fbd\\$".encode(), notation))
                self.write("notation.txt", notation)
                code, utf8, report = self.filter("--to=utf8", "notation.txt")
                self.assertEqual((code, report), (0, b""))
                self.assertEqual(unicodedata.normalize("NFD", utf8.decode("utf-8")),
                                 unicodedata.normalize("NFD", original.decode("utf-8")))

    def test_polytag_output_comes_back_as_itself(self):
        # The pages whose Greek is all in sections: polytag's output, reversed and
        # converted again, byte for byte. (Thucydides' page has Greek outside its
        # sections, which comes back in the notation: the same text, other bytes.)
        for name in ["iliad-1", "antigone", "apology"]:
            with self.subTest(name=name):
                self.write("page.txt", self.corpus(name))
                first, _, _ = self.polytag("page.txt")
                self.write("page.html.txt", first)
                code, notation, err = self.filter("--reverse", "page.html.txt")
                self.assertEqual((code, err), (0, b""))
                self.write("again.txt", notation)
                again, report, _ = self.polytag("again.txt")
                self.assertEqual(report, b"")
                self.assertEqual(again, first)


class EveryByteIsData(FilterCase):
    """A Ctrl-Z byte, which Windows's text mode takes for the end of the
    input, and CR-LF line ends: the same output, report and status on every
    platform, from a file and from standard input."""
    DOCUMENT = b"abc $g$ \x1a def $b$\r\nz $/b$\n"
    ERROR = b":2:5: error: Invalid diacritic combination: b with acute\n"
    MODES = [
        ([], 1, b"abc &gamma; \x1a def &beta;\r\nz ", ERROR),
        (["--nfc"], 1, b"abc &gamma; \x1a def &beta;\r\nz ", ERROR),
        (["--to=utf8"], 1, "abc γ \x1a def β\r\nz ".encode(), ERROR),
        (["--to=utf8", "--nfc"], 1, "abc γ \x1a def β\r\nz ".encode(), ERROR),
        (["--check"], 1, b"", ERROR),
        (["--reverse"], 0, b"abc $$g$$ \x1a def $$b$$\r\nz $$/b$$\n", None),
    ]

    def test_ctrl_z_and_crlf_in_every_mode(self):
        self.write("cz.txt", self.DOCUMENT)
        for args, status, out, error in self.MODES:
            for name, stdin in [("cz.txt", b""), ("-", self.DOCUMENT)]:
                with self.subTest(args=args, name=name):
                    err = name.encode() + error if error else b""
                    self.expect(args + [name], status, out=out, err=err, stdin=stdin)


# What the C runtime says of a name that cannot be a file: a pattern, on Windows.
NO_SUCH_NAME = b"Invalid argument" if WINDOWS else b"No such file or directory"


class FileNames(FilterCase):
    def test_greek_names_of_folders_and_files(self):
        os.mkdir(self.path("Ὅμηρος"))
        self.write("Ὅμηρος/μῆνις.txt", b"$m^hnin$ $/b$")
        report = "Ὅμηρος/μῆνις.txt:1:12: error: Invalid diacritic combination: b with acute\n"
        self.expect(["Ὅμηρος/μῆνις.txt"], 1, out=b"&mu;&#x1fc6;&nu;&iota;&nu; ",
                    err=report.encode())
        self.expect(["--check", "Ὅμηρος/μῆνις.txt"], 1, err=report.encode())

    def test_a_pattern_that_matches_nothing_is_a_file_that_cannot_be_opened(self):
        self.write("a.txt", b"$g$")
        for args, out in [(["a.txt", "*.none", "a.txt"], b"&gamma;"),
                          (["--check", "*.none", "a.txt"], b"")]:
            with self.subTest(args=args):
                self.expect(args, 2, out=out,
                            err=b"polytag-filter: cannot open '*.none': " + NO_SUCH_NAME + b"\n")


@unittest.skipIf(not WINDOWS, "a Windows program expands its own wildcards")
class WindowsWildcards(FilterCase):
    def test_files_in_the_order_the_file_system_lists_them(self):
        # NTFS, and Wine, list names in alphabetical order, whatever the case.
        for name in ["c.txt", "B.txt", "a.txt", "b.md"]:
            self.write(name, b"$a$ " + name.encode() + b"\n")
        for start, command in windows_starts(RUNNER, FILTER).items():
            for args, out in [(["*.txt"], b"&alpha; a.txt\n&alpha; B.txt\n&alpha; c.txt\n"),
                              (["--to=utf8", "?.md"], "α b.md\n".encode()),
                              (["*.none"], b"")]:
                with self.subTest(start=start, args=args):
                    done = subprocess.run(command + args, cwd=self.dir,
                                          stdin=subprocess.DEVNULL, capture_output=True,
                                          timeout=120)
                    err = b"" if out else b"polytag-filter: cannot open '*.none': " + \
                        NO_SUCH_NAME + b"\n"
                    self.assertEqual((done.stdout, done.stderr, done.returncode),
                                     (out, err, 0 if out else 2))

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures",
                       "extended-notation.txt")
EXTENDED = "--notation=extended"
README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")


def fixture_paragraphs(page):
    """Each Greek paragraph of a page, and the comment after it."""
    return re.findall(r'<p class="grc">(.*?)</p>\r?\n<!-- shows: (.*?) -->', page, re.S)


class ExtendedNotation(FilterCase):
    FORMS = [[], ["--to=utf8"], ["--nfc"], ["--to=utf8", "--nfc"], ["--nfd"], ["--to=utf8", "--nfd"]]

    def test_corpus_is_the_same_in_both_notations(self):
        # The corpus types no new key: both notations write the same bytes.
        for name in CORPUS:
            self.write(name + ".txt", self.corpus(name))
            for form in self.FORMS + [["--check"]]:
                with self.subTest(name=name, form=form):
                    standard = self.filter(*form, name + ".txt")
                    self.assertEqual(standard[0], 0)
                    self.assertEqual(self.filter(*form, "--notation=standard", name + ".txt"),
                                     standard)
                    self.assertEqual(self.filter(*form, EXTENDED, name + ".txt"), standard)

    def test_fixture_shows_what_its_comments_say(self):
        with open(FIXTURE, "rb") as f:
            page = f.read()
        code, nfc, err = self.filter(EXTENDED, "--to=utf8", "--nfc", stdin=page)
        self.assertEqual((code, err), (0, b""))
        shown = fixture_paragraphs(nfc.decode("utf-8"))
        self.assertEqual(len(shown), 5)
        for greek, comment in shown:
            self.assertEqual(greek, comment)
        forms = [([EXTENDED], "NFC"), ([EXTENDED, "--nfd"], "NFD"),
                 ([EXTENDED, "--to=utf8", "--nfd"], "NFD")]
        for args, normal in forms:
            code, out, err = self.filter(*args, stdin=page)
            self.assertEqual((code, err), (0, b""))
            paragraphs = fixture_paragraphs(out.decode("utf-8"))
            self.assertEqual(len(paragraphs), 5)
            for greek, comment in paragraphs:
                text = html.unescape(greek)
                if normal == "NFD":
                    self.assertEqual(text, unicodedata.normalize("NFD", text))
                self.assertEqual(unicodedata.normalize(normal, text),
                                 unicodedata.normalize(normal, comment))
        self.expect([EXTENDED, "--check"], 0, stdin=page)

    # Typed, and written with --to=utf8 in the extended notation.
    CASES = [
        ("$_a ~a ?a _/a /_a$", "ᾱ ᾰ α̣ ᾱ́ ᾱ́"),
        ("$?>/e ?<^|w ?s ?sa ?j ?J$", "ἔ̣ ᾧ̣ ς̣ σ̣α ς̣ Ϲ̣"),
        ("$>=i <=/_u |/A$", "ἰ̈ ῡ̔̈́ Άͅ"),
        ("$# #22 #1 ##1 #2 ##2 #3 ##3 #4 ##4 #5 ##5 #6 ##6 #7 ##7$",
         "\u0374 ͵ ϟ Ϟ ϛ Ϛ ϙ Ϙ ͱ Ͱ ϡ Ϡ ϻ Ϻ ϲ Ϲ"),
        ("$#<a#> #[a#] par#'$", "⟨α⟩ ⸢α⸣ παρ᾽"),
        ("$s#> s#] s#' s# s#22 s#2 s##x$", "ς⟩ ς⸣ ς᾽ σ\u0374 σ͵ σϛ σ\u0374\u0374ξ"),
        ("$?#1 #2#$", "ϟ̣ ϛ\u0374"),
        ("$a?b$ a?b", "αβ̣ a?b"),
    ]

    def test_small_cases(self):
        for typed, written in self.CASES:
            with self.subTest(typed=typed):
                self.expect([EXTENDED, "--to=utf8"], 0, out=written.encode(), stdin=typed.encode())

    def test_the_corpus_comes_back_in_keys_of_both_notations(self):
        # The corpus's Greek has no character that only the extended notation
        # types, and no new key stands in a run: both read it alike.
        for name in CORPUS:
            page = os.path.join(DATA, name + ".grc.txt")
            with self.subTest(page=page):
                code, back, _ = self.filter("--reverse", page)
                self.assertEqual(code, 0)
                standard = self.filter("--to=utf8", stdin=back)
                self.assertEqual(standard[0], 0)
                self.assertEqual(self.filter(EXTENDED, "--to=utf8", stdin=back), standard)

    def test_the_readme_lines(self):
        # Each line of the README's table of the extended notation gives what it shows.
        with open(README, encoding="utf-8") as f:
            section = f.read().split("## The extended notation")[1].split("\n## ")[0]
        rows = re.findall(r"^\| [^|`]+ \| `(.*)` \| (.*) \|$", section, re.M)
        self.assertEqual(len(rows), 4)
        for typed, shown in rows:
            typed = typed.replace("\\|", "|")
            with self.subTest(typed=typed):
                self.expect([EXTENDED, "--to=utf8", "--nfc"], 0,
                            out=unicodedata.normalize("NFC", shown).encode(),
                            stdin=typed.encode())

    def test_the_standard_notation_copies_the_new_keys(self):
        self.expect(["--to=utf8"], 0, out="_α ~α ?α #1 ##".encode(), stdin=b"$_a ~a ?a #1 ##$")

    def test_nfc_and_nfd(self):
        self.expect([EXTENDED, "--nfc"], 0, out=b"&#x2b9; &#x3ac;&#x323; &#x3008;",
                    stdin=b"$# ?/a {{$")
        self.expect([EXTENDED, "--nfd"], 0, out=b"&alpha;&#x323;&#x304;&#x313;&#x301;&#x345;",
                    stdin=b"$|/>_?a$")
        self.expect(["--nfd"], 0, out=b"&omega;&#x314;&#x342;&#x345; &kappa;&alpha;&iota;&#x300;",
                    stdin=b"$<^|w &$")

    def test_errors_of_the_new_marks(self):
        for typed, message in [
                (b"$_~a$", b"1:4: error: Cannot mix macron and breve: a with macron breve"),
                (b"$_e$", b"1:3: error: Invalid diacritic combination: e with macron"),
                (b"$^e$", b"1:3: error: Invalid diacritic combination: e with circumflex"),
                (b"$/b$", b"1:3: error: Invalid diacritic combination: b with acute"),
                (b"$>#1$", b"1:3: error: Invalid diacritic combination: # with smooth"),
                (b"$?>/=|a$", b"1:7: error: More than three diacritics together: "
                 b"a with smooth acute diaeresis dot below iota subscript")]:
            with self.subTest(typed=typed):
                self.expect([EXTENDED], 1, err=b"-:" + message + b"\n", stdin=typed)
        # The new marks do not count toward three.
        self.expect([EXTENDED, "--to=utf8"], 0, out="ᾄ̣".encode(), stdin=b"$?>/|a$")

    def test_check_warns_of_a_question_mark(self):
        warning = (b": warning: '?' is the dot below, put on the next letter; a question mark "
                   b"is ';' outside the section [dot-below-key]\n")
        carried = (b": warning: mark keys are carried over a character that is not a letter to "
                   b"a later one [carried-marks]\n")
        dropped = b": warning: mark keys at the end of a section are dropped [dropped-marks]\n"
        self.expect([EXTENDED, "--check"], 0, stdin=b"$ti? b$ $ti?$ $?ti$",
                    err=b"-:1:4" + warning + b"-:1:4" + carried + b"-:1:12" + warning +
                    b"-:1:12" + dropped)
        self.expect(["--check"], 0, stdin=b"$ti? b$ $ti?$")

    def test_a_numeral_takes_no_breathing(self):
        # A word beside the code key is a numeral; the same word alone is not.
        self.expect([EXTENDED, "--check"], 0, stdin=b"$>/etous #22awka#, a# ka\\i #1#$ $awka$",
                    err=b"-:1:34: warning: a word that starts with a vowel has no breathing "
                    b"[no-breathing]\n")


def marks_greek_carries():
    """By letter, the combining marks that some precomposed Greek character
    puts on it, from Unicode's own decompositions; and the dot below on every
    letter."""
    carried = {}
    for c in list(range(0x370, 0x400)) + list(range(0x1f00, 0x2000)):
        parts = unicodedata.normalize("NFD", chr(c))
        if len(parts) > 1 and unicodedata.category(parts[0]).startswith("L"):
            carried.setdefault(parts[0], set()).update(parts[1:])
    return carried


class ExtendedReverse(FilterCase):
    """The way back in the extended notation: what a page holds comes back in
    its keys, and the extended notation converts it to the page again."""
    MACRON, BREVE, DOT, IOTA = "\u0304", "\u0306", "\u0323", "\u0345"
    BREATHINGS, ACCENTS, DIAERESIS = "\u0313\u0314", "\u0301\u0300\u0342", "\u0308"
    WRITTEN_ORDER = "\u0304\u0306\u0313\u0314\u0308\u0301\u0300\u0342\u0345"
    ARCHAIC = "ϟϞϛϚϙϘͱͰϡϠϻϺϲϹ"
    SIGNS = ["\u0374", "\u0375", "\u1fbd", "⟨", "⟩", "⸢", "⸣"]

    CASES = [
        # Macron and breve, precomposed or not, with the marks they go with.
        ("ᾱ ᾰ Ῑ ῠ ᾱ\u0313\u0301 α\u0304\u0313 ῡ\u0308", "$_a ~a _I ~u _>/a _>a _=u$", 0),
        # The dot below on any letter, before its other marks.
        ("ἔ\u0323ν\u0323 β\u0323 α\u0323\u0304", "$?>/e?n ?b ?_a$", 0),
        # The archaic letters; the capital lunate sigma stays J.
        ("ϟ Ϟ ϛ Ϛ ϙ Ϙ ͱ Ͱ ϡ Ϡ ϻ Ϻ ϲ Ϲ ϛ\u0323",
         "$#1 ##1 #2 ##2 #3 ##3 #4 ##4 #5 ##5 #6 ##6 #7 J ?#2$", 0),
        # The numeral signs start a run; the keraia's NFC joins one.
        ("͵αωκα\u0374 α\u0374 α\u02b9 x\u02b9", "$#22awka# a# a#$ x\u02b9", 0),
        # The koronis, and the brackets of editions between Greek words.
        ("παρ᾽ ⟨λόγῳ⟩ ⸢καὶ⸣ α", "$par#' #<l/og|w#> #[ka\\i#] a$", 0),
        # s before a code: medial before a letter or a numeral sign, final
        # before a sign; a medial sigma before a sign keeps its idiom.
        ("σϛ σ\u0374 σ͵ ς᾽ ςϛ σ᾽ σ\u0323᾽ ς⟩α", "$s#2 s# s#22 s#' j#2 s>$$#' ?s>$$#' s#>a$",
         0),
        # A key after a code that it would continue: the sections split.
        ("\u03741α ϛ2α \u0374᾿α \u0374ἀ \u0374ϟ", "$#$$1a #2$$2a #$$'a #$$>a #$$#1$", 0),
        # The extended notation's keys in the page end the run, as they would
        # be read as keys inside a section.
        ("τί? α_β #δ ε~", "$t/i$? $a$_$b$ #$d e$~", 0),
        # What Greek never puts on its letter stays as written.
        ("ν\u0313 ε\u0304 ᾱ\u0306 ϛ\u0301 ἀ\u0304",
         "$n$\u0313$ e$\u0304$ _a$\u0306$ #2$\u0301$ >a$\u0304", 5),
    ]

    def test_small_cases(self):
        for text, expected, warnings in self.CASES:
            with self.subTest(text=text):
                code, got, err = self.filter("--reverse", EXTENDED, stdin=text.encode())
                self.assertEqual((code, got), (0, text_mode(expected.encode())))
                self.assertEqual(err.count(b"[no-notation]"), warnings, err)
                code, again, err = self.filter(EXTENDED, "--to=utf8", stdin=got)
                self.assertEqual((code, err), (0, b""))
                self.assertEqual(unicodedata.normalize("NFD", again.decode().replace("\r", "")),
                                 unicodedata.normalize("NFD", text))

    # (On Windows the line ends come back as CR LF; the texts have no CR.)

    def test_corpus_texts_come_back(self):
        # All but the 14 marks on nu of Thucydides' page, which Greek never writes.
        for name in CORPUS:
            with self.subTest(name=name):
                with open(os.path.join(DATA, name + ".grc.txt"), "rb") as f:
                    original = f.read()
                self.write("text.txt", original)
                code, notation, err = self.filter("--reverse", EXTENDED, "text.txt")
                self.assertEqual(code, 0)
                warned = re.findall(rb"warning: no notation for (U\+[0-9A-F]+)", err)
                self.assertEqual(warned, [b"U+0313"] * (14 if name == "thucydides-1" else 0))
                code, page, err = self.filter(EXTENDED, "--to=utf8", stdin=notation)
                self.assertEqual((code, err), (0, b""))
                self.assertTrue(unicodedata.normalize("NFD", page.decode().replace("\r", "")) ==
                                unicodedata.normalize("NFD", original.decode()))

    def word(self, rng, carried):
        """A random letter with a random set of marks that Greek puts on it,
        under the notation's rules, in NFC, NFD or the written order."""
        if rng.random() < 0.15:
            return rng.choice(self.ARCHAIC) + (self.DOT if rng.random() < 0.3 else "")
        letter = rng.choice(sorted(carried))
        marks = [m for m in carried[letter] if rng.random() < 0.4]
        for group in (self.BREATHINGS, self.ACCENTS, self.MACRON + self.BREVE):
            inside = [m for m in marks if m in group]
            marks = [m for m in marks if m not in group] + inside[:1]
        above = [m for m in marks if m not in self.MACRON + self.BREVE]
        while len(above) > 3:
            marks.remove(above.pop())
        marks.sort(key=self.WRITTEN_ORDER.find)
        if rng.random() < 0.5:
            marks.insert(rng.randint(0, len(marks)), self.DOT)
        word = letter + "".join(marks)
        form = rng.choice(["NFC", "NFD", None])
        return unicodedata.normalize(form, word) if form else word

    def test_random_greek_comes_back(self):
        # The letters of the notation.
        letters = "αβγδεζηθικλμνξοπρστυφχψωςϝΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩϜ"
        carried = {c: marks_greek_carries().get(c, set()) for c in letters}
        rng = random.Random(23)
        pieces = []
        for _ in range(20000):
            pieces.append(self.word(rng, carried))
            if rng.random() < 0.3:
                pieces.append(rng.choice(self.SIGNS + [" ", ", ", ". ", "\n", "1", "2", "·"]))
        text = "".join(pieces)
        code, notation, err = self.filter("--reverse", EXTENDED, stdin=text.encode())
        self.assertEqual((code, err), (0, b""))
        code, page, err = self.filter(EXTENDED, "--to=utf8", stdin=notation)
        self.assertEqual((code, err), (0, b""))
        self.assertTrue(unicodedata.normalize("NFD", page.decode().replace("\r", "")) ==
                        unicodedata.normalize("NFD", text))
        # Any marks in any order: what cannot come back in the notation stays
        # as written, and the text is the same.
        marks = [chr(c) for c in (0x300, 0x301, 0x304, 0x306, 0x308, 0x313, 0x314, 0x323,
                                  0x342, 0x345)]
        text = "".join(rng.choice(sorted(carried) + list(self.ARCHAIC) + self.SIGNS + [" "]) +
                       "".join(rng.choice(marks) for _ in range(rng.randint(0, 3)))
                       for _ in range(10000))
        code, notation, _ = self.filter("--reverse", EXTENDED, stdin=text.encode())
        self.assertEqual(code, 0)
        code, page, err = self.filter(EXTENDED, "--to=utf8", stdin=notation)
        self.assertEqual((code, err), (0, b""))
        self.assertTrue(unicodedata.normalize("NFD", page.decode().replace("\r", "")) ==
                        unicodedata.normalize("NFD", text))


try:
    import html5lib
except ImportError:
    html5lib = None

RAW_TEXT = {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext"}
URL_ATTRIBUTES = {"href", "src", "action", "cite", "data", "poster", "srcset"}


@unittest.skipUnless(html5lib, f"{sys.executable} lacks html5lib (Debian: python3-html5lib)")
class BrowserView(FilterCase):
    """A page reversed and converted again is the page a browser shows: parsed
    as HTML, its text and attribute values the same under NFD; its URLs, raw
    text, comments and names the same byte for byte."""

    WORDS = ["μῆνιν", "ἄειδε", "θεά", "ὅσσʼ", "πιθανός", "ά\u0313", "η\u0300\u0313", "&alpha;",
             "&#x1F04;", "&#945", "\u037e", "&amp;", " ", ", ", "\n", "$", "«", "»", "x", "ϛ",
             "&#945;\u037e", "&lt;"]
    ELEMENTS = ["p", "span", "title", "textarea", "script", "style", "xmp", "iframe", "noembed",
                "noframes", "noscript", "b", "font", "foreignObject", "mtext"]
    ATTRIBUTES = ["title", "alt", "href", "src", "data-α", "class", "srcset", "color"]

    def text(self, rng):
        return "".join(rng.choice(self.WORDS) for _ in range(rng.randint(0, 6)))

    def page(self, rng):
        parts = []
        for _ in range(rng.randint(1, 12)):
            kind = rng.randrange(4)
            if kind == 0:
                parts.append(self.text(rng))
            elif kind == 1:
                parts.append("<!--%s-->" % self.text(rng).replace("-", ""))
            elif rng.random() < 0.2:
                parts.append("<script>%s</script>" % "".join(rng.choice(
                    ["<!--", "<script>", "</script>", "-->", "-", "α", " "])
                    for _ in range(rng.randint(0, 8))))
            elif rng.random() < 0.2:
                parts.append("<%s>%s<![CDATA[%s>%s]]>%s</%s>" % (
                    "svg" if rng.random() < 0.5 else "math", self.text(rng), self.text(rng),
                    self.text(rng), self.text(rng), "svg" if rng.random() < 0.5 else "math"))
            else:
                name = rng.choice(self.ELEMENTS)
                attributes = "".join(' %s="%s"' % (rng.choice(self.ATTRIBUTES),
                                                   self.text(rng).replace('"', ""))
                                     for _ in range(rng.randint(0, 2)))
                body = self.text(rng).replace("<", "")
                parts.append("<%s%s>%s</%s>" % (name, attributes, body, name))
        if rng.random() < 0.1:
            parts.append("<plaintext>" + self.text(rng))
        return "".join(parts)

    def view(self, page):
        """What a browser shows of `page`, as a list of comparable parts."""
        tree = html5lib.HTMLParser(namespaceHTMLElements=False).parse(page, scripting=True)
        nfd = lambda text: unicodedata.normalize("NFD", text or "")
        shown = []
        def walk(element, raw):
            if not isinstance(element.tag, str):  # a comment
                shown.append(("comment", element.text))
            else:
                raw = raw or element.tag in RAW_TEXT
                shown.append(("element", element.tag))
                for name, value in sorted(element.attrib.items()):
                    shown.append((name, value if name in URL_ATTRIBUTES else nfd(value)))
                shown.append(("text", element.text if raw else nfd(element.text)))
                for child in element:
                    walk(child, raw)
            shown.append(("tail", nfd(element.tail)))
        walk(tree, False)
        return shown

    def test_random_pages_look_the_same(self):
        rng = random.Random(22)
        for _ in range(300):
            page = self.page(rng)
            code, notation, _ = self.filter("--reverse", stdin=page.encode())
            self.assertEqual(code, 0)
            code, again, _ = self.filter(stdin=notation)
            self.assertEqual(code, 0, notation)
            self.assertEqual(self.view(again.decode()), self.view(page), (page, notation))


class CommandLine(FilterCase):
    def test_help_and_version(self):
        code, out, err = self.filter("--help")
        self.assertEqual((code, err), (0, b""))
        # Its first line whole: the line end is LF alone on every platform.
        self.assertTrue(out.startswith(b"Usage: polytag-filter [--to=html|utf8|xml] [--nfc|--nfd] "
                                       b"[--notation=NAME]\n"))
        self.expect(["--version"], 0, out=b"polytag-filter 1.0.0\n")

    def test_usage_errors(self):
        for args, error in [(["--frobnicate"], b"unknown option '--frobnicate'"),
                            (["-x"], b"unknown option '-x'"),
                            (["--to"], b"'--to' needs 'html', 'utf8' or 'xml'"),
                            (["--to=latin"], b"'--to' takes 'html', 'utf8' or 'xml', not 'latin'"),
                            (["--check", "--nfc"], b"'--check' writes no conversion: it takes "
                             b"no '--to' or '--nfc'"),
                            (["--notation=latin"], b"'--notation' takes 'standard' or 'extended', "
                             b"not 'latin'"),
                            (["--notation"], b"'--notation' needs 'standard' or 'extended'"),
                            (["--nfc", "--nfd"], b"'--nfc' and '--nfd' are two different forms: "
                             b"give one"),
                            (["--check", "--nfd"], b"'--check' writes no conversion: it takes no "
                             b"'--nfd'"),
                            (["--strict"], b"'--strict' counts warnings, which only '--check' "
                             b"and '--reverse' give")]:
            with self.subTest(args=args):
                self.expect(args, 2, err=b"polytag-filter: " + error +
                            b"\nTry 'polytag-filter --help'.\n")

    def test_double_dash_ends_the_options(self):
        self.write("-x", b"$a$")
        self.expect(["--", "-x"], 0, out=b"&alpha;")
        self.expect(["--to", "utf8", "-"], 0, out="α".encode(), stdin=b"$a$")

    def test_file_that_cannot_be_opened(self):
        self.write("a.txt", b"$a$")
        code, out, err = self.filter("a.txt", "missing.txt", "a.txt")
        self.assertEqual((code, out), (2, b"&alpha;"))
        self.assertRegex(err, b"^polytag-filter: cannot open 'missing.txt': .+\n$")
# Each mode on a page of Greek and on a long stretch of plain text, as a
# style sheet or a script makes one: every failed write is an error of the run.
FAILING_PAGES = {
    "greek": b"$m^hnin >/aeide qe\\a$\n" * 20000,
    "plain": b"<style>\n" + b"Some English prose.\n" * 20000 + b"</style>\n",
    "utf8": "μῆνιν ἄειδε, "
            "θεά\n".encode() * 20000,
}
FAILING_MODES = [[], ["--to=utf8"], ["--to=utf8", "--nfc"], ["--nfc"], ["--reverse"]]
NO_SPACE = b"polytag-filter: cannot write 'standard output': No space left on device\n"


@unittest.skipIf(WINDOWS, "Linux devices, pipes and limits")
class FailingStreams(FilterCase):
    def run_with(self, args, shell_prefix="", **streams):
        return subprocess.run(["bash", "-c", shell_prefix + 'exec "$0" "$@"', FILTER, *args],
                              cwd=self.dir, stdin=subprocess.DEVNULL, timeout=300, **streams)

    def each_case(self):
        for page, content in FAILING_PAGES.items():
            self.write(page + ".txt", content)
            for mode in FAILING_MODES:
                with self.subTest(page=page, mode=mode):
                    yield mode + [page + ".txt"]

    def test_full_disk(self):
        for args in self.each_case():
            with open("/dev/full", "wb") as full:
                done = self.run_with(args, stdout=full, stderr=subprocess.PIPE)
            self.assertEqual((done.returncode, done.stderr), (2, NO_SPACE))

    def test_reader_that_leaves(self):
        # As `| head -1`: the run ends quietly once the reader has gone.
        for args in self.each_case():
            pipe = subprocess.run(["bash", "-c", 'set -o pipefail; "$0" "$@" | head -c 10 >/dev/null',
                                   FILTER, *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=300)
            self.assertEqual((pipe.returncode, pipe.stderr), (2, b""))

    def test_file_size_limit(self):
        for args in self.each_case():
            with open(self.path("out.html"), "wb") as out:
                done = self.run_with(args, shell_prefix="trap - XFSZ; ulimit -f 16; ",
                                     stdout=out, stderr=subprocess.PIPE)
            self.assertEqual(done.stderr,
                             b"polytag-filter: cannot write 'standard output': File too large\n")
            self.assertEqual(done.returncode, 2)
            self.assertEqual(len(self.read("out.html")), 16 * 1024)

    def test_closed_or_read_only_standard_output(self):
        # Said before any input is opened: a missing input is not reached.
        self.write("a.txt", b"$a$")
        for redirect in [">&-", "1</dev/null"]:
            for mode in FAILING_MODES:
                with self.subTest(redirect=redirect, mode=mode):
                    done = subprocess.run(
                        ["bash", "-c", 'exec "$0" "$@" ' + redirect, FILTER, *mode, "a.txt",
                         "missing.txt"], cwd=self.dir, stdin=subprocess.DEVNULL,
                        stderr=subprocess.PIPE, timeout=60)
                    self.assertEqual(done.stderr, b"polytag-filter: cannot write 'standard "
                                                  b"output': Bad file descriptor\n")
                    self.assertEqual(done.returncode, 2)

    def test_closed_standard_input(self):
        # Read where it is named or implied, and said before any output: the
        # file before it is not converted. A run that does not read it is
        # untouched.
        self.write("a.txt", b"$>a$")
        error = b"polytag-filter: cannot read 'standard input': Bad file descriptor\n"
        for mode in FAILING_MODES + [["--check"]]:
            for files, failing in [([], True), (["-"], True), (["a.txt", "-"], True),
                                   (["a.txt"], False)]:
                with self.subTest(mode=mode, files=files):
                    done = subprocess.run(["bash", "-c", 'exec "$0" "$@" <&-', FILTER, *mode,
                                           *files], cwd=self.dir, capture_output=True, timeout=60)
                    if failing:
                        self.assertEqual((done.returncode, done.stdout, done.stderr),
                                         (2, b"", error))
                    else:
                        self.assertEqual((done.returncode, done.stderr), (0, b""))
                        self.assertEqual(done.stdout != b"", "--check" not in mode)

    def test_notes_that_cannot_be_written(self):
        # The notes are what --check makes: losing them is a failure of the run.
        self.write("warn.txt", b"$>$ and $1$\n" * 5)
        self.write("clean.txt", b"$>/a$\n")
        cases = [("warn.txt", "2>&-", 2), ("warn.txt", "2>/dev/full", 2),
                 ("clean.txt", "2>&-", 0), ("clean.txt", "2>/dev/full", 0)]
        for name, redirect, status in cases:
            with self.subTest(name=name, redirect=redirect):
                done = subprocess.run(["bash", "-c", 'exec "$0" --check "$1" ' + redirect, FILTER,
                                       name], cwd=self.dir, stdin=subprocess.DEVNULL, timeout=60)
                self.assertEqual(done.returncode, status)


if __name__ == "__main__":
    if not html5lib:
        print(f"Reversed pages are not read as a browser reads them: {sys.executable} lacks"
              " html5lib (Debian: python3-html5lib)")
    unittest.main(verbosity=1)
