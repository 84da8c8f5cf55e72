// The page's workers: each runs the engine away from the page, so that a
// long text never holds up the typing. This code follows the npm package's
// module (npm/polytag.js), whose convert, check and reverse it calls, in
// one script (workersCode in web/page.js), which the page starts as a
// worker made from a blob: URL (the only kind a page opened from file://
// may start), three times: one converts, and two check (or go the way
// back) in turn, while the conversion runs. What the page sends while the
// module is starting waits in polytagWaiting, which that script makes.
//
// A request: { id, job, settings, text }, where `job` is "convert", "check"
// or "reverse" and `settings` the module's options. The answer: { id, job,
// output, complete, lines, notes }, where `output` is the UTF-8 of what
// polytag writes (the notation for "reverse"; none for "check"), `lines`
// the table of its lines that the view reads (web/view.js), and `notes` the
// job's notes in the check's order (none for "convert"), each worded as
// polytag-filter words it and with the UTF-16 range of the character it
// names in `text`. The output and its table are moved to the page.

var polytagNotes = (function () {
  "use strict";
  // The page's record of a note from the module, with the line
  // polytag-filter writes for it, without the file name (noteLine).
  function noteOf(note) {
    return { kind: note.severity, line: note.line, column: note.column, text: noteLine(note),
             message: note.message, name: note.name || "" };
  }

  // Gives each note the UTF-16 range [start, end) in the text of the
  // character it names, the one at its LINE:COL, whose column counts the
  // bytes of the line's UTF-8. A line end stands at the end of its own
  // line; past the end of the text the range is empty.
  function place(notes, bytes) {
    var wanted = [];
    var lineStarts = [0];
    notes.forEach(function (note) {
      if (note.line < 1) {
        note.start = note.end = -1;
        return;
      }
      while (lineStarts.length < note.line) {
        var at = bytes.indexOf(10, lineStarts[lineStarts.length - 1]);
        lineStarts.push(at < 0 ? bytes.length : at + 1);
        if (at < 0) break;
      }
      var lineStart = lineStarts[Math.min(note.line, lineStarts.length) - 1];
      var lineEnd = bytes.indexOf(10, lineStart);
      if (lineEnd < 0) lineEnd = bytes.length;
      var byte = Math.min(lineStart + Math.max(note.column, 1) - 1, lineEnd);
      while (byte > lineStart && (bytes[byte] & 0xc0) === 0x80) byte--;
      wanted.push({ note: note, byte: byte, empty: byte === bytes.length });
    });
    wanted.sort(function (a, b) { return a.byte - b.byte; });
    // One pass over the bytes, each stretch between two places decoded by
    // the browser, which counts its UTF-16 units many times faster than a
    // loop here; every place starts a character, so no stretch cuts one.
    var decoder = new TextDecoder();
    var byte = 0, unit = 0;
    wanted.forEach(function (w) {
      unit += decoder.decode(bytes.subarray(byte, w.byte)).length;
      byte = w.byte;
      w.note.start = unit;
      w.note.end = w.empty ? unit : unit + (bytes[w.byte] >= 0xf0 ? 2 : 1);
    });
    return notes;
  }

  return { noteOf: noteOf, place: place };
})();

(function () {
  "use strict";
  var encoder = new TextEncoder();

  // For line i of the output, [2i] the byte where it starts and [2i + 1]
  // its length in UTF-16 units, the characters of the page.
  function linesOf(bytes) {
    var table = [], start = 0, units = 0;
    for (var at = 0; at < bytes.length; at++) {
      var byte = bytes[at];
      if (byte === 10) {
        table.push(start, units);
        start = at + 1;
        units = 0;
      } else if ((byte & 0xc0) !== 0x80) {
        units += byte >= 0xf0 ? 2 : 1;  // four bytes, beyond the BMP: a surrogate pair
      }
    }
    table.push(start, units);
    return Uint32Array.from(table);
  }

  // The job's output, whether it went through, and its notes as the module gives them.
  function done(job, bytes, options) {
    if (job === "check") return { complete: true, notes: check(bytes, options) };
    if (job === "reverse") {
      var warnings = [];
      var notation = reverse(bytes, {
        onWarning: function (n) { warnings.push(n); },
        notation: options.notation,
        elision: options.elision
      });
      return { output: notation, complete: true, notes: warnings };
    }
    try {
      return { output: convert(bytes, options), complete: true };
    } catch (error) {
      if (!(error instanceof ConversionError)) throw error;
      return { output: error.output, complete: false };  // what polytag writes before it
    }
  }

  // Half of a surrogate pair, which has no UTF-8 (TextEncoder would write
  // U+FFFD for it in silence), refused as the module refuses it (its own
  // pattern, loneSurrogate): a note at its place, and nothing converted
  // until it is gone. Null for a text without one.
  function refusal(text) {
    if (text.isWellFormed && text.isWellFormed()) return null;
    var found = loneSurrogate.exec(text);
    if (!found) return null;
    var at = found.index, lineStart = text.lastIndexOf("\n", at - 1) + 1;
    var code = found[0].charCodeAt(0).toString(16).toUpperCase();
    var message = "a lone surrogate, U+" + code + ", half of a pair of UTF-16 units and no " +
                  "character: nothing is converted until it is gone";
    var line = text.slice(0, at).split("\n").length;
    var column = encoder.encode(text.slice(lineStart, at)).length + 1;
    // The page's record of a note, placed, its line as polytag-filter words an error.
    var note = { kind: "error", line: line, column: column, message: message, name: "",
                 text: line + ":" + column + ": error: " + message, start: at, end: at + 1 };
    return { output: new Uint8Array(0), complete: false, notes: [note] };
  }

  function run(request) {
    var refused = refusal(request.text);
    if (refused) return answer(request, refused, null);
    var bytes = encoder.encode(request.text);
    var result;
    try {
      result = done(request.job, bytes, request.settings);
    } catch (error) {
      // The engine could not take the text (one too large for its memory):
      // said where the notes are, and nothing converted.
      result = { output: new Uint8Array(0), complete: false,
                 notes: [{ line: 0, column: 0, severity: "error", name: null,
                           message: error.message }] };
    }
    answer(request, result, bytes);
  }

  // The answer to a request: `bytes` the text's UTF-8, to place the
  // module's notes; null for notes already placed.
  function answer(request, result, bytes) {
    var reply = { id: request.id, job: request.job, complete: result.complete };
    var moved = [];
    if (request.job !== "convert") {
      reply.notes = bytes ? polytagNotes.place(result.notes.map(polytagNotes.noteOf), bytes)
                          : result.notes;
    }
    if (request.job !== "check") {
      reply.output = result.output;
      reply.lines = linesOf(result.output);
      moved.push(reply.output.buffer, reply.lines.buffer);
    }
    postMessage(reply, moved);
  }

  function received(event) { run(event.data); }

  self.onmessage = received;
  self.polytagWaiting.splice(0).forEach(received);
})();
