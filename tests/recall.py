#!/usr/bin/env python3
"""How many of the slips people make `polytag-filter --check` catches.

Usage: recall.py POLYTAG-FILTER DATA-DIRECTORY [SEED]

Single-slip copies of the corpus's words, of fifteen kinds, each typed in
its own line of the corpus (one slip a line, the rest of the line kept),
all checked in one run. A slip is caught when a note stands on the
slipped word. Prints, per kind, how many were caught, and fails when a
kind, or all of them together, falls below its threshold. Seeded, so a run
gives the same slips every time; fixes are applied to the same documents
(applying every fix gives a document that checks without those notes).
"""
import os
import random
import re
import subprocess
import sys
import tempfile

FILTER, DATA = os.path.abspath(sys.argv[1]), sys.argv[2]
SEED = int(sys.argv[3]) if len(sys.argv) > 3 else 29
RUNNER = os.environ.get("POLYTAG_RUNNER", "").split()
PER_KIND = 400
TEXTS = ["iliad", "antigone", "apology", "thucydides-1"]

MARKS = "<>=/\\^|"
ACCENTS = "/\\^"
VOWELS = "aehiouwAEHIOUW"
WORD = re.compile(rb"(?:[<>=/\\^|]*[A-Za-z])+")
SECTION = re.compile(rb"\$([^$]*)\$")

# The least share caught, by kind; None where the rule needs a dictionary.
THRESHOLDS = {
    "accent forgotten": 0.90,
    "acute for grave": 0.90,
    "grave for acute": 0.90,
    "two accents": 0.90,
    "accent on the wrong syllable": 0.50,
    "circumflex for acute": 0.75,
    "wrong breathing": None,
    "'*' capital in the notation's order": 0.95,
    "marks after the letter before a vowel": 0.95,
    "iota subscript forgotten": None,
    "diaeresis forgotten": None,
    "breathing forgotten": None,
    "marks after the letter elsewhere": None,
    "Beta Code breathing after the letter": None,
    "final s before a bracket": None,
}
ALL_TOGETHER = 0.75


def letters(word):
    """[(marks, letter)] of a notation word."""
    return [(m.group(1), m.group(2)) for m in re.finditer(rb"([<>=/\\^|]*)([A-Za-z])", word)]


def join(parts):
    return b"".join(m + c for m, c in parts)


def vowel(c):
    return c in VOWELS.encode()


def has(marks, keys):
    return any(k in marks for k in keys.encode())


def syllable_starts(parts):
    """Indexes of the letters that begin a vowel group."""
    starts, i = [], 0
    diphthongs = [b"ai", b"ei", b"oi", b"ui", b"au", b"eu", b"ou", b"hu", b"wu"]
    while i < len(parts):
        if vowel(parts[i][1]):
            starts.append(i)
            if (i + 1 < len(parts) and (parts[i][1] + parts[i + 1][1]).lower() in diphthongs
                    and not parts[i][0] and b"=" not in parts[i + 1][0]):
                i += 1
        i += 1
    return starts


def accented(parts):
    return [i for i, (m, _) in enumerate(parts) if has(m, ACCENTS)]


def swap(marks, old, new):
    return marks.replace(old.encode(), new.encode())


# Each kind: the slipped word, or None when the word cannot take the slip.
# `after` is what follows the word in its section.
def accent_forgotten(parts, after, rng):
    if len(accented(parts)) != 1:
        return None
    return [(bytes(b for b in m if b not in ACCENTS.encode()), c) for m, c in parts]


def acute_for_grave(parts, after, rng):
    a = accented(parts)
    if len(a) != 1 or b"\\" not in parts[a[0]][0] or not re.match(rb" [<>=/\\^|]*[A-Za-z]", after):
        return None
    parts = list(parts)
    parts[a[0]] = (swap(parts[a[0]][0], "\\", "/"), parts[a[0]][1])
    return parts


def grave_for_acute(parts, after, rng):
    a = accented(parts)
    if len(a) != 1 or b"/" not in parts[a[0]][0] or not after.strip():
        return None  # a word at the line's end may keep its grave
    parts = list(parts)
    parts[a[0]] = (swap(parts[a[0]][0], "/", "\\"), parts[a[0]][1])
    return parts


def two_accents(parts, after, rng):
    a = accented(parts)
    others = [i for i in syllable_starts(parts) if a and i != a[0] and not parts[i][0]]
    if len(a) != 1 or not others:
        return None
    i = rng.choice(others)
    parts = list(parts)
    parts[i] = (b"/", parts[i][1])
    return parts


def wrong_syllable(parts, after, rng):
    a = accented(parts)
    starts = syllable_starts(parts)
    if len(a) != 1 or a[0] not in starts or len(starts) < 2:
        return None
    k = starts.index(a[0])
    choices = [j for j in (k - 1, k + 1) if 0 <= j < len(starts) and not parts[starts[j]][0]]
    if not choices:
        return None
    j = starts[rng.choice(choices)]
    mark = bytes(b for b in parts[a[0]][0] if b in ACCENTS.encode())
    parts = list(parts)
    parts[a[0]] = (bytes(b for b in parts[a[0]][0] if b not in ACCENTS.encode()), parts[a[0]][1])
    parts[j] = (mark, parts[j][1])
    return parts


def circumflex_for_acute(parts, after, rng):
    a = accented(parts)
    if len(a) != 1 or b"/" not in parts[a[0]][0]:
        return None
    parts = list(parts)
    parts[a[0]] = (swap(parts[a[0]][0], "/", "^"), parts[a[0]][1])
    return parts


def wrong_breathing(parts, after, rng):
    m, c = parts[0]
    parts = list(parts)
    if c in b"rR" and b"<" in m:
        parts[0] = (swap(m, "<", ""), c)
    elif c in b"uU" and b"<" in m:
        parts[0] = (swap(m, "<", ">"), c)
    elif b"<" in m:
        parts[0] = (swap(m, "<", ">"), c)
    elif b">" in m:
        parts[0] = (swap(m, ">", "<"), c)
    else:
        return None
    return parts


def star_capital(parts, after, rng):
    m, c = parts[0]
    if not (b"A"[0] <= c[0] <= b"Z"[0]):
        return None
    return [(b"", b"*"), (m, c.lower())] + list(parts[1:])


def marks_after_before_vowel(parts, after, rng):
    # A word's first vowel, with its breathing, before another vowel: ἀείδω.
    if len(parts) < 2 or not has(parts[0][0], "<>") or not vowel(parts[0][1]) \
            or not vowel(parts[1][1]) or parts[1][0]:
        return None
    return [(b"", parts[0][1]), (parts[0][0], parts[1][1])] + list(parts[2:])


def remove_key(key):
    def slip(parts, after, rng):
        found = [i for i, (m, _) in enumerate(parts) if key.encode() in m]
        if not found:
            return None
        i = rng.choice(found)
        parts = list(parts)
        parts[i] = (swap(parts[i][0], key, ""), parts[i][1])
        return parts
    return slip


def breathing_forgotten(parts, after, rng):
    starts = syllable_starts(parts)
    if not starts or starts[0] != 0:
        return None
    for i in (0, 1):
        if i < len(parts) and has(parts[i][0], "<>"):
            parts = list(parts)
            parts[i] = (bytes(b for b in parts[i][0] if b not in b"<>"), parts[i][1])
            return parts
    return None


def marks_after_elsewhere(parts, after, rng):
    for i in range(len(parts) - 1):
        if parts[i][0] and vowel(parts[i][1]) and not vowel(parts[i + 1][1]) \
                and not parts[i + 1][0] and parts[i + 1][1] not in b"rs":
            out = list(parts)
            out[i] = (b"", parts[i][1])
            out[i + 1] = (parts[i][0], parts[i + 1][1])
            return out
    return None


# The notation's mark keys as Beta Code types them, after the letter.
BETA_CODE = {b">"[0]: b")", b"<"[0]: b"(", b"/"[0]: b"/", b"\\"[0]: b"\\", b"^"[0]: b"=",
             b"|"[0]: b"|", b"="[0]: b"+"}


def beta_code_breathing(parts, after, rng):
    # The whole of a first letter's marks after it, its breathing first: a)/ndra.
    m, c = parts[0]
    if not has(m, "<>") or not vowel(c):
        return None
    breathing = bytes(b for b in m if b in b"<>")
    rest = bytes(b for b in m if b not in b"<>")
    typed = b"".join(BETA_CODE[b] for b in breathing + rest)
    return [(b"", c), (b"", typed)] + list(parts[1:])


def final_s_bracket(parts, after, rng):
    if parts[-1][1] != b"s" or len(parts) < 3:
        return None
    return [(b"", b"[")] + list(parts[:-1]) + [(b"", b"s"), (b"", b"]")]


KINDS = [
    ("accent forgotten", accent_forgotten),
    ("acute for grave", acute_for_grave),
    ("grave for acute", grave_for_acute),
    ("two accents", two_accents),
    ("accent on the wrong syllable", wrong_syllable),
    ("circumflex for acute", circumflex_for_acute),
    ("wrong breathing", wrong_breathing),
    ("'*' capital in the notation's order", star_capital),
    ("marks after the letter before a vowel", marks_after_before_vowel),
    ("iota subscript forgotten", remove_key("|")),
    ("diaeresis forgotten", remove_key("=")),
    ("breathing forgotten", breathing_forgotten),
    ("marks after the letter elsewhere", marks_after_elsewhere),
    ("Beta Code breathing after the letter", beta_code_breathing),
    ("final s before a bracket", final_s_bracket),
]


def standalone(line, inside):
    """`line` as a document of its own, its sections closed where it ends
    inside one and opened where it starts inside one; and whether the next
    line starts inside a section."""
    i, starts_inside = 0, inside
    while i < len(line):
        if line[i:i + 1] == b"$":
            if not inside and line[i + 1:i + 2] == b"$":
                i += 2
                continue
            inside = not inside
        i += 1
    text = (b"$" if starts_inside else b"") + line + (b"$" if inside else b"")
    return text, inside


def corpus_lines():
    lines = []
    for name in TEXTS:
        with open(os.path.join(DATA, name + ".pt.txt"), "rb") as f:
            text = f.read()
        body = text.split(b"<!-- polytag-corpus begin -->\n")[1].split(b"<!-- polytag-corpus end -->")[0]
        inside = False
        for line in body.split(b"\n"):
            whole, inside = standalone(line, inside)
            if b"$" in whole:
                lines.append(whole)
    return lines


def words_of(line):
    """(start, end, word, after) of each word in the sections of `line`."""
    for s in SECTION.finditer(line):
        body, base = s.group(1), s.start(1)
        for w in WORD.finditer(body):
            yield base + w.start(), base + w.end(), w.group(0), body[w.end():]


def make_slips(rng):
    lines = corpus_lines()
    candidates = [(n, w) for n, line in enumerate(lines) for w in words_of(line)]
    slips = []
    for kind, make in KINDS:
        rng.shuffle(candidates)
        made = 0
        for n, (start, end, word, after) in candidates:
            if made == PER_KIND:
                break
            parts = letters(word)
            if join(parts) != word:
                continue
            slipped = make(parts, after, rng)
            if slipped is None:
                continue
            typed = join(slipped)
            line = lines[n][:start] + typed + lines[n][end:]
            slips.append((kind, line, start + 1, start + len(typed)))
            made += 1
    return slips


def check(document, *args):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "slips.txt")
        with open(path, "wb") as f:
            f.write(document)
        done = subprocess.run(RUNNER + [FILTER, "--check", *args, "slips.txt"], cwd=d,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
    return done.stderr.replace(b"\r\n", b"\n")


NOTE = re.compile(rb"^slips\.txt:(\d+):(\d+): (error|warning|note): (.*)$", re.M)


def caught(slips, notes):
    places = {}
    for m in NOTE.finditer(notes):
        if m.group(3) != b"note":
            places.setdefault(int(m.group(1)), []).append(int(m.group(2)))
    return [any(first <= col <= last for col in places.get(i + 1, []))
            for i, (_, _, first, last) in enumerate(slips)]


FIX = re.compile(rb"^slips\.txt:(\d+):(\d+): note: replace '(.*)' with '(.*)'$", re.M)
HINT = re.compile(rb"^slips\.txt:(\d+):(\d+): note: marks go before their letter: '(.*)'$", re.M)
WARNING = re.compile(rb"^slips\.txt:(\d+):(\d+): (?:warning|error): .*?(\[[a-z-]+\])?$")


def fixes_of(notes):
    """(line, column, old, new, the note fixed) of each fix of `notes`: the
    notes that say what to replace, and the hints of marks typed after
    their letter, whose letter and keys trade places."""
    found, fixed = [], None
    for text in notes.split(b"\n"):
        m = WARNING.match(text)
        if m:
            fixed = (int(m.group(1)), int(m.group(2)), m.group(3))
            continue
        m = FIX.match(text)
        if m:
            found.append((int(m.group(1)), int(m.group(2)), m.group(3), m.group(4), fixed))
        m = HINT.match(text)
        if m:
            new = m.group(3)
            found.append((int(m.group(1)), int(m.group(2)), new[-1:] + new[:-1], new, fixed))
    return found


def applied(document, notes):
    """The document with every fix of `notes` applied, and where the notes
    they fix would stand in it."""
    lines = document.split(b"\n")
    fixes = fixes_of(notes)
    for line, column, old, new, _ in sorted(fixes, key=lambda f: (f[0], f[1]), reverse=True):
        text = lines[line - 1]
        assert text[column - 1:column - 1 + len(old)] == old, (line, column, old, text)
        lines[line - 1] = text[:column - 1] + new + text[column - 1 + len(old):]
    moved = set()
    for _, _, _, _, (line, column, name) in fixes:
        shift = sum(len(n) - len(o) for l, c, o, n, _ in fixes if l == line and c < column)
        moved.add((line, column + shift, name))
    return b"\n".join(lines), moved


def left_over(fixed_document, moved):
    """The notes fixed that the fixed document still gives."""
    left = []
    for text in check(fixed_document).split(b"\n"):
        m = WARNING.match(text)
        if m and (int(m.group(1)), int(m.group(2)), m.group(3)) in moved:
            left.append(text)
    return left


def main():
    slips = make_slips(random.Random(SEED))
    document = b"\n".join(line for _, line, _, _ in slips) + b"\n"
    notes = check(document)
    found = caught(slips, notes)
    failures = []
    print("%-40s %9s %7s %s" % ("slip", "caught", "share", "threshold"))
    total = hits = 0
    for kind, _ in KINDS:
        results = [f for (k, _, _, _), f in zip(slips, found) if k == kind]
        share = sum(results) / len(results) if results else 0.0
        total += len(results)
        hits += sum(results)
        need = THRESHOLDS[kind]
        print("%-40s %4d/%4d %6.1f%% %s" % (kind, sum(results), len(results), 100 * share,
                                            "%.0f%%" % (100 * need) if need else ""))
        if len(results) < 300:
            failures.append("%s: only %d slips made" % (kind, len(results)))
        if need and share < need:
            failures.append("%s: %.1f%% caught, below %.0f%%" % (kind, 100 * share, 100 * need))
    print("%-40s %4d/%4d %6.1f%% %.0f%%" % ("all together", hits, total, 100 * hits / total,
                                            100 * ALL_TOGETHER))
    if hits / total < ALL_TOGETHER:
        failures.append("all together: %.1f%% caught" % (100 * hits / total))
    # Every fix applied: none of the fixed notes is left.
    fixed, moved = applied(document, notes)
    left = left_over(fixed, moved)
    print("fixes applied: %d; notes they fixed still given: %d" % (len(moved), len(left)))
    if not moved or left:
        failures.append("applying the fixes leaves %d of their notes: %r" % (len(left), left[:3]))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
