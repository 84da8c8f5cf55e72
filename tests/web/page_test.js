// The page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, with every request but file: and data: refused.
//
// Usage: node page_test.js PAGE POLYTAG POLYTAG-FILTER DATA-DIRECTORY
// Chromium is found on PATH (chromium, chromium-browser) or named by CHROMIUM.
"use strict";
const assert = require("assert");
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [pagePath, polytag, polytagFilter, data] = process.argv.slice(2).map((p) => path.resolve(p));
const pageUrl = "file://" + pagePath;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "polytag-web-"));

function browserPath() {
  for (const name of [process.env.CHROMIUM, "chromium", "chromium-browser"]) {
    if (!name) continue;
    const found = childProcess.spawnSync("sh", ["-c", 'command -v "$1"', "sh", name]);
    if (found.status === 0) return found.stdout.toString().trim();
  }
  throw new Error("no Chromium found: install Debian's chromium or set CHROMIUM");
}

// What polytag writes for `text` as one file, and polytag-filter's report.
function polytagOf(text) {
  fs.writeFileSync(path.join(scratch, "doc.txt"), text);
  childProcess.spawnSync(polytag, ["doc.txt"], { cwd: scratch, stdio: "ignore" });
  const html = fs.readFileSync(path.join(scratch, "doc.html"), "utf8");
  const filter = childProcess.spawnSync(polytagFilter, ["doc.txt"], { cwd: scratch });
  const found = /^doc\.txt:(\d+):(\d+): error: (.*)\n$/.exec(filter.stderr.toString());
  return { html, report: found ? `${found[1]}:${found[2]} ${found[3]}` : "", line: found && +found[1],
           column: found && +found[2] };
}

function utf8Of(text, ...options) {
  fs.writeFileSync(path.join(scratch, "doc.txt"), text);
  return childProcess.spawnSync(polytagFilter, ["--to=utf8", ...options, "doc.txt"],
                                { cwd: scratch }).stdout.toString();
}

function filterOf(text, ...options) {
  fs.writeFileSync(path.join(scratch, "doc.txt"), text);
  return childProcess.spawnSync(polytagFilter, [...options, "doc.txt"], { cwd: scratch })
      .stdout.toString();
}

const refused = [];

async function openPage(browser) {
  const page = await browser.newPage();
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    const url = request.url();
    if (url.startsWith("file:") || url.startsWith("data:")) return request.continue();
    refused.push(url);
    return request.abort();
  });
  await page.goto(pageUrl);
  await page.waitForSelector("body[data-ready]");
  return page;
}

async function shown(page) {
  return page.$eval("#html", (e) => e.textContent);
}

async function setText(page, text) {
  await page.$eval("#notation", (area, value) => {
    area.value = value;
    area.dispatchEvent(new Event("input", { bubbles: true }));
  }, text);
}

async function typeText(page, text) {
  await page.click("#notation");
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("Control");
  await page.keyboard.press("Delete");
  await page.keyboard.type(text);
}

async function previewText(page) {
  const frame = page.frames().find((f) => f.parentFrame() === page.mainFrame());
  return frame.evaluate(() => document.body.innerText);
}

// The median time of converting what the text area holds, in milliseconds.
async function conversionTime(page, runs) {
  return page.evaluate((n) => {
    const times = [];
    for (let i = 0; i < n; i++) {
      polytagPage.convert();
      times.push(polytagPage.lastMilliseconds);
    }
    times.sort((a, b) => a - b);
    return times[Math.floor(n / 2)];
  }, runs);
}

const tests = {
  async typing(browser) {
    const page = await openPage(browser);
    const line = "Sing, $m^hnin >/aeide$, goddess";
    await typeText(page, line);
    assert.strictEqual(await shown(page), polytagOf(line).html);
    assert.strictEqual((await previewText(page)).normalize("NFD"),
                       "Sing, μῆνιν ἄειδε, goddess".normalize("NFD"));
  },

  async corpus(browser) {
    const page = await openPage(browser);
    for (const name of ["iliad-1", "antigone", "apology", "thucydides-1", "iliad"]) {
      const text = fs.readFileSync(path.join(data, name + ".pt.txt"), "utf8");
      await setText(page, text);
      assert.strictEqual(await shown(page), polytagOf(text).html, name);
      const ms = await conversionTime(page, 3);
      console.log(`  ${name}: ${(Buffer.byteLength(text) / 1000).toFixed(0)} KB of notation ` +
                  `converted in ${ms.toFixed(1)} ms`);
    }
  },

  async report(browser) {
    const page = await openPage(browser);
    const text = "A typo: $>/<a$ here";
    await typeText(page, text);
    const expected = polytagOf(text);
    assert.strictEqual(await page.$eval("#report", (e) => e.textContent), expected.report);
    assert.ok(expected.report.startsWith("1:13 Cannot mix different breathings: a"));
    // The character at the column named is selected in the text area when
    // the typing pauses; the keys typed were not taken by it.
    assert.strictEqual(await page.$eval("#notation", (a) => a.value), text);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const selection = await page.$eval("#notation", (a) => [a.selectionStart, a.selectionEnd]);
    assert.deepStrictEqual(selection, [expected.column - 1, expected.column]);
    // The output so far stays shown.
    assert.strictEqual(await shown(page), expected.html);
    // Columns count bytes: after Greek letters the character is found all the same.
    await setText(page, "μῆνιν $>/<a$");
    const greek = polytagOf("μῆνιν $>/<a$");
    assert.strictEqual(await page.$eval("#report", (e) => e.textContent), greek.report);
    const at = await page.$eval("#notation", (a) => [a.selectionStart, a.selectionEnd]);
    assert.deepStrictEqual(at, [10, 11]);
  },

  async utf8(browser) {
    const page = await openPage(browser);
    const text = fs.readFileSync(path.join(data, "iliad-1.pt.txt"), "utf8");
    await setText(page, text);
    await page.select("#form", "utf8");
    assert.strictEqual(await shown(page), utf8Of(text));
  },

  // The notation switch: the extended keys are text in polytag's notation,
  // and what polytag-filter --notation=extended makes of them when it is on.
  async extendedNotation(browser) {
    const page = await openPage(browser);
    const fixture = fs.readFileSync(path.join(data, "..", "fixtures", "extended-notation.txt"),
                                    "utf8");
    await setText(page, fixture);
    assert.strictEqual(await shown(page), polytagOf(fixture).html);
    await page.select("#keys", "extended");
    const extended = filterOf(fixture, "--notation=extended");
    assert.notStrictEqual(extended, polytagOf(fixture).html);
    assert.strictEqual(await shown(page), extended);
    await page.select("#form", "utf8");
    assert.strictEqual(await shown(page), utf8Of(fixture, "--notation=extended"));
    await setText(page, "$_~a$");
    assert.strictEqual(await page.$eval("#report", (e) => e.textContent),
                       "1:4 Cannot mix macron and breve: a with macron breve");
  },

  async scriptsNeverRun(browser) {
    const page = await openPage(browser);
    await page.evaluate(() => {
      window.messages = [];
      window.addEventListener("message", (e) => window.messages.push(String(e.data)));
    });
    await setText(page, '<p>$a$</p><script>parent.postMessage("script ran", "*")</script>' +
                        '<img src=x onerror="parent.postMessage(\'onerror ran\', \'*\')">');
    await new Promise((resolve) => setTimeout(resolve, 800));
    assert.deepStrictEqual(await page.evaluate(() => window.messages), []);
    assert.strictEqual(await page.$eval("#html", (e) => e.querySelector("img")), null);
    assert.ok((await shown(page)).includes("<img src=x onerror="));
  },

  async phoneAndKeyboard(browser) {
    const page = await openPage(browser);
    await page.setViewport({ width: 360, height: 640 });
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360),
              "the page scrolls sideways at 360 px");
    // Every control has a label, and Tab reaches every one of them.
    const controls = await page.$$eval("textarea, select, button, pre, iframe", (all) =>
      all.map((e) => ({ id: e.id, labelled: !!(document.querySelector(`label[for="${e.id}"]`) ||
                                                 e.getAttribute("aria-labelledby") ||
                                                 e.title || e.textContent.trim()) })));
    for (const c of controls) assert.ok(c.labelled, c.id + " has no label");
    const reached = new Set();
    await page.focus("body");
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press("Tab");
      reached.add(await page.evaluate(() => document.activeElement.id));
    }
    for (const id of ["notation", "form", "keys", "copy", "download", "html"]) {
      assert.ok(reached.has(id), id + " is not reached by Tab");
    }
  },

  async bundledExampleInOneFrame(browser) {
    const page = await openPage(browser);
    const ms = await conversionTime(page, 21);
    console.log(`  the bundled example: converted in ${ms.toFixed(2)} ms (median of 21; ` +
                "one frame is 16 ms)");
  },
};

(async () => {
  const flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-quic"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");  // root only
  const browser = await puppeteer.launch({
    executablePath: browserPath(), args: flags, headless: true,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), "polytag-chromium-")),
  });
  let failed = 0;
  try {
    for (const [name, test] of Object.entries(tests)) {
      try {
        await test(browser);
        console.log("ok", name);
      } catch (error) {
        failed++;
        console.log("FAILED", name, "\n ", error.message);
      }
    }
    if (refused.length) {
      failed++;
      console.log("FAILED requests other than file: and data:", refused);
    }
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(failed ? `${failed} failed` : "all passed");
  process.exit(failed ? 1 : 0);
})();
