// docs/web.png: the page as headless Chromium draws it once its text's
// conversion, notes and preview are on show and its first note is pressed (docs/screenshot.sh).
//
// Usage: node page_screenshot.js PAGE PNG
"use strict";
const path = require("path");
const { launch } = require("./browser");

const [pagePath, png] = process.argv.slice(2, 4).map((p) => path.resolve(p));

(async () => {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1200, height: 900 });
    await page.goto("file://" + pagePath);
    await page.waitForSelector("body[data-ready]");
    await page.evaluate(() => polytagPage.whenShown());
    await page.evaluate(() => polytagPage.whenPreviewed());
    // The first note pressed: its character selected and in view.
    await page.click("#notes button");
    await page.screenshot({ path: png });
  } finally {
    await browser.close();
  }
})();
