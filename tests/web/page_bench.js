// How quick the page is with a long text, in headless Chromium: from a key
// (and from the paste of the whole text) to the next paint of the text
// area, and to the paint that shows that key's conversion and notes.
// Prints the figures; asserts none.
//
// Usage: node page_bench.js PAGE DATA-DIRECTORY [KEYS]
"use strict";
const fs = require("fs");
const path = require("path");
const { launch } = require("./browser");

const [pagePath, data] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const keys = +(process.argv[4] || 20);
const sizes = [["50 KB", 50e3], ["1 MB", 1e6], ["5 MB", 5e6]];

// The corpus's longest text, repeated to `size` characters and cut at a line end.
function textOf(size) {
  const corpus = fs.readFileSync(path.join(data, "iliad.pt.txt"), "utf8");
  let text = corpus;
  while (text.length < size) text += corpus;
  return text.slice(0, text.lastIndexOf("\n", size) + 1);
}

// In the page: each key's two times, measured from the key's own time stamp
// to the task after the frame that paints it.
function instrument() {
  window.benchTimes = [];
  function afterPaint(task) {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = task;
      channel.port2.postMessage(0);
    });
  }
  document.getElementById("notation").addEventListener("keydown", (event) => {
    const times = { start: event.timeStamp };
    benchTimes.push(times);
    afterPaint(() => { times.paint = performance.now() - times.start; });
    // The key's edit is made by the time this runs; then its answer is awaited.
    setTimeout(() => polytagPage.whenShown().then((answer) => afterPaint(() => {
      times.shown = performance.now() - times.start;
      times.answer = answer;
    })), 0);
  }, true);
}

function summary(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(1)} ms, 90th ${at(0.9).toFixed(1)}, most ${sorted[sorted.length - 1].toFixed(1)}`;
}

async function measure(page, pause) {
  await page.evaluate(() => { benchTimes.length = 0; });
  for (let i = 0; i < keys; i++) {
    await page.keyboard.press("KeyA");
    if (pause) {
      await page.evaluate(() => polytagPage.whenShown());
      await new Promise((resolve) => setTimeout(resolve, 50));
    } else {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  await page.evaluate(() => polytagPage.whenShown());
  await new Promise((resolve) => setTimeout(resolve, 200));
  return page.evaluate(() => benchTimes);
}

(async () => {
  const browser = await launch();
  await browser.defaultBrowserContext().overridePermissions(
      "file://", ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1200, height: 900 });
    console.log("From a key to the paint of the text area, and to the paint of its conversion and notes");
    for (const [name, size] of sizes) {
      await page.goto("file://" + pagePath);
      await page.waitForSelector("body[data-ready]");
      const text = textOf(size);
      // The text pasted from the clipboard over the example, with Ctrl+V.
      await page.evaluate(instrument);
      await page.evaluate((t) => navigator.clipboard.writeText(t), text);
      await page.click("#notation");
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyA");
      await page.keyboard.up("Control");
      await page.evaluate(() => { benchTimes.length = 0; });
      await page.keyboard.press("KeyV", { commands: ["paste"] });
      await page.waitForFunction(() => benchTimes[0] && benchTimes[0].shown !== undefined,
                                 { timeout: 120000 });
      const [pasted] = await page.evaluate(() => benchTimes);
      console.log(`  ${name}: pasted, text area painted in ${pasted.paint.toFixed(1)} ms, ` +
                  `its conversion in ${pasted.shown.toFixed(1)} ms`);
      // The caret in the middle of the text, in a line of Greek.
      await page.evaluate((t) => {
        polytagPage.editor.set(t);
        document.getElementById("notation").focus();
        const middle = t.indexOf("\n$", t.length >> 1) + 3;
        polytagPage.editor.select(middle, middle);
        polytagPage.editor.reveal(middle);
      }, text);
      await page.evaluate(() => polytagPage.whenShown());
      await page.evaluate(() => polytagPage.whenPreviewed());
      for (const [how, pause] of [["one key at a time", true], ["10 keys a second", false]]) {
        const times = await measure(page, pause);
        const painted = times.map((t) => t.paint);
        const shown = times.filter((t) => t.shown !== undefined).map((t) => t.shown);
        console.log(`  ${name} (${(Buffer.byteLength(text) / 1e6).toFixed(2)} MB), ${how}:`);
        console.log(`    key to text area painted: ${summary(painted)}`);
        const answers = new Set(times.map((t) => t.answer)).size;
        console.log(`    key to its conversion painted: ${summary(shown)} ` +
                    `(${times.length} keys, ${answers} conversions shown)`);
      }
    }
  } finally {
    await browser.close();
  }
})();
