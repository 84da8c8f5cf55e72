// The page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, compared with polytag and polytag-filter run on the same
// texts. The page's own requests are all refused but file:, data: and blob:.
//
// Usage: node page_test.js PAGE POLYTAG POLYTAG-FILTER DATA-DIRECTORY [TEST...]
// Chromium is found on PATH (chromium, chromium-browser) or named by CHROMIUM.
"use strict";
const assert = require("assert");
const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const net = require("net");
const os = require("os");
const path = require("path");
const vm = require("vm");
const { launch } = require("./browser");

const [pagePath, polytag, polytagFilter, data] = process.argv.slice(2, 6).map((p) => path.resolve(p));
const chosen = process.argv.slice(6);
const pageUrl = "file://" + pagePath;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "polytag-web-"));
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- What the programs make of a text ----

function filter(args, text) {
  fs.writeFileSync(path.join(scratch, "doc.txt"), text);
  const run = childProcess.spawnSync(polytagFilter, [...args, "doc.txt"],
                                     { cwd: scratch, stdio: ["ignore", "pipe", "pipe"],
                                       maxBuffer: 1 << 30 });
  if (run.error) throw run.error;
  return { stdout: run.stdout, lines: run.stderr.toString().split("\n").filter((l) => l)
                                         .map((l) => l.replace(/^doc\.txt:/, "")) };
}

// What polytag writes for `text` as one file.
function polytagOf(text) {
  fs.writeFileSync(path.join(scratch, "doc.txt"), text);
  fs.rmSync(path.join(scratch, "doc.html"), { force: true });
  childProcess.spawnSync(polytag, ["doc.txt"], { cwd: scratch, stdio: "ignore" });
  return fs.readFileSync(path.join(scratch, "doc.html"));
}

// The check's lines as the page lists them: the first error first, with
// the notes after it, the rest in the order the filter writes them.
function listed(text) {
  const lines = filter(["--check"], text).lines;
  const kind = (line) => /^\d+:\d+: (\w+):/.exec(line)[1];
  const first = lines.findIndex((l) => kind(l) === "error");
  if (first <= 0) return lines;
  let end = first + 1;
  while (end < lines.length && kind(lines[end]) === "note") end++;
  return [...lines.slice(first, end), ...lines.slice(0, first), ...lines.slice(end)];
}

// The UTF-16 range in `text` of the character that a report at LINE:COL
// names, the column counting the line's bytes: a line end stands at the
// end of its own line, and past the end of the text the range is empty.
function rangeNamed(text, line, column) {
  const lines = text.split("\n");
  if (line > lines.length) return [text.length, text.length];
  const lineStart = lines.slice(0, line - 1).join("\n").length + (line > 1 ? 1 : 0);
  const before = Buffer.from(lines[line - 1]).subarray(0, column - 1).toString();
  const at = lineStart + before.length;
  const [character = line < lines.length ? "\n" : ""] = lines[line - 1].slice(before.length);
  return [at, at + character.length];
}

// ---- Driving the page ----

const refused = [];

async function openPage(browser, options = {}) {
  const page = await browser.newPage();
  if (!options.network) {
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      const url = request.url();
      if (/^(file|data|blob):/.test(url)) return request.continue();
      refused.push(url);
      return request.abort();
    });
  }
  page.on("pageerror", (error) => refused.push("script error: " + error.message));
  await page.goto(pageUrl);
  await page.waitForSelector("body[data-ready]");
  return page;
}

const shown = (page) => page.evaluate(() => polytagPage.whenShown());
const text = (page) => page.evaluate(() => polytagPage.editor.value());
const selection = (page) => page.evaluate(() => polytagPage.editor.selection());
const view = (page) => page.$eval("#html pre", (e) => e.textContent);
const notes = (page) => page.$$eval("#notes button", (all) => all.map((b) => b.textContent));

async function press(page, key, modifiers = []) {
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of modifiers.slice().reverse()) await page.keyboard.up(m);
}

async function clearText(page) {
  await page.click("#notation");
  await press(page, "KeyA", ["Control"]);
  await page.keyboard.press("Delete");
}

async function typeText(page, typed) {
  await clearText(page);
  for (const [i, line] of typed.split("\n").entries()) {
    if (i) await page.keyboard.press("Enter");
    await page.keyboard.type(line);
  }
  await shown(page);
}

// A paste from the clipboard, as the user makes it, over the whole text.
async function pasteText(page, pasted) {
  await page.click("#notation");
  await page.evaluate((t) => navigator.clipboard.writeText(t), pasted);
  await press(page, "KeyA", ["Control"]);
  await page.keyboard.press("KeyV", { commands: ["paste"] });
  await shown(page);
}

// The file the Download button writes.
async function download(browser, page) {
  const directory = fs.mkdtempSync(path.join(scratch, "download-"));
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior",
                     { behavior: "allow", downloadPath: directory, eventsEnabled: true });
  const finished = new Promise((resolve, reject) => {
    session.on("Browser.downloadProgress", (event) => {
      if (event.state === "completed") resolve();
      if (event.state === "canceled") reject(new Error("the download was canceled"));
    });
  });
  await page.click("#download");
  await finished;
  await session.detach();
  const [name] = fs.readdirSync(directory);
  const bytes = fs.readFileSync(path.join(directory, name));
  fs.rmSync(directory, { recursive: true });
  return { name, bytes };
}

function previewFrame(page) {
  return page.frames().find((f) => f.parentFrame() === page.mainFrame());
}

async function previewText(page) {
  await page.evaluate(() => polytagPage.whenPreviewed());
  return previewFrame(page).evaluate(() => document.body.innerText);
}

// The notes listed, each button pressed: its text, and the selection it makes.
async function pressEach(page) {
  const made = [];
  const count = (await notes(page)).length;
  for (let i = 0; i < count; i++) {
    await page.$$eval("#notes button", (all, n) => all[n].click(), i);
    made.push(await selection(page));
  }
  return made;
}

async function checkNotes(page, typed, what) {
  const expected = listed(typed);
  assert.deepStrictEqual(await notes(page), expected, what + ": the notes listed");
  const selections = await pressEach(page);
  expected.forEach((line, i) => {
    const [, l, c] = /^(\d+):(\d+):/.exec(line);
    assert.deepStrictEqual(selections[i], rangeNamed(typed, +l, +c),
                           `${what}: the selection made by ${line}`);
  });
  assert.strictEqual(await text(page), typed, what + ": pressing the notes changed the text");
}

// What typed HTML may ask a browser to fetch from `at`.
function fetchPayloads(at) {
  return [
    `<img src="${at}/img">`,
    `<link rel="stylesheet" href="${at}/stylesheet.css">`,
    `<style>@import "${at}/import.css";</style>`,
    `<div style="background: url(${at}/css-url)">x</div>`,
    `<video poster="${at}/poster"></video>`,
    `<audio src="${at}/audio" preload="auto"></audio>`,
    `<embed src="${at}/embed">`,
    `<object data="${at}/object"></object>`,
    `<link rel="prefetch" href="${at}/prefetch">`,
    `<iframe src="${at}/iframe"></iframe>`,
    `<base href="${at}/base/"><img src="relative">`,
    `<style>@font-face { font-family: F; src: url(${at}/font) } p { font-family: F }</style><p>x</p>`,
    `<video src="${at}/video" preload="auto"></video>`,
    `<video preload="auto"><source src="${at}/source"><track src="${at}/track" default></video>`,
    `<img srcset="${at}/srcset 1x">`,
    `<link rel="icon" href="${at}/icon">`,
    `<input type="image" src="${at}/input-image">`,
    `<svg><image href="${at}/svg-image" width="10" height="10"/></svg>`,
  ];
}

// The link relations that may open a connection that no policy governs,
// and one that no browser knows yet.
const networkRelations = ["preconnect", "dns-prefetch", "prefetch", "preload", "modulepreload",
                          "prerender", "compression-dictionary", "x-unknown"];

// Each payload pasted alone, its preview shown; then the refresh and a link pressed.
async function previewEach(page, payloads, at) {
  for (const payload of payloads) {
    await pasteText(page, `<!DOCTYPE html><html><body>${payload}<p>$a$</p></body></html>`);
    assert.match(await previewText(page), /α/, payload);
    // The policy is the page's, and no element before the doctype puts
    // the preview in quirks mode.
    assert.strictEqual(await previewFrame(page).evaluate(() => document.compatMode),
                       "CSS1Compat", payload);
  }
  await pause(1500);  // prefetches and media wait for an idle moment
  await pasteText(page, `<meta http-equiv="refresh" content="0; url=${at}/refresh"><p>$a$</p>`);
  await previewText(page);
  await pause(1500);
  for (const target of ["", ' target="_top"', ' target="_blank"']) {
    await pasteText(page, `<p><a href="${at}/link"${target} id="go">$a$</a></p>`);
    await previewText(page);
    // Following the link may take the frame's document away under the click.
    await previewFrame(page).click("#go").catch(() => {});
    await pause(1000);
    assert.strictEqual(await previewText(page), "α", "the preview after a link" + target);
  }
}

// ---- The tests ----

const noteCases = [
  // The two that showed no warning, and one of each kind of note.
  ["a price", "<p>The Loeb costs $26 in hardback.</p>"],
  ["tags inside Greek", "$<i>a>ut/os</i>$"],
  ["an error", "A typo: $>/<a$ here"],
  ["a warning", "abc $a\n"],
  ["a section opened where an error is", "<p>$kal\\o^s$ and $e>/u$</p>\n<p>$a/\"$ and $<<a$"],
  // Columns count bytes: after Greek and an astral character the place is found all the same.
  ["Greek before", "μῆνιν $>/<a$"],
  ["an astral character before", "x $\u{1d400}>/<a$ y"],
  ["a place at a line end", "$a>\nnext"],
  ["an error that names a line end", "$>/<\nx$"],
  // The text area keeps 64 lines to a block: this line end is between two.
  ["an error that names a line end between blocks", "x\n".repeat(63) + "$>/<\nx$"],
  ["a character reference", "<p>$a&amp;b$</p>"],
  ["Beta Code", "$a)/eide$ $*(a$"],
  ["a diphthong's marks, and breathings", "$>ou$ $i>ou$"],
  ["a sigma before a bracket", "$l/ogo[s]$"],
  ["a section in a script", '<script>$(function(){ $(".x").hide(); });</script>'],
  ["a section across a line end", "$>a$ $>a$ $>a$ $>a$ $>a$ $>a\n>a$ $>a\n$"],
  ["where the section opened", "$>a\n<>b$ $>a <>b\n$"],
  ["marks after their letter", "$mh^nin$ $>^e$"],
  ["accents and breathings", "$l\\ogos kal/os >an/hr$ $kal\\os, r/hma >/udwr$\n" +
   "$>/anqrwpou$ $>/anqr/wpos$ $kal\\os tis$ $logos$"],
  ["a missing $", "<p>$m^hnin >/aeide, goddess, the wrath of $>Acil^hos$ son</p>"],
];
// The check's warnings, each of which some case above gives, and its notes.
const warningNames = ["dropped-marks", "carried-marks", "digit-section", "tag-in-section",
                      "entity-in-section", "unclosed-section", "unbalanced-quotes",
                      "section-crosses-line", "beta-code", "diphthong-marks",
                      "breathing-inside-word", "no-breathing", "sigma-before-bracket",
                      "section-in-script", "grave-inside-word", "acute-before-word",
                      "grave-before-pause", "two-accents", "accent-position", "no-accent",
                      "unmarked-words", "rough-on-rho", "upsilon-breathing",
                      "grave-before-enclitic"];
const noteTexts = ["the section opened here", "marks go before their letter", "replace"];

// The families that a node's computed font-family names, lower case.
async function familiesNamed(page, selector) {
  const named = await page.$eval(selector, (e) => getComputedStyle(e).fontFamily);
  return named.split(",").map((f) => f.trim().replace(/^["']|["']$/g, "").toLowerCase());
}

// The fonts Chromium drew a node's text in: each must be one that its
// style names, not a fallback that the system found for a missing glyph.
async function fontsDrawn(page, selector) {
  const session = await page.target().createCDPSession();
  await session.send("DOM.enable");
  await session.send("CSS.enable");
  const { root } = await session.send("DOM.getDocument", { depth: -1 });
  const { nodeId } = await session.send("DOM.querySelector", { nodeId: root.nodeId, selector });
  const { fonts } = await session.send("CSS.getPlatformFontsForNode", { nodeId });
  await session.detach();
  return fonts.map((f) => f.familyName.toLowerCase());
}

const layouts = [{ width: 1280, height: 800, what: "a laptop" },
                 { width: 390, height: 844, what: "a phone" }];

const tests = {
  // At a laptop's size and a phone's, the text, its notes and the preview
  // are on the screen together, nothing wider than it; the notation switch
  // is there the way back too.
  async layout(browser) {
    for (const { width, height, what } of layouts) {
      const page = await openPage(browser);
      await page.setViewport({ width, height });
      await typeText(page, "A slip: $mh^nin$\n");
      await shown(page);
      await page.evaluate(() => polytagPage.whenPreviewed());
      const boxes = await page.evaluate(() => Object.fromEntries(
        ["notation", "notes", "preview", "keys", "back"].map((id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return [id, { top: r.top, bottom: r.bottom, left: r.left, right: r.right,
                        height: r.height }];
        })));
      for (const [id, box] of Object.entries(boxes)) {
        assert.ok(box.top >= 0 && box.bottom <= height && box.left >= 0 && box.right <= width,
                  `${what}: #${id} is out of the ${width}x${height} screen: ${JSON.stringify(box)}`);
      }
      assert.ok(boxes.notation.height >= 100 && boxes.preview.height >= 90 &&
                boxes.notes.height >= 40, `${what}: boxes too small: ${JSON.stringify(boxes)}`);
      assert.ok((await notes(page)).length > 0, what + ": the slip's note is listed");
      assert.strictEqual(await page.evaluate(() => document.documentElement.scrollWidth), width,
                         what + ": the page is wider than the screen");
      await page.click("#back");
      assert.ok(await page.$eval("#keys", (e) => e.offsetParent !== null),
                what + ": the notation switch hides with the way back");
      assert.ok(await page.$eval("#form", (e) => e.offsetParent === null),
                what + ": the way back writes no HTML form");
      await page.close();
    }
  },

  // The notation switch says what the manuals say; the page's Greek is drawn
  // in the fonts that its style names.
  async wordsAndFonts(browser) {
    const page = await openPage(browser);
    assert.deepStrictEqual(await page.$$eval("#keys option", (all) => all.map((o) => o.textContent)),
                           ["standard", "extended"]);
    for (const selector of ["header .grc", "#chart .grc"]) {
      const named = await familiesNamed(page, selector);
      const drawn = await fontsDrawn(page, selector);
      assert.ok(drawn.length > 0 && drawn.every((f) => named.includes(f)),
                `${selector} is drawn in ${drawn}, not in ${named}`);
    }
  },

  async typing(browser) {
    const page = await openPage(browser);
    const line = "Sing, $m^hnin >/aeide$, goddess";
    await typeText(page, line);
    assert.strictEqual(await text(page), line);
    assert.strictEqual(await view(page), polytagOf(line).toString());
    assert.strictEqual((await previewText(page)).normalize("NFD"),
                       "Sing, μῆνιν ἄειδε, goddess".normalize("NFD"));
    await page.click("#copy");
    assert.strictEqual(await page.evaluate(() => navigator.clipboard.readText()),
                       polytagOf(line).toString(), "the HTML copied");
  },

  // A note far down the text: its button selects its character and scrolls
  // the text area to it.
  async noteOutOfSight(browser) {
    const page = await openPage(browser);
    const pasted = "$a$ a line\n".repeat(3000) + "A typo: $>/<a$ here\n";
    await pasteText(page, pasted);
    await page.$eval("#notation", (box) => { box.scrollTop = 0; });
    await page.click("#notes button");
    const at = pasted.indexOf(">/<a") + 3;
    assert.deepStrictEqual(await selection(page), [at, at + 1]);
    const inSight = await page.evaluate(() => {
      const range = getSelection().getRangeAt(0).getBoundingClientRect();
      const box = document.getElementById("notation").getBoundingClientRect();
      return range.height > 0 && range.top >= box.top && range.bottom <= box.bottom &&
             range.top >= 0 && range.bottom <= innerHeight;
    });
    assert.ok(inSight, "the character is not in sight");
  },

  // The text area is the user's: a report never takes their keys.
  async takesTheTyping(browser) {
    const page = await openPage(browser);
    const first = "<p>$mh^nin$ is the first word.</p>\n<p>Next I write an English note";
    const rest = " and go on.</p>";
    await typeText(page, first);
    assert.ok((await notes(page)).length > 0, "no report shows");
    const caret = [first.length, first.length];
    assert.deepStrictEqual(await selection(page), caret, "the caret after the typing");
    await pause(1000);
    assert.deepStrictEqual(await selection(page), caret, "the pause moved the caret");
    await page.keyboard.type(rest);
    await shown(page);
    assert.strictEqual(await text(page), first + rest);
    assert.strictEqual(await view(page), polytagOf(first + rest).toString(),
                       "the output up to the error");
    await checkNotes(page, first + rest, "the typing case");
    // The error's button selects the letter it names, the n of mh^n, and
    // the next key replaces it.
    await page.$eval("#notes button", (b) => b.click());
    assert.deepStrictEqual(await selection(page), [7, 8], "the error's button");
    await page.keyboard.type("X");
    assert.strictEqual(await text(page), "<p>$mh^X" + (first + rest).slice(8));
  },

  async everyNote(browser) {
    const page = await openPage(browser);
    for (const [what, typed] of noteCases) {
      await typeText(page, typed);
      assert.strictEqual(await text(page), typed, what + ": the text typed");
      await checkNotes(page, typed, what);
      // The count at a glance.
      const kinds = listed(typed).map((l) => /^\d+:\d+: (\w+):/.exec(l)[1]);
      const count = await page.$eval("#count", (e) => e.textContent);
      for (const kind of ["error", "warning", "note"]) {
        const n = kinds.filter((k) => k === kind).length;
        if (n) assert.match(count, new RegExp(`(^|\\D)${n} ${kind}`), `${what}: the count`);
      }
    }
    const lines = noteCases.flatMap(([, t]) => listed(t));
    const kinds = new Set(lines.map((l) => l.split(": ")[1]));
    for (const kind of ["error", "warning", "note"]) {
      assert.ok(kinds.has(kind), "no case gives " + kind);
    }
    for (const name of warningNames) {
      assert.ok(lines.some((l) => l.endsWith(` [${name}]`)), "no case gives " + name);
    }
    for (const note of noteTexts) {
      assert.ok(lines.some((l) => l.includes(": note: " + note)), "no case gives " + note);
    }
  },

  // A text with a note at every few bytes: all of them counted and marked,
  // the list shown a part at a time.
  async manyNotes(browser) {
    const page = await openPage(browser);
    const line = "$a>$ ".repeat(20) + "\n";
    const pasted = line.repeat(20000);
    await pasteText(page, pasted);
    const expected = listed(pasted);
    assert.ok(expected.length >= 400000 && expected.every((l) => / warning: /.test(l)));
    assert.strictEqual(await page.$eval("#count", (e) => e.textContent),
                       expected.length.toLocaleString("en") + " warnings");
    const buttons = await notes(page);
    assert.ok(buttons.length > 0 && buttons.length < 1000, "buttons made at once");
    assert.deepStrictEqual(buttons, expected.slice(0, buttons.length));
    assert.strictEqual(await page.evaluate(() => CSS.highlights.get("polytag-warning").size),
                       expected.length, "the notes marked in the text");
  },

  // A text too long for the engine's memory is kept, and said to be so;
  // a shorter one converts again.
  async tooLong(browser) {
    const page = await openPage(browser);
    const most = await page.evaluate(() => polytagPage.mostText);
    const length = await page.evaluate((n) => {
      const line = "$m^hnin >/aeide$\n";
      polytagPage.editor.set(line.repeat(Math.ceil((n + 1) / line.length)));
      return polytagPage.editor.length();
    }, most);
    assert.ok(length > most);
    await shown(page);
    assert.deepStrictEqual(await notes(page), [
      `This text has ${(length / 1e6).toFixed(0)} MB of characters; the page converts up to ` +
      `${(most / 1e6).toFixed(0)} MB, polytag and polytag-filter any size.`]);
    assert.strictEqual(await page.$eval("#count", (e) => e.textContent), "1 error");
    assert.strictEqual(await page.evaluate(() => polytagPage.editor.length()), length);
    await typeText(page, "$a$");
    assert.strictEqual(await view(page), polytagOf("$a$").toString());
  },

  // The page's wording of the module's notes, and the places it finds.
  async reportLines() {
    // The line of a note is the npm module's (noteLine), from the engine,
    // whose wording the engine's tests and the corpus pages above hold.
    const noteLine = (note) => `line of ${note.line}:${note.column}`;
    const context = { self: { polytagWaiting: [] }, TextEncoder, TextDecoder, noteLine };
    vm.runInNewContext(fs.readFileSync(path.join(__dirname, "../../web/worker.js"), "utf8") +
                       "\nself.notes = polytagNotes;", context);
    const { noteOf, place } = context.self.notes;
    const note = { line: 3, column: 7, severity: "error", name: null, message: "m" };
    assert.deepStrictEqual({ ...noteOf(note) }, { kind: "error", line: 3, column: 7,
                                                  text: "line of 3:7", message: "m", name: "" });
    // UTF-16 offsets: a 0, b 1, line end 2, μ 3, ῆ 4, 𝐀 5 and 6, x 7, line end 8.
    const sample = "ab\nμῆ\u{1d400}x\n";
    const places = [
      ["2:1: note", [3, 4]], ["2:3: warning", [4, 5]], ["2:6: error", [5, 7]],
      ["2:10: note", [7, 8]], ["2:11: error", [8, 9]], ["1:3: warning", [2, 3]],
      ["3:1: note", [9, 9]], ["9:1: error", [9, 9]],
    ];
    const notes = places.map(([at]) => {
      const [, line, column, severity] = /^(\d+):(\d+): (\w+)/.exec(at);
      return noteOf({ line: +line, column: +column, severity, name: "n", message: "m" });
    });
    const placed = place(notes, new TextEncoder().encode(sample));
    places.forEach(([at, range], i) => {
      assert.deepStrictEqual([placed[i].start, placed[i].end], range, "the place of " + at);
      const [, l, c] = /^(\d+):(\d+)/.exec(at);
      assert.deepStrictEqual(rangeNamed(sample, +l, +c), range, "the test's place of " + at);
    });
  },

  async corpus(browser) {
    const page = await openPage(browser);
    for (const name of ["iliad-1", "antigone", "apology", "thucydides-1", "iliad"]) {
      const pasted = fs.readFileSync(path.join(data, name + ".pt.txt"), "utf8");
      const started = Date.now();
      await pasteText(page, pasted);
      const took = Date.now() - started;
      assert.strictEqual(await text(page), pasted, name + ": the text pasted");
      const file = await download(browser, page);
      assert.strictEqual(file.name, "polytag.html");
      assert.ok(file.bytes.equals(polytagOf(pasted)), name + ": the HTML downloaded");
      assert.deepStrictEqual(await notes(page), listed(pasted), name + ": the notes");
      console.log(`  ${name}: ${(Buffer.byteLength(pasted) / 1000).toFixed(0)} KB pasted, ` +
                  `converted and shown in ${took} ms`);
    }
    // The view holds the lines on screen, as they are in the output.
    const output = polytagOf(fs.readFileSync(path.join(data, "iliad.pt.txt"))).toString();
    const shownPart = await view(page);
    assert.ok(shownPart.length > 0 && shownPart.length < output.length / 10);
    assert.ok(output.startsWith(shownPart), "the view's first lines");
    await page.$eval("#html", (box) => { box.scrollTop = box.scrollHeight / 2; });
    await pause(100);
    const middle = await view(page);
    assert.ok(middle.length > 0 && output.includes(middle) && !output.startsWith(middle),
              "the view's lines half way down");
  },

  // The forms of the engine's table: NFC and NFD, in UTF-8 and as references,
  // each the filter's bytes; both together are refused in the table's words.
  async unicodeForms(browser) {
    const page = await openPage(browser);
    const pasted = fs.readFileSync(path.join(data, "antigone.pt.txt"), "utf8");
    await pasteText(page, pasted);
    for (const [to, form, flags] of [["html", "#nfd", ["--nfd"]],
                                     ["utf8", "#nfd", ["--to=utf8", "--nfd"]],
                                     ["utf8", "#nfc", ["--to=utf8", "--nfc"]]]) {
      await page.select("#form", to);
      await page.click(form);
      await shown(page);
      const file = await download(browser, page);
      assert.ok(file.bytes.equals(filter(flags, pasted).stdout), flags.join(" "));
      await page.click(form);
    }
    await page.click("#nfc");
    await page.click("#nfd");
    await shown(page);
    assert.deepStrictEqual(await notes(page),
                           ["0:0: error: polytag: 'nfc' and 'nfd' are two different forms: give one"]);
  },

  async utf8(browser) {
    const page = await openPage(browser);
    const pasted = fs.readFileSync(path.join(data, "iliad-1.pt.txt"), "utf8");
    await pasteText(page, pasted);
    await page.select("#form", "utf8");
    await shown(page);
    const file = await download(browser, page);
    const expected = filter(["--to=utf8"], pasted).stdout;
    assert.ok(file.bytes.equals(expected));
    // The view's lines, Greek in UTF-8 and all, where the box is scrolled to.
    const output = expected.toString();
    for (const at of [0, 0.5, 1]) {
      await page.$eval("#html", (box, f) => { box.scrollTop = f * box.scrollHeight; }, at);
      await pause(100);
      const lines = await view(page);
      assert.ok(lines.length > 200 && output.includes(lines), `the view at ${at} of its height`);
      if (at === 0.5) {
        // Half way down it holds three boxes' height of rows, as the
        // browser lays them out: the rows it counted are the rows there are.
        const [drawn, wanted] = await page.$eval("#html", (box) => {
          const pre = box.querySelector("pre"), style = getComputedStyle(pre);
          const row = parseFloat(style.lineHeight);
          const inner = pre.clientHeight - parseFloat(style.paddingTop) -
                        parseFloat(style.paddingBottom);
          return [inner / row, 3 * Math.ceil(box.clientHeight / row) + 1];
        });
        assert.strictEqual(Math.round(drawn), wanted, "the rows in the view");
      }
      if (at === 0) assert.ok(output.startsWith(lines), "the view's first lines");
      if (at === 1) assert.ok(output.endsWith(lines), "the view's last lines");
    }
  },

  // The notation switch: the extended keys are text in polytag's notation,
  // and what polytag-filter --notation=extended makes of them when it is on.
  async extendedNotation(browser) {
    const page = await openPage(browser);
    const fixture = fs.readFileSync(path.join(data, "..", "fixtures", "extended-notation.txt"),
                                    "utf8");
    await pasteText(page, fixture);
    assert.ok((await download(browser, page)).bytes.equals(polytagOf(fixture)));
    await page.select("#keys", "extended");
    await shown(page);
    const extended = filter(["--notation=extended"], fixture).stdout;
    assert.ok(!extended.equals(polytagOf(fixture)));
    assert.ok((await download(browser, page)).bytes.equals(extended), "the extended notation");
    await page.select("#form", "utf8");
    await shown(page);
    assert.ok((await download(browser, page)).bytes.equals(
        filter(["--to=utf8", "--notation=extended"], fixture).stdout), "and UTF-8");
    const slip = "$_~a$";
    await typeText(page, slip);
    const lines = filter(["--check", "--notation=extended"], slip).lines;
    assert.ok(lines.some((l) => l.includes("Cannot mix macron and breve")));
    assert.deepStrictEqual(await notes(page), lines, "the extended notation's notes");
  },

  // The way back: a page with its Greek in UTF-8 gives the filter's notation.
  async wayBack(browser) {
    const page = await openPage(browser);
    await page.click("#back");
    for (const name of ["iliad-1", "antigone", "apology", "thucydides-1", "iliad"]) {
      const pasted = fs.readFileSync(path.join(data, name + ".grc.txt"), "utf8");
      await pasteText(page, pasted);
      const expected = filter(["--reverse"], pasted);
      const file = await download(browser, page);
      assert.strictEqual(file.name, "polytag.txt");
      assert.ok(file.bytes.equals(expected.stdout), name + ": the notation downloaded");
      assert.deepStrictEqual(await notes(page), expected.lines, name + ": the warnings");
    }
    // The notation taken into the text area converts as polytag converts it.
    await page.click("#take");
    await shown(page);
    const notation = filter(["--reverse"], fs.readFileSync(path.join(data, "iliad.grc.txt"))).stdout;
    assert.strictEqual(await text(page), notation.toString());
    assert.strictEqual(await page.$eval("#back", (b) => b.checked), false);
    assert.ok((await download(browser, page)).bytes.equals(polytagOf(notation)));
  },

  // The conventions' controls: the elision mark, references that XML knows
  // and lang="grc", each the filter's bytes; the way back with the mark.
  async conventions(browser) {
    const page = await openPage(browser);
    const pasted = "<title>$d' >all/a$</title>\n<p title=\"$t/od'$\">$m^hnin >/aeide$, $t/od' >/epos$</p>\n";
    await pasteText(page, pasted);
    await page.select("#form", "xml");
    await page.select("#elision", "koronis");
    await page.click("#mark-lang");
    await shown(page);
    const flags = ["--to=xml", "--elision=koronis", "--mark-lang"];
    const converted = filter(flags, pasted).stdout;
    assert.ok(converted.includes('<span xml:lang="grc" lang="grc">&#x03bc;'));
    assert.ok((await download(browser, page)).bytes.equals(converted), flags.join(" "));
    await page.click("#mark-lang");
    await page.select("#form", "utf8");
    await page.click("#back");
    const greek = filter(["--to=utf8", "--elision=koronis"], pasted).stdout.toString();
    await pasteText(page, greek);
    const back = filter(["--reverse", "--elision=koronis"], greek).stdout;
    assert.ok(back.includes(">/epos"));
    assert.ok((await download(browser, page)).bytes.equals(back), "the way back with the koronis");
  },

  // Editing across the chunks the text is kept in, and undoing it all.
  async editing(browser) {
    const page = await openPage(browser);
    const lines = Array.from({ length: 200 }, (_, i) => `line ${i} $a>/i$`);
    const original = lines.join("\n");
    await pasteText(page, original);
    let expected = original;
    const at = (line) => lines.slice(0, line).join("\n").length + 1;  // the start of a line
    const caretAt = (offset) => page.evaluate((o) => polytagPage.editor.select(o, o), offset);
    const steps = [
      ["Backspace at a line's start joins it to the line before", async () => {
        await caretAt(at(64));
        await page.keyboard.press("Backspace");
        expected = expected.slice(0, at(64) - 1) + expected.slice(at(64));
      }],
      ["Enter splits it again", async () => {
        await page.keyboard.press("Enter");
        expected = original;
      }],
      ["Delete at a line's end", async () => {
        await caretAt(at(128) - 1);
        await page.keyboard.press("Delete");
        expected = expected.slice(0, at(128) - 1) + expected.slice(at(128));
      }],
      ["a selection over many lines, replaced by a key", async () => {
        const [from, to] = [at(10) + 2, at(150) + 3];
        await page.evaluate((a, b) => polytagPage.editor.select(a, b), from, to);
        await page.keyboard.type("Q");
        expected = expected.slice(0, from) + "Q" + expected.slice(to);
      }],
      ["a paste of lines in the middle of a line", async () => {
        await caretAt(5);
        await page.evaluate(() => navigator.clipboard.writeText("one\ntwo\nthree"));
        await page.keyboard.press("KeyV", { commands: ["paste"] });
        expected = expected.slice(0, 5) + "one\ntwo\nthree" + expected.slice(5);
      }],
      ["the end of the text, and new lines there", async () => {
        await press(page, "End", ["Control"]);
        await page.keyboard.press("Enter");
        await page.keyboard.press("Enter");
        await page.keyboard.type("end");
        expected += "\n\nend";
      }],
      ["the start of the text", async () => {
        await press(page, "Home", ["Control"]);
        await page.keyboard.type("S");
        expected = "S" + expected;
      }],
      ["cut", async () => {
        await page.evaluate(() => polytagPage.editor.select(0, 4));
        await page.keyboard.press("KeyX", { commands: ["cut"] });
        assert.strictEqual(await page.evaluate(() => navigator.clipboard.readText()),
                           expected.slice(0, 4));
        expected = expected.slice(4);
      }],
    ];
    for (const [what, step] of steps) {
      await step();
      assert.strictEqual(await text(page), expected, what);
    }
    // One step of the history for each step above, and one for each of the
    // Enter keys and the word typed at the end.
    for (let i = 0; i < steps.length + 2; i++) await press(page, "KeyZ", ["Control"]);
    assert.strictEqual(await text(page), original, "everything undone");
    await press(page, "KeyZ", ["Control"]);
    assert.notStrictEqual(await text(page), original, "the paste undone");
    await press(page, "KeyZ", ["Control", "Shift"]);
    await press(page, "KeyY", ["Control"]);
    assert.strictEqual(await text(page),
                       original.slice(0, at(64) - 1) + original.slice(at(64)), "two steps redone");
    await shown(page);
    assert.deepStrictEqual(await notes(page), listed(await text(page)));
  },

  async scriptsNeverRun(browser) {
    const page = await openPage(browser);
    await page.evaluate(() => {
      window.messages = [];
      window.addEventListener("message", (e) => window.messages.push(String(e.data)));
    });
    const typed = '<p>$a$</p><script>parent.postMessage("script ran", "*")</script>' +
                  '<img src=x onerror="parent.postMessage(\'onerror ran\', \'*\')">';
    await pasteText(page, typed);
    await previewText(page);
    await pause(500);
    assert.deepStrictEqual(await page.evaluate(() => window.messages), []);
    assert.strictEqual(await page.$eval("#html", (e) => e.querySelector("img")), null);
    assert.ok((await view(page)).includes("<img src=x onerror="));
  },

  // Whatever the typed HTML asks for, the preview fetches nothing: a local
  // server started here sees no request.
  async nothingFetched(browser) {
    const asked = [];
    const server = http.createServer((request, response) => {
      asked.push(request.url);
      response.end(request.url.endsWith(".css") ? "body { color: red }" : "");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const at = `http://127.0.0.1:${server.address().port}`;
    const page = await openPage(browser, { network: true });
    try {
      // Each payload on its own, so that none hides another.
      await previewEach(page, fetchPayloads(at), at);
      assert.deepStrictEqual(asked, [], "the preview went away");
    } finally {
      server.close();
    }
  },

  async kindSwitches(browser) {
    // A switch for each kind of warning given: off, its warnings leave the list.
    const page = await openPage(browser);
    const typed = "$logos$ $>ou$";
    await typeText(page, typed);
    await checkNotes(page, typed, "before the switch");
    const shown = () => page.$$eval("#notes button", (all) => all.map((b) => b.textContent));
    assert.ok((await shown()).some((l) => l.endsWith("[no-accent]")));
    await page.click("#kinds summary");
    await page.click("[data-kind=no-accent]");
    const after = await shown();
    assert.ok(!after.some((l) => l.endsWith("[no-accent]")), "no-accent still listed");
    assert.ok(after.some((l) => l.endsWith("[diphthong-marks]")), "diphthong-marks gone too");
    await page.click("[data-kind=no-accent]");
    assert.ok((await shown()).some((l) => l.endsWith("[no-accent]")), "no-accent not back");
  },

  // A connection is contact too, with no request sent on it (a preconnect
  // opens one): a raw listener counts every one, for each link relation
  // that could open one, each payload above, the refresh and the link.
  async noConnections(browser) {
    const connections = [];
    const server = net.createServer((socket) => {
      connections.push(socket.remoteAddress);
      socket.destroy();
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const at = `http://127.0.0.1:${server.address().port}`;
    const links = [];
    for (const rel of networkRelations) {
      links.push(`<link rel="${rel}" href="${at}/${rel}">`,
                 `<link rel="${rel.toUpperCase()}" as="image" href="${at}/${rel}-as-image">`);
    }
    links.push(`<link rel="next preconnect" href="${at}/two">`,
               `<p>x</p><link rel=preconnect href="${at}/in-body">`,
               `<template><link rel="preconnect" href="${at}/template"></template>`,
               `<div><template shadowrootmode="open"><link rel="preconnect" href="${at}/shadow">` +
               "<slot></slot></template>y</div>",
               `<svg><foreignObject><link rel="preconnect" href="${at}/foreign"></foreignObject></svg>`,
               `<noscript><link rel="preconnect" href="${at}/noscript"></noscript>`,
               `<iframe srcdoc='<link rel="preconnect" href="${at}/srcdoc">'></iframe>`,
               `<script type="speculationrules">{"prefetch": [{"source": "list", "urls": ` +
               `["${at}/speculation"]}]}</script>`,
               `<svg><a href="${at}/svg-link"><text y="20">z</text></a></svg>`);
    const page = await openPage(browser, { network: true });
    try {
      await previewEach(page, [...links, ...fetchPayloads(at)], at);
      assert.deepStrictEqual(connections, [], "the preview opened connections");
      // The page says what the preview leaves out; the HTML keeps it.
      await pasteText(page, `<link rel="preconnect" href="${at}/said"><p>$a$</p>`);
      await previewText(page);
      assert.match(await page.$eval("#preview-note", (e) => e.hidden ? "" : e.textContent),
                   /without its link element that could reach the network/);
      assert.ok((await view(page)).includes(`<link rel="preconnect" href="${at}/said">`));
      assert.strictEqual(await previewFrame(page).evaluate(() => document.querySelector("link")),
                         null);
      await pasteText(page, `<link rel="next" href="${at}/next"><p>$a$</p>`);
      await previewText(page);
      assert.ok(await page.$eval("#preview-note", (e) => e.hidden));
      assert.deepStrictEqual(connections, [], "the preview opened connections");
    } finally {
      server.close();
    }
  },

  // Half of a surrogate pair has no UTF-8: refused as the npm module refuses
  // it, with a note at its place, and nothing converted until it is gone.
  async loneSurrogate(browser) {
    const page = await openPage(browser);
    for (const back of [false, true]) {
      if (back) await page.click("#back");
      for (const [typed, at, code] of [["x \uD800 $b$", 2, "D800"],
                                       ["$a$\n\u03b1\uDC00", 5, "DC00"],
                                       ["\uD83D\uDE00 $a$ \uDE00", 7, "DE00"]]) {
        await page.evaluate((t) => polytagPage.editor.replaceAll(t), typed);
        await shown(page);
        const line = typed.slice(0, at).split("\n").length;
        const column = Buffer.from(typed.slice(typed.lastIndexOf("\n", at - 1) + 1, at)).length + 1;
        assert.deepStrictEqual(await notes(page), [
          `${line}:${column}: error: a lone surrogate, U+${code}, half of a pair of UTF-16 ` +
          "units and no character: nothing is converted until it is gone"], typed);
        assert.strictEqual(await view(page), "", typed);
        assert.deepStrictEqual(await pressEach(page), [[at, at + 1]], typed);
      }
      // Gone, the text converts again.
      await page.evaluate(() => polytagPage.editor.replaceAll("x $b$"));
      await shown(page);
      assert.strictEqual(await view(page), back ? "x $$b$$" : "x &beta;");
    }
  },

  async phoneAndKeyboard(browser) {
    const page = await openPage(browser);
    await typeText(page, "$a>$ and $>/<a$");
    await page.setViewport({ width: 360, height: 640 });
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360),
              "the page scrolls sideways at 360 px");
    // Every control has a label, and Tab reaches every one of them.
    const controls = await page.$$eval("[role=textbox], input, select, button, [tabindex], iframe",
      (all) => all.filter((e) => !e.closest("[hidden]")).map((e) => ({
        id: e.id || e.textContent, labelled: !!(e.labels && e.labels.length ||
                                               e.getAttribute("aria-labelledby") ||
                                               e.getAttribute("aria-label") ||
                                               e.title || e.textContent.trim()) })));
    for (const c of controls) assert.ok(c.labelled, c.id + " has no label");
    const reached = new Set();
    await page.focus("body");
    // Enough presses to come round again past the switches of the warnings' kinds.
    for (let i = 0; i < 28; i++) {
      await page.keyboard.press("Tab");
      reached.add(await page.evaluate(() => document.activeElement.id ||
                                            document.activeElement.className));
    }
    for (const id of ["notation", "error", "warning", "back", "form", "keys", "elision",
                      "mark-lang", "copy", "download", "html"]) {
      assert.ok(reached.has(id), id + " is not reached by Tab");
    }
  },
};

(async () => {
  const browser = await launch();
  await browser.defaultBrowserContext().overridePermissions(
      "file://", ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  let failed = 0;
  try {
    for (const [name, test] of Object.entries(tests)) {
      if (chosen.length && !chosen.includes(name)) continue;
      try {
        await test(browser);
        console.log("ok", name);
      } catch (error) {
        failed++;
        console.log("FAILED", name, "\n ", error.message);
        if (process.env.POLYTAG_WEB_TRACE) console.log(error.stack);
      }
    }
    if (refused.length) {
      failed++;
      console.log("FAILED requests other than file:, data: and blob:, or script errors", refused);
    }
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(failed ? `${failed} failed` : "all passed");
  process.exit(failed ? 1 : 0);
})();
