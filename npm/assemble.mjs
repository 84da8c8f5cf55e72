// Fills the holes of a template with files: the npm package's module (its
// script with the engine's WebAssembly inside it, in base64) and the page
// (its HTML with that module inside its script).
// Usage: node assemble.mjs TEMPLATE OUTPUT HOLE=FILE...
// where FILE is put in as text, or as base64 when written base64:FILE.
// Each hole is in the template once; a page's script holds no "</script".
import { readFileSync, writeFileSync } from "node:fs";

const [template, output, ...fillings] = process.argv.slice(2);
let text = readFileSync(template, "utf8");
for (const filling of fillings) {
  const [hole, file] = filling.split(/=(.*)/s);
  const value = file.startsWith("base64:")
    ? readFileSync(file.slice("base64:".length)).toString("base64")
    : readFileSync(file, "utf8");
  const pieces = text.split(hole);
  if (pieces.length !== 2) throw new Error(`${template} must hold ${hole} once`);
  if (output.endsWith(".html") && /<\/script/i.test(value)) {
    throw new Error(`${file} would end the page's script early: it holds "</script"`);
  }
  text = pieces.join(value);  // no replacement patterns: a "$" stays a "$"
}
writeFileSync(output, text);
