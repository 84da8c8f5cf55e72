// Debian's Chromium, headless, for the page's test and benchmark.
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

// Chromium on PATH (chromium, chromium-browser), or the one CHROMIUM names.
function browserPath() {
  for (const name of [process.env.CHROMIUM, "chromium", "chromium-browser"]) {
    if (!name) continue;
    const found = childProcess.spawnSync("sh", ["-c", 'command -v "$1"', "sh", name]);
    if (found.status === 0) return found.stdout.toString().trim();
  }
  throw new Error("no Chromium found: install Debian's chromium or set CHROMIUM");
}

// A browser with a profile of its own, removed when it closes.
async function launch() {
  const flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-quic"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");  // root only
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "polytag-chromium-"));
  const browser = await puppeteer.launch({ executablePath: browserPath(), args: flags,
                                           headless: true, userDataDir: profile });
  // Chromium writes to its profile until it has gone.
  process.on("exit", () => fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 }));
  return browser;
}

module.exports = { launch };
