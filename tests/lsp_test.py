#!/usr/bin/env python3
"""polytag-lsp, the real program, driven over pipes by a scripted client:
the lifecycle and its exit statuses, positions in UTF-16 and UTF-8,
documents and their changes, diagnostics held against polytag-filter
--check, each quick fix applied and checked again, fix all, hover, the
settings and the project's file, Markdown, and malformed input of each kind.

Usage: lsp_test.py POLYTAG-LSP POLYTAG-FILTER DATA-DIRECTORY [unittest arguments]
POLYTAG_RUNNER runs the programs (wine for a Windows build).
"""
import json
import os
import shlex
import subprocess
import sys
import unittest

from harness import DocumentCase
from lsp_client import Client, frame

SERVER = os.path.abspath(sys.argv.pop(1))
FILTER = os.path.abspath(sys.argv.pop(1))
DATA = os.path.abspath(sys.argv.pop(1))
RUNNER = shlex.split(os.environ.get("POLYTAG_RUNNER", ""))
WINDOWS = os.environ.get("POLYTAG_WINDOWS") == "1"

UTF8 = {"general": {"positionEncodings": ["utf-8", "utf-16"]}}
# Curly quotes, a dash, an accented Latin letter and an astral character
# before the slip: each counts differently in bytes and in UTF-16 units.
SLIP_LINE = "<p>“Man” — é 𝔄 ἄνδρα: $a>/ndra$</p>\n"


def uri_of(path):
    if WINDOWS:
        return "file:///Z:" + path
    return "file://" + path


def position(text, offset, unit):
    """Line and character of the byte `offset` of the UTF-8 of `text`."""
    data = text.encode("utf-8")
    line = data[:offset].count(b"\n")
    start = data.rfind(b"\n", 0, offset) + 1
    before = data[start:offset]
    if unit == "utf-8":
        return line, len(before)
    return line, len(before.decode("utf-8").encode("utf-16-le")) // 2


def apply_edits(text, edits, unit):
    """`text` with the protocol's text edits applied, last first."""
    data = text.encode("utf-8")
    lines = data.split(b"\n")

    def offset(p):
        start = sum(len(l) + 1 for l in lines[:p["line"]])
        line = lines[p["line"]] if p["line"] < len(lines) else b""
        if unit == "utf-8":
            return start + p["character"]
        units = line.decode("utf-8").encode("utf-16-le")[:2 * p["character"]]
        return start + len(units.decode("utf-16-le").encode("utf-8"))

    spans = sorted(((offset(e["range"]["start"]), offset(e["range"]["end"]), e["newText"])
                    for e in edits), reverse=True)
    for begin, end, new in spans:
        data = data[:begin] + new.encode("utf-8") + data[end:]
    return data.decode("utf-8")


class Server(DocumentCase):
    def start(self, capabilities=None, **params):
        self.client = Client(RUNNER + [SERVER], cwd=self.dir)
        self.addCleanup(self.stop)
        if capabilities is not False:
            self.init = self.client.initialize(capabilities, **params)
        return self.client

    def stop(self):
        if self.client.process.poll() is None:
            self.client.process.kill()
            self.client.wait()

    def uri(self, name="page.html"):
        return uri_of(self.path(name))

    def filter_lines(self, text):
        """polytag-filter --check on `text`: (line, byte column, kind, message, name)."""
        self.write("checked.txt", text.encode("utf-8"))
        run = subprocess.run(RUNNER + [FILTER, "--check", "checked.txt"], cwd=self.dir,
                             stdin=subprocess.DEVNULL, capture_output=True)
        found = []
        for line in run.stderr.decode("utf-8").replace("\r\n", "\n").splitlines():
            place, kind, message = line.split(": ", 2)
            _, number, column = place.rsplit(":", 2)
            name = None
            if kind == "warning":
                message, name = message[:-1].rsplit(" [", 1)
            found.append((int(number) - 1, int(column) - 1, kind, message, name))
        return found


class Lifecycle(Server):
    def test_initialize_says_what_the_server_does(self):
        self.start()
        caps = self.init["result"]["capabilities"]
        self.assertEqual(caps["positionEncoding"], "utf-16")
        self.assertEqual(caps["textDocumentSync"]["change"], 2)
        self.assertTrue(caps["textDocumentSync"]["openClose"])
        self.assertTrue(caps["hoverProvider"])
        self.assertEqual(caps["codeActionProvider"]["codeActionKinds"],
                         ["quickfix", "source.fixAll.polytag"])
        self.assertEqual(self.init["result"]["serverInfo"]["name"], "polytag-lsp")
        self.assertEqual(self.client.finish(), 0)

    def test_exit_without_shutdown_is_status_1(self):
        self.start()
        self.client.notify("exit")
        self.assertEqual(self.client.wait(), 1)

    def test_a_client_that_goes_away_ends_the_server(self):
        for shut_down, status in ((False, 1), (True, 0)):
            with self.subTest(shut_down=shut_down):
                self.start()
                if shut_down:
                    self.client.request("shutdown")
                self.assertEqual(self.client.wait(), status)

    def test_requests_before_initialize_and_after_shutdown_are_refused(self):
        client = self.start(capabilities=False)
        self.assertEqual(client.request("textDocument/hover", {})["error"]["code"], -32002)
        client.initialize()
        self.assertIsNone(client.request("shutdown")["result"])
        self.assertEqual(client.request("textDocument/hover", {})["error"]["code"], -32600)
        client.notify("exit")
        self.assertEqual(client.wait(), 0)

    def test_unknown_requests_and_notifications(self):
        client = self.start()
        client.notify("polytag/unknown", {})
        client.notify("$/setTrace", {"value": "off"})
        answer = client.request("workspace/symbol", {"query": "x"})
        self.assertEqual(answer["error"]["code"], -32601)
        self.assertEqual(client.notes, [])  # the notifications got no answer
        self.assertEqual(client.finish(), 0)

    def test_a_cancelled_request_is_answered_as_cancelled(self):
        client = self.start()
        client.open(self.uri(), "$a$\n")
        hover = {"jsonrpc": "2.0", "id": 50, "method": "textDocument/hover",
                 "params": {"textDocument": {"uri": self.uri()},
                            "position": {"line": 0, "character": 1}}}
        cancel = {"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": 50}}
        client.write(frame(hover) + frame(cancel))
        self.assertEqual(client.answer(50)["error"]["code"], -32800)
        self.assertEqual(client.finish(), 0)

    def test_version_and_help(self):
        for option, first in (("--version", "polytag-lsp 1."), ("--help", "Usage: polytag-lsp")):
            run = subprocess.run(RUNNER + [SERVER, option], stdin=subprocess.DEVNULL,
                                 capture_output=True)
            self.assertEqual(run.returncode, 0)
            self.assertTrue(run.stdout.decode().startswith(first), run.stdout)
        run = subprocess.run(RUNNER + [SERVER, "--bad"], stdin=subprocess.DEVNULL,
                             capture_output=True)
        self.assertEqual(run.returncode, 2)
        self.assertIn(b"unknown option '--bad'", run.stderr)


class Malformed(Server):
    # Each message, and the error code of its answer (None: none can be
    # given, as no id could be read; the server says so in its log).
    CASES = [
        ("no Content-Length", b"Content-Type: x\r\n\r\n{}", None),
        ("a length that is no number", b"Content-Length: ten\r\n\r\n", None),
        ("a header line without a colon", b"hello\r\n\r\n", None),
        ("not JSON", frame(b"{\"jsonrpc\": \"2.0\", \"id\": 3,"), -32700),
        ("a JSON array", frame(b"[1, 2]"), -32600),
        ("no jsonrpc", frame({"id": 1007, "method": "shutdown"}), -32600),
        ("an id that is an object", frame({"jsonrpc": "2.0", "id": {}, "method": "x"}), -32600),
        ("a method that is a number", frame({"jsonrpc": "2.0", "id": 1008, "method": 5}), -32600),
        ("params of the wrong type",
         frame({"jsonrpc": "2.0", "id": 1009, "method": "textDocument/hover",
                "params": {"textDocument": {"uri": 5}, "position": "here"}}), -32602),
        ("a change to no open document",
         frame({"jsonrpc": "2.0", "method": "textDocument/didChange",
                "params": {"textDocument": {"uri": "file:///nowhere", "version": 2},
                           "contentChanges": [{"text": "x"}]}}), None),
        ("a version with a fraction",
         frame({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                "params": {"textDocument": {"uri": "file:///v.html", "languageId": "html",
                                            "version": 7.8e73, "text": "$a$"}}}), None),
        ("bytes that are not UTF-8", frame(b"{\"jsonrpc\": \"2.0\", \"id\": 1010, \"x\": \"\xff\"}"),
         -32700),
    ]

    def test_each_is_answered_and_the_server_goes_on(self):
        client = self.start()
        for name, data, code in self.CASES:
            with self.subTest(name):
                client.write(data)
                answer = client.request("workspace/symbol", {"query": ""})
                errors = [m for m in client.notes if "error" in m]
                logs = [m for m in client.notes if m.get("method") == "window/logMessage"]
                if code is None:
                    self.assertEqual(errors, [])
                    self.assertGreaterEqual(len(logs), 1, client.notes)
                else:
                    self.assertEqual([e["error"]["code"] for e in errors], [code])
                self.assertEqual(answer["error"]["code"], -32601)  # still answering
        self.assertEqual(client.finish(), 0)

    def test_a_message_split_anywhere_is_read_whole(self):
        client = self.start()
        data = frame({"jsonrpc": "2.0", "id": 99, "method": "shutdown"})
        for i in range(len(data)):
            client.write(data[i:i + 1])
        self.assertIsNone(client.answer(99)["result"])
        client.notify("exit")
        self.assertEqual(client.wait(), 0)


class Positions(Server):
    def test_the_slip_in_each_unit(self):
        offset = SLIP_LINE.encode().index(b"ndra$")  # the letter after the marks: the error's place
        letter = SLIP_LINE.encode().index(b"a>/")  # the letter the marks follow: the note's
        for capabilities, unit in ((None, "utf-16"), (UTF8, "utf-8"),
                                   ({"offsetEncoding": ["utf-8", "utf-16"]}, "utf-8")):
            with self.subTest(unit=unit, capabilities=capabilities):
                client = self.start(capabilities)
                result = self.init["result"]
                self.assertEqual(result["capabilities"]["positionEncoding"], unit)
                if capabilities and "offsetEncoding" in capabilities:
                    self.assertEqual(result["offsetEncoding"], unit)
                diagnostics = client.open(self.uri(), SLIP_LINE)["diagnostics"]
                self.assertEqual(len(diagnostics), 1)
                d = diagnostics[0]
                line, character = position(SLIP_LINE, offset, unit)
                self.assertEqual(d["range"]["start"], {"line": line, "character": character})
                self.assertEqual(d["range"]["end"], {"line": line, "character": character + 1})
                note = d["relatedInformation"][0]["location"]["range"]["start"]
                self.assertEqual((note["line"], note["character"]), position(SLIP_LINE, letter, unit))
                # A change typed in the same unit, after the astral character.
                at = position(SLIP_LINE, SLIP_LINE.encode().index("ἄ".encode()), unit)
                where = {"line": at[0], "character": at[1]}
                client.notify("textDocument/didChange", {
                    "textDocument": {"uri": self.uri(), "version": 2},
                    "contentChanges": [{"range": {"start": where, "end": where}, "text": "𝔄é"}]})
                changed = SLIP_LINE.replace("ἄ", "𝔄éἄ", 1)
                moved = client.diagnostics(self.uri())
                self.assertEqual(moved["version"], 2)
                line, character = position(changed, changed.encode().index(b"ndra$"), unit)
                self.assertEqual(moved["diagnostics"][0]["range"]["start"],
                                 {"line": line, "character": character})
                self.assertEqual(client.finish(), 0)


class Documents(Server):
    def test_full_and_incremental_changes_and_close(self):
        client = self.start()
        self.assertEqual(client.open(self.uri(), "$l/ogos$\n")["diagnostics"], [])
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": self.uri(), "version": 2},
            "contentChanges": [{"text": "one\n$>/andra$\n"},
                               {"range": {"start": {"line": 1, "character": 1},
                                          "end": {"line": 1, "character": 2}}, "text": ""}]})
        # "$>/andra$" less ">": "$/andra$", which has no breathing.
        published = client.diagnostics(self.uri())
        self.assertEqual(published["version"], 2)
        self.assertEqual([d["code"] for d in published["diagnostics"]], ["no-breathing"])
        client.notify("textDocument/didSave", {"textDocument": {"uri": self.uri()}})
        client.notify("textDocument/didClose", {"textDocument": {"uri": self.uri()}})
        self.assertEqual(client.diagnostics(self.uri())["diagnostics"], [])
        self.assertEqual(client.finish(), 0)

    def test_numbers_that_are_no_integers_change_nothing(self):
        client = self.start()
        client.open(self.uri(), "$l/ogos$")
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": self.uri(), "version": 7.8e73},
            "contentChanges": [{"text": "$*m^hnin$"}]})
        answer = client.request("textDocument/hover", {
            "textDocument": {"uri": self.uri()},
            "position": {"line": 1e300, "character": 0}})
        self.assertEqual(answer["error"]["code"], -32602)
        logs = [m["params"]["message"] for m in client.notes
                if m.get("method") == "window/logMessage"]
        self.assertTrue(any("'version' is not an integer" in m for m in logs), logs)
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": self.uri(), "version": 2},
            "contentChanges": [{"range": {"start": {"line": 0, "character": 8},
                                          "end": {"line": 0, "character": 8}}, "text": "x"}]})
        published = client.diagnostics(self.uri())
        self.assertEqual(published["version"], 2)
        self.assertEqual(published["diagnostics"], [])  # "$l/ogos$x", not the capital
        self.assertEqual(client.finish(), 0)

    def test_each_change_is_published_for_its_version(self):
        client = self.start()
        client.open(self.uri(), "")
        for version, text in ((2, "$l/ogos$"), (3, "$lo/gos$"), (4, "$*m^hnin$")):
            client.notify("textDocument/didChange", {
                "textDocument": {"uri": self.uri(), "version": version},
                "contentChanges": [{"text": text}]})
            published = client.diagnostics(self.uri())
            self.assertEqual(published["version"], version)
        self.assertEqual([d["code"] for d in published["diagnostics"]], ["beta-code"])
        self.assertEqual(client.finish(), 0)


class Diagnostics(Server):
    def test_as_polytag_filter_words_them_on_the_corpus_and_slips(self):
        texts = {name: open(os.path.join(DATA, name), encoding="utf-8").read()
                 for name in sorted(os.listdir(DATA)) if name.endswith(".pt.txt")}
        texts["slips"] = open(os.path.join(os.path.dirname(__file__), "fixtures",
                                           "lsp-slips.txt"), encoding="utf-8").read()
        client = self.start(UTF8)
        for name, text in texts.items():
            with self.subTest(name):
                diagnostics = client.open(self.uri(name + ".html"), text)["diagnostics"]
                lines = [l for l in self.filter_lines(text) if l[2] != "note"]
                notes = [l for l in self.filter_lines(text) if l[2] == "note"]
                got = [(d["range"]["start"]["line"], d["range"]["start"]["character"],
                        {1: "error", 2: "warning"}[d["severity"]], d["message"],
                        d["code"] if d["severity"] == 2 else None) for d in diagnostics]
                self.assertEqual(got, lines)
                self.assertTrue(all(d["source"] == "polytag" for d in diagnostics))
                related = [(r["location"]["range"]["start"]["line"],
                            r["location"]["range"]["start"]["character"], "note", r["message"],
                            None) for d in diagnostics for r in d.get("relatedInformation", [])]
                self.assertEqual(related, notes)
        self.assertGreater(len(got), 10)
        self.assertEqual(client.finish(), 0)

    def test_an_error_s_code_is_its_kind(self):
        client = self.start()
        d = client.open(self.uri(), "$<>a$ $/\\a$ $^n$\n")["diagnostics"]
        self.assertEqual([x["code"] for x in d],
                         ["mixed-breathings", "mixed-accents", "invalid-combination"])
        self.assertEqual(client.finish(), 0)

    def test_a_word_warning_covers_the_word(self):
        client = self.start()
        found = client.open(self.uri(), "$/andra ka\\i$\n")["diagnostics"]
        d = [x for x in found if x["code"] == "no-breathing"][0]
        self.assertEqual((d["range"]["start"]["character"], d["range"]["end"]["character"]),
                         (2, 7))
        self.assertEqual(client.finish(), 0)


# Each fix: the text, the fixed text, and the code that goes with the fix.
FIXES = [
    ("“Man” — é 𝔄 $a>/ndra$\n", "“Man” — é 𝔄 $>/andra$\n", "invalid-combination"),
    ("$lo/gos$\n", "$l/ogos$\n", "invalid-combination"),
    ("$*>/andra$\n", "$>/Andra$\n", "beta-code"),
    ("$a)ndra$\n", "$>andra$\n", "beta-code"),
    ("$l/ogoj$ $>/eu$\n", "$l/ogoj$ $e>/u$\n", "diphthong-marks"),
    ("$l/ogos]$\n", "$l/ogoj]$\n", "sigma-before-bracket"),
    ("It costs $20.\n", "It costs $$20.\n", "digit-section"),
    ("$kal\\oj.$\n", "$kal/oj.$\n", "grave-before-pause"),
    ("$*m^hnin$\n", "$M^hnin$\n", "beta-code"),
    ("$a)/ndra$\n", "$>/andra$\n", "beta-code"),
    ("<script>x = $('p');</script> $a$\n", "<script>x = $$('p');</script> $a$\n",
     "section-in-script"),
]


class QuickFixes(Server):
    def actions(self, client, uri, line, character, only=None):
        at = {"line": line, "character": character}
        context = {"diagnostics": []}
        if only:
            context["only"] = only
        return client.request("textDocument/codeAction", {
            "textDocument": {"uri": uri}, "range": {"start": at, "end": at},
            "context": context})["result"]

    def test_each_fix_applied_and_checked_again(self):
        for unit_capabilities, unit in ((None, "utf-16"), (UTF8, "utf-8")):
            client = self.start(unit_capabilities)
            for number, (text, fixed, code) in enumerate(FIXES):
                with self.subTest(text=text, unit=unit):
                    uri = self.uri("fix%d.html" % number)
                    found = client.open(uri, text)["diagnostics"]
                    target = [d for d in found if d["code"] == code][0]
                    start = target["range"]["start"]
                    actions = self.actions(client, uri, start["line"], start["character"],
                                           ["quickfix"])
                    self.assertEqual(len(actions), 1, actions)
                    action = actions[0]
                    self.assertEqual(action["kind"], "quickfix")
                    self.assertNotIn("command", action)
                    self.assertEqual(action["diagnostics"][0]["code"], code)
                    edits = action["edit"]["changes"][uri]
                    self.assertEqual(apply_edits(text, edits, unit), fixed)
                    client.notify("textDocument/didChange", {
                        "textDocument": {"uri": uri, "version": 2},
                        "contentChanges": [{"text": fixed}]})
                    again = client.diagnostics(uri)["diagnostics"]
                    self.assertNotIn(code, [d["code"] for d in again
                                            if d["range"]["start"] == start])
            self.assertEqual(client.finish(), 0)

    def test_fix_all_leaves_no_fixable_note(self):
        text = "".join(t for t, _, _ in FIXES)
        client = self.start()
        uri = self.uri()
        client.open(uri, text)
        actions = self.actions(client, uri, 0, 0, ["source.fixAll"])
        self.assertEqual([a["kind"] for a in actions], ["source.fixAll.polytag"])
        fixed = apply_edits(text, actions[0]["edit"]["changes"][uri], "utf-16")
        self.assertEqual(fixed, "".join(f for _, f, _ in FIXES))
        client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2},
                                                 "contentChanges": [{"text": fixed}]})
        client.diagnostics(uri)
        self.assertEqual(self.actions(client, uri, 0, 0), [])
        self.assertEqual(client.finish(), 0)

    def test_fix_all_goes_on_after_a_fix_uncovers_another(self):
        # The Beta Code capital written with its breathing leaves the accent after it.
        text = "$*)a/ndra$\n"
        client = self.start()
        client.open(self.uri(), text)
        action = self.actions(client, self.uri(), 0, 0, ["source"])[0]
        fixed = apply_edits(text, action["edit"]["changes"][self.uri()], "utf-16")
        self.assertEqual(fixed, "$>/Andra$\n")
        self.assertEqual(client.finish(), 0)


class Hover(Server):
    def hover(self, client, line, character):
        return client.request("textDocument/hover", {
            "textDocument": {"uri": self.uri()},
            "position": {"line": line, "character": character}})["result"]

    def test_the_greek_the_letter_and_the_key(self):
        text = "“Sing” 𝔄: $m^hnin >/aeide$ and $lo/goj$\n"
        client = self.start()
        client.open(self.uri(), text)
        _, at = position(text, text.encode().index(b"^h"), "utf-16")
        value = self.hover(client, 0, at)["contents"]["value"]
        self.assertTrue(value.startswith("μῆνιν ἄειδε\n"), value)
        self.assertIn("'^h' → ῆ\nU+1FC6 GREEK SMALL LETTER ETA WITH PERISPOMENI\n", value)
        self.assertIn("'^' types the circumflex", value)
        _, at = position(text, text.encode().index(b"j$"), "utf-16")
        value = self.hover(client, 0, at)["contents"]["value"]
        self.assertIn("'j' → ς\nU+03C2 GREEK SMALL LETTER FINAL SIGMA\n", value)
        # The final s of a word is a final sigma; inside it a medial one.
        self.assertIsNone(self.hover(client, 0, 2))  # outside the sections
        self.assertEqual(client.finish(), 0)

    def test_a_sigma_as_its_place_writes_it(self):
        text = "$lo/gos kai$\n"
        client = self.start()
        client.open(self.uri(), text)
        self.assertIn("U+03C2", self.hover(client, 0, 6)["contents"]["value"])
        self.assertIn("U+03BF", self.hover(client, 0, 5)["contents"]["value"])
        self.assertEqual(client.finish(), 0)


class Settings(Server):
    def codes(self, client, text, name="page.html", language="html"):
        return [d["code"] for d in client.open(self.uri(name), text, language)["diagnostics"]]

    def test_initialization_options_turn_a_warning_off(self):
        client = self.start(initializationOptions={"off": ["no-breathing"]})
        self.assertEqual(self.codes(client, "$/andra *m^hnin$\n"), ["beta-code"])
        self.assertEqual(client.finish(), 0)

    def test_did_change_configuration_sets_severities_and_notation(self):
        # "?" is the extended notation's dot below, and nothing in the standard one.
        forms = [
            {"polytag": {"severity": {"beta-code": "hint", "no-breathing": "off"},
                         "notation": "extended"}},
            {"warnings": {"beta-code": 4, "no-breathing": False}, "notation": "extended"},
            {"Wno": ["no-breathing"], "severity": {"beta-code": "hint"}, "notation": "extended"},
        ]
        for settings in forms:
            with self.subTest(settings):
                client = self.start()
                client.open(self.uri(), "$/andra *m^hnin$ $m? $\n")
                client.notify("workspace/didChangeConfiguration", {"settings": settings})
                d = client.diagnostics(self.uri())["diagnostics"]
                self.assertEqual([(x["code"], x["severity"]) for x in d],
                                 [("beta-code", 4), ("dot-below-key", 2), ("dropped-marks", 2)])
                self.assertEqual(client.finish(), 0)

    def test_a_bad_editor_setting_is_said_and_the_defaults_kept(self):
        client = self.start(initializationOptions={"notation": "greek", "off": ["no-breathing"]})
        warnings = [m for m in client.notes if m.get("method") == "window/showMessage"]
        self.assertEqual(len(warnings), 1, client.notes)
        self.assertIn("'notation' takes 'standard' or 'extended', not 'greek'",
                      warnings[0]["params"]["message"])
        self.assertEqual(self.codes(client, "$/andra$\n"), ["no-breathing"])
        self.assertEqual(client.finish(), 0)

    def test_the_project_file(self):
        self.write(".polytag.json", b'{"disable": ["-Wno-no-breathing"]}\n')
        client = self.start(rootUri=uri_of(self.dir))
        self.assertEqual(self.codes(client, "$/andra *m^hnin$\n"), ["beta-code"])
        self.assertEqual(client.finish(), 0)

    def test_a_bad_project_file_gets_one_warning_and_the_defaults(self):
        cases = [(b'{\n  "off": ["no-breathing"],\n  oops\n}\n', ":3:3: "),
                 (b'{\n  "notation": "greek"\n}\n', ":2:3: '"),
                 (b'[]', ":1:1: "),
                 (b'{"off": ["no-breathing",\n "no-such-warning"]}', ":2:2: unknown warning")]
        for content, place in cases:
            with self.subTest(content):
                self.write(".polytag.json", content)
                client = self.start(rootUri=uri_of(self.dir))
                warnings = [m for m in client.notes if m.get("method") == "window/showMessage"]
                self.assertEqual(len(warnings), 1, client.notes)
                self.assertEqual(warnings[0]["params"]["type"], 2)
                message = warnings[0]["params"]["message"]
                self.assertIn(".polytag.json" + place, message)
                self.assertIn("the defaults are kept", message)
                self.assertEqual(self.codes(client, "$/andra$\n"), ["no-breathing"])
                self.assertEqual(client.finish(), 0)


MARKDOWN = """# Notes

Maths stays maths: $x^2 + y$, and `a>/ndra` is code.

In a span: `a>/ndra`{.grc}, and [*>/andra]{.grc}; empty: []{.grc}; a price in one: `$5 m^hnin`{.grc}.

```{.grc}
m^hnin >/aeide
lo/gos
```

::: {.grc}
>/andra moi
:::
"""


class Languages(Server):
    def test_markdown_checks_only_what_the_pandoc_filter_converts(self):
        client = self.start(UTF8)
        d = client.open(self.uri("notes.md"), MARKDOWN, "markdown")["diagnostics"]
        data = MARKDOWN.encode()
        expected = [
            ("invalid-combination", data.index(b"ndra`{.grc}")),
            ("beta-code", data.index(b"*>/andra]")),
            ("digit-section", data.index(b"$5 m^hnin")),
            ("invalid-combination", data.index(b"gos\n```")),
        ]
        got = [(x["code"], x["range"]["start"]) for x in d]
        self.assertEqual(got, [(code, dict(zip(("line", "character"), position(MARKDOWN, at, "utf-8"))))
                               for code, at in expected])
        self.assertEqual(client.finish(), 0)

    def test_markdown_s_fixes_stay_in_their_spans(self):
        client = self.start()
        uri = self.uri("notes.md")
        client.open(uri, MARKDOWN, "markdown")
        at = {"line": 0, "character": 0}
        actions = client.request("textDocument/codeAction", {
            "textDocument": {"uri": uri}, "range": {"start": at, "end": {"line": 99, "character": 0}},
            "context": {"diagnostics": [], "only": ["quickfix"]}})["result"]
        # The marks moved, the capital typed; no '$$' in a span, where a '$' only closes the Greek.
        fixed = [apply_edits(MARKDOWN, a["edit"]["changes"][uri], "utf-16") for a in actions]
        self.assertEqual(fixed, [MARKDOWN.replace("`a>/ndra`{", "`>/andra`{"),
                                 MARKDOWN.replace("[*>/andra]", "[>/Andra]"),
                                 MARKDOWN.replace("lo/gos\n", "l/ogos\n")])
        self.assertEqual(client.finish(), 0)

    def test_other_languages_are_left_alone_unless_named(self):
        text = "$a>/ndra$ is \\LaTeX\n"
        client = self.start()
        self.assertEqual(client.open(self.uri("a.tex"), text, "latex")["diagnostics"], [])
        self.assertEqual(client.finish(), 0)
        client = self.start(initializationOptions={"languages": ["latex"]})
        self.assertEqual(len(client.open(self.uri("a.tex"), text, "latex")["diagnostics"]), 1)
        self.assertEqual(client.finish(), 0)


if __name__ == "__main__":
    unittest.main()
