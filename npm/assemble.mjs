// Writes the module of the npm package: polytag.js with the engine's
// WebAssembly inside it, in base64.
// Usage: node assemble.mjs ENGINE.wasm polytag.js OUTPUT.js
import { readFileSync, writeFileSync } from "node:fs";

const [wasm, source, output] = process.argv.slice(2);
const hole = "@ENGINE_WASM_BASE64@";
const text = readFileSync(source, "utf8");
if (text.split(hole).length !== 2) throw new Error(`${source} must hold ${hole} once`);
writeFileSync(output, text.replace(hole, readFileSync(wasm).toString("base64")));
