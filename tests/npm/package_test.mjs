// The installed npm package against polytag-filter: the same bytes for the
// corpus in every form, the same way back, the same notes and reports.
// Run from a folder where `npm install ./polytag-VERSION.tgz` put the package.
// Usage: node package_test.mjs POLYTAG-FILTER REPOSITORY
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { test } from "node:test";

import { check, ConversionError, convert, options, reverse, version, warnings } from "polytag";

const [filter, repository] = process.argv.slice(2);
const data = join(repository, "tests", "data");
const fixtures = join(repository, "tests", "fixtures");
const decoder = new TextDecoder("utf-8", { fatal: true });

// polytag-filter on a file named as it is in its folder, standard input closed.
function cli(options, path) {
  const names = path ? [basename(path)] : [];
  const done = spawnSync(filter, [...options, ...names], {
    cwd: path ? dirname(path) : undefined,
    stdio: ["ignore", "pipe", "pipe"],
    maxBuffer: 1 << 28,
  });
  if (done.error) throw done.error;
  return { stdout: done.stdout, stderr: done.stderr.toString(), status: done.status };
}

function files(folder, ending) {
  return readdirSync(folder).filter((name) => name.endsWith(ending)).sort()
    .map((name) => join(folder, name));
}

// A note as polytag-filter prints it, with its column in bytes.
function line(path, note) {
  const named = note.severity === "warning" ? ` [${note.name}]` : "";
  return `${path}:${note.line}:${note.byteColumn}: ${note.severity}: ${note.message}${named}\n`;
}

// The column in the text's unit of a place whose column counts bytes:
// UTF-16 units of a string, bytes of bytes; past a line's end, a unit a byte.
function columnIn(text, lineNumber, byteColumn) {
  if (typeof text !== "string") return byteColumn;
  const before = Buffer.from(text.split("\n")[lineNumber - 1] ?? "").subarray(0, byteColumn - 1);
  return new TextDecoder().decode(before).replace(/\uFFFD$/, "").length +
    (byteColumn - 1 - before.length) + 1;
}

function assertColumns(text, notes, what) {
  assert.deepEqual(notes.map((n) => n.column),
                   notes.map((n) => columnIn(text, n.line, n.byteColumn)), what);
}

// convert's options for each form, with polytag-filter's.
const forms = [
  [{ to: "html" }, []],
  [{ to: "utf8" }, ["--to=utf8"]],
  [{ to: "utf8", nfc: true }, ["--to=utf8", "--nfc"]],
  [{ to: "html", nfc: true }, ["--nfc"]],
  [{ to: "html", nfd: true }, ["--nfd"]],
  [{ to: "utf8", nfd: true }, ["--to=utf8", "--nfd"]],
];

test("the corpus converts to the program's bytes in every form", () => {
  for (const page of files(data, ".pt.txt")) {
    const bytes = readFileSync(page);
    for (const [options, flags] of forms) {
      const expected = cli(flags, page);
      assert.equal(expected.status, 0);
      const what = `${basename(page)} ${flags.join(" ")}`;
      assert.ok(Buffer.from(convert(new Uint8Array(bytes), options)).equals(expected.stdout), what);
      assert.equal(convert(decoder.decode(bytes), options), decoder.decode(expected.stdout), what);
    }
  }
});

test("the corpus goes back as the program takes it back, warnings and all", () => {
  for (const notation of ["standard", "extended"]) {
    for (const page of files(data, ".grc.txt")) {
      const expected = cli(["--reverse", "--notation=" + notation], page);
      assert.equal(expected.status, 0);
      const bytes = readFileSync(page);
      for (const text of [new Uint8Array(bytes), decoder.decode(bytes)]) {
        const warned = [], notes = [];
        const onWarning = (note) => warned.push(line(basename(page), note)) && notes.push(note);
        const out = reverse(text, { onWarning, notation });
        assertColumns(text, notes, basename(page));
        const outBytes = typeof out === "string" ? Buffer.from(out) : Buffer.from(out);
        assert.ok(outBytes.equals(expected.stdout), basename(page) + " " + notation);
        assert.equal(warned.join(""), expected.stderr);
      }
    }
  }
});

test("a character without notation is left as it was, with its note", () => {
  const warned = [];
  assert.equal(reverse("α\nϲ", { onWarning: (note) => warned.push(note) }), "$a$\nϲ");
  assert.deepEqual(warned, [{ line: 2, column: 1, byteColumn: 1, severity: "warning",
                              name: "no-notation",
                              message: "no notation for U+03F2 GREEK LUNATE SIGMA SYMBOL" }]);
});

test("check gives the program's notes", () => {
  for (const fixture of files(join(fixtures, "check"), ".txt")) {
    const expected = cli(["--check"], fixture);
    const bytes = readFileSync(fixture);
    for (const text of [new Uint8Array(bytes), decoder.decode(bytes)]) {
      const notes = check(text);
      assert.equal(notes.map((note) => line(basename(fixture), note)).join(""), expected.stderr);
      assertColumns(text, notes, basename(fixture));
      assert.equal(expected.status, notes.some((note) => note.severity === "error") ? 1 : 0);
      assert.ok(notes.every((note) => (note.name === null) === (note.severity === "error")));
    }
  }
});

test("the extended notation converts and checks as the program does", () => {
  const page = join(fixtures, "extended-notation.txt");
  const bytes = readFileSync(page);
  for (const [options, flags] of forms) {
    const expected = cli(["--notation=extended", ...flags], page);
    assert.equal(expected.status, 0);
    const extended = convert(decoder.decode(bytes), { ...options, notation: "extended" });
    assert.equal(extended, decoder.decode(expected.stdout), flags.join(" "));
  }
  // A question mark that dots a letter, and macron and breve together.
  const slips = join(fixtures, "extended-slips.txt");
  for (const notation of ["standard", "extended"]) {
    const expected = cli([`--notation=${notation}`, "--check"], slips);
    assert.equal(expected.status, notation === "extended" ? 1 : 0);
    const notes = check(readFileSync(slips, "utf8"), { notation });
    assert.equal(notes.map((note) => line(basename(slips), note)).join(""), expected.stderr);
  }
  assert.throws(() => convert("$a$", { notation: "beta" }),
                { name: "RangeError", message: "polytag: 'notation' takes 'standard' or 'extended', not 'beta'" });
});

test("every option of the table and each of its values is the program's", () => {
  const page = join(data, "antigone.pt.txt");
  const bytes = readFileSync(page);
  assert.deepEqual(options.map((option) => option.name).sort(),
                   ["elision", "mark-lang", "nfc", "nfd", "notation", "to"]);
  for (const option of options) {
    for (const value of option.values) {
      const given = { [option.name]: option.isSwitch ? value.name === "true" : value.name };
      const flags = !option.isSwitch ? [`--${option.name}=${value.name}`]
        : value.name === "true" ? [`--${option.name}`] : [];
      const expected = cli(flags, page);
      assert.equal(expected.status, 0, flags.join(" "));
      assert.ok(Buffer.from(convert(new Uint8Array(bytes), given)).equals(expected.stdout),
                `${option.name}=${value.name}`);
      assert.ok(value.title, `${option.name}=${value.name} has a title`);
    }
    // The program's own words for a value it lacks, without its "--".
    const refused = cli([`--${option.name}=latin`], page).stderr;
    const words = /^polytag-filter: (.*)\n/.exec(refused)?.[1].replaceAll("'--", "'");
    const expected = option.isSwitch ? `'${option.name}' takes 'false' or 'true', not 'latin'`
      : words;
    assert.throws(() => convert("$a$", { [option.name]: "latin" }),
                  { name: "RangeError", message: `polytag: ${expected}` });
  }
  assert.throws(() => convert("$a$", { tol: "utf8" }),
                { name: "TypeError", message: "polytag: unknown option 'tol'; convert's options" +
                                             ` are ${options.map((o) => `'${o.name}'`).join(", ")}` });
  assert.throws(() => check("$a$", { nfc: true, nfd: true }),
                { name: "RangeError",
                  message: "polytag: 'nfc' and 'nfd' are two different forms: give one" });
});

test("each elision mark, --to=xml and --mark-lang are the program's, both ways", () => {
  const page = "<title>$d' >all/a$</title><script>var s = '$a$';</script>\n" +
    "<p title=\"$t/od'$\">$m^hnin >/aeide qe/a$, $t/od' >/epos$ -- $$5</p>\n";
  const dir = mkdtempSync(join(tmpdir(), "polytag-conventions-"));
  const typed = join(dir, "page.txt");
  writeFileSync(typed, page);
  for (const elision of ["psili", "apostrophe", "koronis", "modifier"]) {
    for (const to of ["html", "utf8", "xml"]) {
      for (const markLang of [false, true]) {
        const flags = [`--elision=${elision}`, `--to=${to}`, ...(markLang ? ["--mark-lang"] : [])];
        const expected = cli(flags, typed);
        assert.equal(expected.status, 0);
        const given = { elision, to, "mark-lang": markLang };
        assert.equal(convert(page, given), decoder.decode(expected.stdout), flags.join(" "));
        const converted = join(dir, "page.html");
        writeFileSync(converted, expected.stdout);
        const back = cli(["--reverse", `--elision=${elision}`], converted);
        assert.equal(reverse(decoder.decode(expected.stdout), { elision }),
                     decoder.decode(back.stdout), `back from ${flags.join(" ")}`);
      }
    }
  }
  rmSync(dir, { recursive: true });
  assert.throws(() => convert("$a$", { elision: "quote" }),
                { name: "RangeError", message: "polytag: 'elision' takes 'psili', 'apostrophe', " +
                  "'koronis' or 'modifier', not 'quote'" });
});

test("check leaves out the warnings named, as -Wno-NAME does", () => {
  const text = "$logos$ $>ou$ $kal/os >an/hr$";
  const names = (notes) => notes.filter((n) => n.severity === "warning").map((n) => n.name);
  assert.deepEqual(names(check(text)), ["no-accent", "no-accent", "diphthong-marks",
                                        "acute-before-word"]);
  assert.deepEqual(names(check(text, { silence: ["no-accent", "acute-before-word"] })),
                   ["diphthong-marks"]);
  assert.deepEqual(names(check(text, { silence: "no-accent" })),
                   ["diphthong-marks", "acute-before-word"]);
  const refused = cli(["--check", "-Wno-no-acent"]).stderr;
  const words = refused.split("\n").slice(0, -2).join("\n").replace(/^polytag-filter: /, "");
  assert.throws(() => check(text, { silence: ["no-acent"] }),
                { name: "RangeError", message: `polytag: ${words}` });
  assert.ok(warnings.includes("no-accent") && warnings.includes("dropped-marks"));
});

test("a mistake throws a ConversionError at the program's place", () => {
  const report = /^([^:]+):(\d+):(\d+): error: (.*)\n$/;
  for (const fixture of files(join(fixtures, "report"), ".txt")) {
    for (const [options, flags] of forms.slice(0, 2)) {
      const expected = cli(flags, fixture);
      assert.equal(expected.status, 1);
      const [, , lineNumber, column, reason] = report.exec(expected.stderr);
      const bytes = readFileSync(fixture);
      for (const text of [new Uint8Array(bytes), decoder.decode(bytes)]) {
        assert.throws(() => convert(text, options), (error) => {
          assert.ok(error instanceof ConversionError);
          assert.deepEqual([error.line, error.byteColumn, error.reason],
                           [Number(lineNumber), Number(column), reason]);
          assert.equal(error.column, columnIn(text, error.line, error.byteColumn));
          assert.equal(error.message, `${lineNumber}:${error.column}: ${reason}`);
          // What was converted before the mistake, as the program writes it.
          assert.ok(Buffer.from(error.output).equals(expected.stdout));
          assert.equal(typeof error.output, typeof text);
          return true;
        }, basename(fixture));
      }
    }
  }
});

test("text that no conversion can take is refused, saying why", () => {
  const cases = [
    [() => convert("$a$ \uD800"), TypeError, /lone surrogate, U\+D800, at index 4/],
    [() => reverse("x".repeat(100000) + "\uDFFF"), TypeError, /U\+DFFF, at index 100000/],
    [() => check("\uDC00\uD800"), TypeError, /U\+DC00, at index 0/],
    [() => convert("$a$", { to: "latin" }), RangeError, /^polytag: 'to' takes 'html', 'utf8' or 'xml', not 'latin'$/],
    [() => convert(42), TypeError, /a string or a Uint8Array/],
    [() => check(["$a$"]), TypeError, /a string or a Uint8Array/],
  ];
  for (const [call, type, message] of cases) assert.throws(call, { name: type.name, message });
  // A pair is one character, not a lone half.
  assert.equal(convert("\uD83D\uDE00 $a$"), "\u{1F600} &alpha;");
});

test("bytes give bytes, whatever their encoding outside the Greek", () => {
  const out = convert(new Uint8Array([0x24, 0x61, 0x24, 0x20, 0xff]));
  assert.ok(out instanceof Uint8Array);
  assert.deepEqual([...out], [...Buffer.from("&alpha; "), 0xff]);
});

// A string's UTF-8 goes straight into the engine's memory: its widest
// characters, three bytes a UTF-16 unit and four a pair, whole to the last.
test("a string of the widest UTF-8 converts as its bytes do", () => {
  const encoder = new TextEncoder();
  for (const wide of ["€", "\u{1F600}", "x", "ά"]) {
    for (const text of [wide.repeat(100_000) + "$a$", "$a$" + wide, wide, ""]) {
      for (const [options] of forms) {
        const expected = decoder.decode(convert(encoder.encode(text), options));
        assert.equal(convert(text, options), expected, `${wide} ${text.length} ${options.to}`);
      }
    }
  }
});

test("one call's text does not reach the next", () => {
  assert.throws(() => convert("$<>a$"), ConversionError);
  assert.equal(convert("$b$"), "&beta;");
  assert.deepEqual(check("$b$"), []);
  assert.equal(convert(new Uint8Array(0)).length, 0);
});

test("the version is the program's", () => {
  assert.equal(cli(["--version"]).stdout.toString(), `polytag-filter ${version}\n`);
});

// Each example of the READMEs, `convert(...);  // 'result'`, the result on
// the line or on the next, gives its result.
test("the READMEs' examples hold", () => {
  const example = /^\s*((?:convert|reverse)\(.*\));\s*(?:\/\/ ('.*'))?$/;
  const result = /^\/\/ ('.*')$/;
  let tried = 0;
  for (const readme of ["README.md", join("npm", "README.md")]) {
    const lines = readFileSync(join(repository, readme), "utf8").split("\n");
    lines.forEach((text, i) => {
      const found = example.exec(text);
      const shown = found && (found[2] || result.exec(lines[i + 1] ?? "")?.[1]);
      if (!shown) return;
      const call = new Function("convert", "reverse", `return ${found[1]};`);
      assert.equal(call(convert, reverse), JSON.parse(shown.replace(/^'|'$/g, '"')), text);
      tried++;
    });
  }
  assert.ok(tried >= 4, `${tried} examples found`);
});

// Curly quotes, a dash, é and an astral letter (two UTF-16 units) before
// the slips: a string's column indexes its line, a Uint8Array's its bytes.
const page = "“Wine” — é 𝔊: $a>/ndra$ and $<>a$\nline two: «ἄνδρα» $>^/a$\n";

test("a string's columns index the character they name, bytes' their byte", () => {
  const lines = page.split("\n");
  const bytes = new TextEncoder().encode(page);
  const notes = check(page.repeat(3)), byBytes = check(bytes);
  assert.ok(notes.length > 4);
  assert.ok(notes.some((n) => n.column !== n.byteColumn));
  for (const [i, note] of notes.slice(0, byBytes.length).entries()) {
    assert.equal(note.byteColumn, byBytes[i].byteColumn);
    assert.equal(byBytes[i].column, byBytes[i].byteColumn);
    const named = Buffer.from(lines[note.line - 1]).subarray(note.byteColumn - 1).toString();
    assert.equal(lines[note.line - 1].slice(note.column - 1)[0], named[0], JSON.stringify(note));
  }
  assert.deepEqual(check("ἄνδρα $a>/ndra$").map((n) => n.column), [11, 8]);
  assert.throws(() => convert(page), (error) => {
    assert.equal(lines[error.line - 1].slice(error.column - 1, error.column), "n");
    assert.deepEqual([error.column, error.byteColumn], [20, 29]);  // 𝔊 is two units
    return true;
  });
  assert.throws(() => convert(bytes), { column: 29, byteColumn: 29 });
});

test("an option that a function does not take is a TypeError naming it and those it takes", () => {
  // The table's options, as the module gives them.
  const known = options.map((o) => `'${o.name}'`).join(", ");
  assert.ok(known.startsWith("'to', 'nfc', 'nfd', 'notation'"), known);
  const cases = [
    [() => convert("$a$", { notaton: "extended" }),
     `polytag: unknown option 'notaton'; convert's options are ${known}`],
    [() => check("$a$", { notation: "standard", Notation: "extended" }),
     `polytag: unknown option 'Notation'; check's options are ${known}, 'silence'`],
    [() => reverse("α", { onwarning() {} }),
     `polytag: unknown option 'onwarning'; reverse's options are ${known}, 'onWarning'`],
    [() => convert("$a$", "utf8"), "polytag: convert's options must be an object, not utf8"],
  ];
  for (const [call, message] of cases) assert.throws(call, { name: "TypeError", message });
  assert.equal(convert("$a$", { to: "utf8", notation: undefined }), "α");
});

test("require() gives the same package to CommonJS", () => {
  const required = createRequire(import.meta.url)("polytag");
  assert.equal(required.convert("$m^hnin$", { to: "utf8" }), "μῆνιν");
  assert.equal(required.version, version);
  assert.deepEqual(required.check(page), check(page));
  assert.throws(() => required.convert("$<>a$"), required.ConversionError);
  // From a CommonJS file of the user's, as Node.js 18 and later load one.
  writeFileSync("use.cjs", 'const { convert } = require("polytag");\n' +
                'process.stdout.write(convert("$qe/a$", { to: "utf8" }));\n');
  const done = spawnSync(process.execPath, ["use.cjs"], { stdio: ["ignore", "pipe", "pipe"] });
  assert.equal(done.stderr.toString(), "");
  assert.equal(done.stdout.toString(), convert("$qe/a$", { to: "utf8" }));
});

// An engine that ran out of memory is replaced, and the replaced one, its
// heap of more than a gigabyte with it, goes: after gc() the process holds
// what a fresh module holds. Each form of the package, in a process of its own.
test("an engine replaced after running out of memory is released", () => {
  const measure = `
    const settle = async () => {
      for (let i = 0; i < 4; ++i) { gc(); await new Promise((done) => setTimeout(done, 20)); }
      const m = process.memoryUsage();
      return { rss: m.rss, wasm: m.external + m.arrayBuffers };
    };
    // 300 MB of letters, each of which is seven bytes out: more than the
    // engine's memory holds, however well it foretells its output.
    const big = () => "$" + "a".repeat(3e8) + "$";
    const run = async ({ convert }) => {
      convert("$a$");
      // The fresh module's process has made and encoded the text too.
      new TextEncoder().encode(big());
      const fresh = await settle();
      let stopped = false;
      try { convert(big()); } catch (error) { stopped = error instanceof RangeError; }
      const again = convert("$a$");
      const after = await settle();
      process.stdout.write(JSON.stringify({ stopped, again, fresh, after }));
    };`;
  const forms = [["--input-type=module", `${measure} run(await import("polytag"));`],
                 ["--input-type=commonjs", `${measure} run(require("polytag"));`]];
  for (const [type, script] of forms) {
    const done = spawnSync(process.execPath, ["--expose-gc", type, "-e", script],
                           { stdio: ["ignore", "pipe", "pipe"] });
    assert.equal(done.stderr.toString(), "", type);
    const { stopped, again, fresh, after } = JSON.parse(done.stdout);
    assert.ok(stopped, type);
    assert.equal(again, "&alpha;");
    const mb = (bytes) => `${(bytes / 2 ** 20).toFixed(1)} MB`;
    const what = `${type}: fresh ${mb(fresh.rss)} (${mb(fresh.wasm)} outside the heap), ` +
      `after ${mb(after.rss)} (${mb(after.wasm)})`;
    console.log(what);
    // The engine's memory, outside the heap, where a kept engine held its
    // gigabyte: within 10 % of a fresh module's. The process's resident
    // size also counts pages of the heap that V8 keeps after such a text
    // (some megabytes, varying from run to run): it stays far below the
    // engine's gigabyte.
    assert.ok(after.wasm <= fresh.wasm * 1.1, what);
    assert.ok(after.rss <= fresh.rss + 64 * 2 ** 20, what);
  }
});

// An output longer than a string can hold (V8: 2^29 - 24 characters) is a
// text too large, as one the engine's memory cannot hold is: a RangeError
// that says so, not the runtime's own error, and the next call converts.
test("an output longer than a string can be throws a RangeError", () => {
  const script = `
    const { convert } = await import("polytag");
    // 77 million letters, seven bytes out each: 539 million characters.
    let thrown;
    try { convert("$" + "a".repeat(77e6) + "$"); } catch (error) { thrown = error; }
    process.stdout.write(JSON.stringify({
      range: thrown instanceof RangeError, message: String(thrown && thrown.message),
      again: convert("$a$") }));`;
  const done = spawnSync(process.execPath, ["--input-type=module", "-e", script],
                         { stdio: ["ignore", "pipe", "pipe"] });
  assert.equal(done.stderr.toString(), "");
  const { range, message, again } = JSON.parse(done.stdout);
  assert.ok(range, message);
  assert.match(message, /^polytag: an output of 539000000 bytes is longer than a string can be$/);
  assert.equal(again, "&alpha;");
});
