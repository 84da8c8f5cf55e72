// polytag: ancient Greek typed in a Latin transliteration between $ signs,
// written as HTML character references or UTF-8, exactly as the polytag
// and polytag-filter programs write it.
//
// One ES module with polytag's engine compiled to WebAssembly inside it:
// nothing is fetched when it loads, in Node.js 18 and later or in a
// browser. Its only exports are at its end, so that a page which cannot
// import a file (one opened from file://) can carry this text as it is in
// a <script type="module"> of its own, followed by the page's script.
// The package's CommonJS entry is this text too, with the engine compiled
// at once where this module waits for it, and module.exports in place of
// the exports (commonjs.mjs writes it).

const engineBase64 = "@ENGINE_WASM_BASE64@";

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The engine ended itself (it aborts when it runs out of memory).
class EngineExit extends Error {}

// All that the engine asks of its host: to hear that its memory grew, and
// to stop if it ever aborts.
const host = {
  env: { emscripten_notify_memory_growth() {} },
  wasi_snapshot_preview1: {
    proc_exit(status) {
      throw new EngineExit(`it exited with status ${status}`);
    },
  },
};

function started(instance) {
  instance.exports._initialize();
  return instance.exports;
}

// The compiled engine is kept for a restart; no instance is, but the one
// in use, so that an instance replaced after running out of memory, and
// its heap with it, goes to the garbage collector. (The promise of
// WebAssembly.instantiate, once awaited here, would keep the first one for
// good: it is made at once from the compiled module.)
const compiled = await WebAssembly.compile(decodeBase64(engineBase64));
let engine = started(new WebAssembly.Instance(compiled, host));

const encoder = new TextEncoder();
// Output of text in valid UTF-8 is valid UTF-8: anything else is a fault.
const decoder = new TextDecoder("utf-8", { fatal: true });

// The engine's memory as bytes, seen afresh: it may have grown since.
function memory(at, size) {
  return new Uint8Array(engine.memory.buffer, at >>> 0, size >>> 0);
}

function cString(at) {
  const bytes = new Uint8Array(engine.memory.buffer, at >>> 0);
  return decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
}

// Each note's line as polytag-filter writes it, without the file name,
// for the page (web/worker.js), which carries this module.
const noteLines = new WeakMap();

function notes() {
  const list = [];
  for (let i = 0; i < engine.polytag_note_count(); ++i) {
    const note = {
      line: engine.polytag_note_line(i),
      column: engine.polytag_note_column(i),
      byteColumn: engine.polytag_note_byte_column(i),
      severity: cString(engine.polytag_note_severity(i)),
      name: cString(engine.polytag_note_name(i)) || null,
      message: cString(engine.polytag_note_message(i)),
    };
    noteLines.set(note, cString(engine.polytag_note_text(i)));
    list.push(note);
  }
  return list;
}

// A string with half of a surrogate pair has no UTF-8, and TextEncoder
// would write U+FFFD in its place: refused, with where it is.
const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

function refuseLoneSurrogate(text) {
  if (text.isWellFormed?.()) return;  // at once, where the check is built in
  const found = loneSurrogate.exec(text);
  if (found) {
    const code = found[0].charCodeAt(0).toString(16).toUpperCase();
    throw new TypeError(`polytag: the text has a lone surrogate, U+${code}, at index ${found.index}`);
  }
}

// What a note's column counts, by polytag::ColumnUnit's numbers: UTF-16
// units for a string (what its index and slice count), bytes for bytes.
const columnUnit = { bytes: 0, string: 2 };

// Bytes put in the engine's memory for a job, which frees them.
function placeBytes(bytes) {
  const at = engine.polytag_alloc(bytes.length);
  if (at === 0) throw new RangeError(`polytag: no room for a text of ${bytes.length} bytes`);
  memory(at, bytes.length).set(bytes);
  return { at, size: bytes.length };
}

// A string's UTF-8 written straight into the engine's memory, in room for
// the most it can take (three bytes a UTF-16 unit), which is touched only
// as far as it is written; where that much cannot be had, its UTF-8 made
// first and then put there.
function placeString(text) {
  const at = engine.polytag_alloc(text.length * 3);
  if (at === 0) return placeBytes(encoder.encode(text));
  return { at, size: encoder.encodeInto(text, memory(at, text.length * 3)).written };
}

// The output as a string. A string has a largest length (V8's is about 2^29
// characters), and an output longer than that is a text too large, as one
// the engine's memory cannot hold is, not the runtime's own error.
function decoded(out) {
  try {
    return decoder.decode(out);
  } catch (error) {
    if (error instanceof TypeError) throw error;  // not UTF-8
    throw new RangeError(`polytag: an output of ${out.length} bytes is longer than a string can be`,
                         { cause: error });
  }
}

// Runs `job(at, size, unit)` of the engine on the text's bytes; the output
// comes back in the text's type, a string for a string and bytes for bytes.
function run(text, job) {
  const isString = typeof text === "string";
  if (!isString && !(text instanceof Uint8Array)) {
    throw new TypeError("polytag: the text must be a string or a Uint8Array");
  }
  if (isString) refuseLoneSurrogate(text);
  const { at, size } = isString ? placeString(text) : placeBytes(text);
  let done, output, found;
  let restarted = false;
  try {
    done = job(at, size, isString ? columnUnit.string : columnUnit.bytes) === 1;
    const out = memory(engine.polytag_output(), engine.polytag_output_size());
    output = isString ? decoded(out) : out.slice();
    found = notes();
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError || error instanceof EngineExit)) throw error;
    // The engine stopped inside, most likely for want of memory: its heap
    // cannot be trusted, so the next call has an engine started afresh.
    engine = started(new WebAssembly.Instance(compiled, host));
    restarted = true;
    throw new RangeError(`polytag: the engine stopped on a text of ${size} bytes ` +
                         `(${error.message}); it has been started again`, { cause: error });
  } finally {
    if (!restarted) {
      engine.polytag_free(at);
      engine.polytag_release();
    }
  }
  return { done, output, notes: found };
}

// A mistake in the text, which stops its conversion: `line` and `column`
// (counted from 1, of the character the report names: the column in UTF-16
// units of a string, in bytes of bytes), `byteColumn` (in bytes of the
// UTF-8 text, as polytag-filter gives it), `reason`, in polytag-filter's
// words, and `output`, the text converted before the mistake, as polytag
// writes it.
class ConversionError extends Error {
  constructor(note, output) {
    super(`${note.line}:${note.column}: ${note.message}`);
    this.name = "ConversionError";
    this.line = note.line;
    this.column = note.column;
    this.byteColumn = note.byteColumn;
    this.reason = note.message;
    this.output = output;
  }
}

// Bytes put in the engine's memory for the length of `job(at, size)`.
function withBytes(bytes, job) {
  const at = engine.polytag_alloc(bytes.length);
  if (at === 0) throw new RangeError(`polytag: no room for ${bytes.length} bytes`);
  try {
    memory(at, bytes.length).set(bytes);
    return job(at, bytes.length);
  } finally {
    engine.polytag_free(at);
  }
}

// The options of the next job, by the names and values of polytag-filter's
// own (--to=utf8 is { to: "utf8" }, --nfc is { nfc: true }): the engine
// takes them, and refuses one it does not know in its own words, a
// TypeError that names the options there are (and `own`, the function's
// own), so that a misspelt {notaton: "extended"} is no silent default.
function configure(name, given, own = []) {
  if (given === null || typeof given !== "object") {
    throw new TypeError(`polytag: ${name}'s options must be an object, not ${String(given)}`);
  }
  engine.polytag_settings_start();
  for (const [key, value] of Object.entries(given)) {
    if (value === undefined || own.includes(key)) continue;
    withBytes(encoder.encode(key), (nameAt, nameSize) =>
      withBytes(encoder.encode(String(value)), (valueAt, valueSize) =>
        engine.polytag_setting(nameAt, nameSize, valueAt, valueSize)));
  }
  const error = cString(engine.polytag_settings_made());
  if (!error) return;
  if (!error.startsWith("unknown option")) throw new RangeError(`polytag: ${error}`);
  const known = [...options.map((o) => o.name), ...own].map((k) => `'${k}'`).join(", ");
  throw new TypeError(`polytag: ${error}; ${name}'s options are ${known}`);
}

function convert(text, options = {}) {
  configure("convert", options);
  const result = run(text, (at, size, unit) => engine.polytag_convert(at, size, unit));
  if (!result.done) throw new ConversionError(result.notes[0], result.output);
  return result.output;
}

// The way back: Greek in UTF-8 or references, in the notation; each thing
// that has no notation is left as it was and goes to `onWarning` as a note.
function reverse(text, options = {}) {
  configure("reverse", options, ["onWarning"]);
  const { onWarning } = options;
  const result = run(text, (at, size, unit) => engine.polytag_reverse(at, size, unit));
  if (onWarning) result.notes.forEach((note) => onWarning(note));
  return result.output;
}

// Every mistake and likely slip in the order of their places, each note
// just after the error or warning it is about.
// `silence` names the warnings left out, as polytag-filter's -Wno-NAME.
function check(text, options = {}) {
  configure("check", options, ["silence"]);
  const { silence = [] } = options;
  const names = typeof silence === "string" ? silence : Array.from(silence).join(",");
  if (names) {
    const error = withBytes(encoder.encode(names),
      (at, size) => cString(engine.polytag_silence(at, size)));
    if (error) throw new RangeError(`polytag: ${error}`);
  }
  return run(text, (at, size, unit) => engine.polytag_check(at, size, unit)).notes;
}

// The names of the warnings a check gives, as their notes and -Wno-NAME name them.
const warnings = Object.freeze(cString(engine.polytag_warning_names()).split("\n").filter(Boolean));

// For the page: a note's line as polytag-filter writes it, without the
// file name; for a failure of the engine that is no note of it, an error's
// line with no place.
function noteLine(note) {
  return noteLines.get(note) ??
    run(note.message, (at, size) => engine.polytag_failure_line(at, size)).output;
}

const version = cString(engine.polytag_version());

// The engine's table of options, which convert, check and reverse take:
// each option's name, how a form labels it, whether it is a switch
// (false or true), and its values, the first the default, each with how a
// menu shows it.
const options = Object.freeze(Array.from({ length: engine.polytag_option_count() }, (_, i) =>
  Object.freeze({
    name: cString(engine.polytag_option_name(i)),
    title: cString(engine.polytag_option_title(i)),
    isSwitch: engine.polytag_option_is_switch(i) === 1,
    values: Object.freeze(Array.from({ length: engine.polytag_option_value_count(i) }, (_, j) =>
      Object.freeze({
        name: cString(engine.polytag_option_value(i, j)),
        title: cString(engine.polytag_option_value_title(i, j)),
      }))),
  })));

export { convert, reverse, check, ConversionError, version, options, warnings };
