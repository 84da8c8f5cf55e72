// docs/web.png and docs/web-phone.png: the page as headless Chromium draws
// it at a laptop's size (1280x800) and a phone's (390x844), once its text's
// conversion, notes and preview are on show and its first note is pressed
// (docs/screenshot.sh).
//
// Usage: node page_screenshot.js PAGE PNG PHONE-PNG
"use strict";
const path = require("path");
const { launch } = require("./browser");

const [pagePath, png, phonePng] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const sizes = [[png, 1280, 800], [phonePng, 390, 844]];

(async () => {
  const browser = await launch();
  try {
    for (const [file, width, height] of sizes) {
      const page = await browser.newPage();
      await page.setViewport({ width, height });
      await page.goto("file://" + pagePath);
      await page.waitForSelector("body[data-ready]");
      await page.evaluate(() => polytagPage.whenShown());
      await page.evaluate(() => polytagPage.whenPreviewed());
      // The first note pressed: its character selected and in view.
      await page.click("#notes button");
      await page.screenshot({ path: file });
      await page.close();
    }
  } finally {
    await browser.close();
  }
})();
