// Writes the npm package's CommonJS entry from its ES module, so that
// `require("polytag")` works in every Node.js from 18: the same text, with
// the engine compiled at once where the module awaits it (a
// CommonJS module cannot wait), and module.exports in place of its exports.
// Usage: node commonjs.mjs MODULE OUTPUT
// Each piece replaced is in the module once, or nothing is written.
import { readFileSync, writeFileSync } from "node:fs";

const [module, output] = process.argv.slice(2);
const replacements = [
  ["await WebAssembly.compile(", "new WebAssembly.Module("],
  [/^export (\{[^}]*\});$/m, "module.exports = $1;"],
];
let text = readFileSync(module, "utf8");
for (const [from, to] of replacements) {
  const found = typeof from === "string" ? text.split(from).length - 1
    : (text.match(new RegExp(from.source, from.flags + "g")) ?? []).length;
  if (found !== 1) throw new Error(`${module} must hold ${from} once, not ${found} times`);
  text = text.replace(from, typeof from === "string" ? () => to : to);
}
const code = text.split("\n").filter((line) => !line.trimStart().startsWith("//")).join("\n");
if (/\bawait\b|^\s*(import|export)\b/m.test(code)) {
  throw new Error(`${module} waits, imports or exports where a CommonJS module cannot`);
}
writeFileSync(output, '"use strict";\n' + text);
