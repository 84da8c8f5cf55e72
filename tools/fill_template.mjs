// Fills the holes of a template, the one way the build writes a file from
// parts: the npm package's module (its script with the engine's WebAssembly
// inside it) and the page (its HTML with the example, the chart, the
// module and its own script inside it).
//
// Usage: node fill_template.mjs TEMPLATE OUTPUT HOLE=SOURCE...
// where SOURCE is one of
//   FILE              the file's text
//   base64:FILE       the file's bytes in base64
//   html:FILE         the file's text as the text of an HTML element
//   script:FILE       the file's text inside a <script>, which it must not end
//   menu:MODULE#NAME  the <option>s of option NAME of the npm module MODULE's
//                     table, for a <select>
//   title:MODULE#NAME how a form labels that option
//   sha256:HOLE       'sha256-...' of what HOLE, filled earlier, holds, for
//                     a Content-Security-Policy
// A hole named again takes the next source after a line end. Each hole is
// in the template once; nothing put in is read for another hole.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [template, output, ...fillings] = process.argv.slice(2);

function fail(why) {
  process.stderr.write(`fill_template.mjs: ${why}\n`);
  process.exit(1);
}

function escaped(text) {
  return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}

async function option(source) {
  const [module, name] = source.split(/#(?=[^#]*$)/);
  const { options } = await import(pathToFileURL(resolve(module)).href);
  const found = options.find((o) => o.name === name);
  if (!found) fail(`${module} has no option '${name}'`);
  return found;
}

async function menu(source) {
  return (await option(source)).values.map((v) =>
    `<option value="${escaped(v.name)}">${escaped(v.title)}</option>`).join("\n");
}

async function filling(source, filled) {
  const [kind, rest] = source.split(/:(.*)/s);
  switch (rest === undefined ? "" : kind) {
    case "base64":
      return readFileSync(rest).toString("base64");
    case "html":
      return escaped(readFileSync(rest, "utf8"));
    case "script": {
      const text = readFileSync(rest, "utf8");
      if (/<\/script|<!--/i.test(text)) fail(`${rest} holds "</script" or "<!--", which would end its element`);
      return text;
    }
    case "menu":
      return menu(rest);
    case "title":
      return escaped((await option(rest)).title);
    case "sha256":
      if (!filled.has(rest)) fail(`${rest} must be filled before its hash`);
      return `sha256-${createHash("sha256").update(filled.get(rest)).digest("base64")}`;
    default:
      return readFileSync(source, "utf8");
  }
}

const text = readFileSync(template, "utf8");
const filled = new Map();
for (const given of fillings) {
  const [hole, source] = given.split(/=(.*)/s);
  const value = await filling(source, filled);
  filled.set(hole, filled.has(hole) ? filled.get(hole) + "\n" + value : value);
}
for (const hole of filled.keys()) {
  if (text.split(hole).length !== 2) fail(`${template} must hold ${hole} once`);
}
const holes = new RegExp([...filled.keys()].map((h) => h.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join("|"), "g");
// A function, so that no "$" in what is put in is read as a pattern.
writeFileSync(output, text.replace(holes, (hole) => filled.get(hole)));
