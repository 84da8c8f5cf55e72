// The page's worker: runs the engine away from the page, so that a long text
// never holds up the typing. Emscripten puts this before its own code; the
// page starts the whole as a worker made from a blob: URL (the only kind a
// page opened from file:// may start), three times: one converts, and two
// check (or go the way back) in turn, while the conversion runs.
//
// A request: { id, job, settings, text }, where `job` is "convert", "check"
// or "reverse" and `settings` the bits that web/binding.cpp reads. The
// answer: { id, job, output, complete, lines, notes }, where `output` is the
// UTF-8 of what polytag writes (the notation for "reverse"; none for
// "check"), `lines` the table of its lines that the view reads
// (web/view.js), and `notes` the job's reports in the engine's order (none
// for "convert"), each with the UTF-16 range of the character it names in
// `text`. The output and its table are moved to the page, not copied.

// The engine needs no network: without fetch, the glue reads the binary
// embedded in it instead of asking for its data: URL.
self.fetch = undefined;

var polytagNotes = (function () {
  "use strict";
  // "LINE:COL: KIND: MESSAGE", and a warning's " [name]" after its message.
  var shape = /^(\d+):(\d+): (error|warning|note): (.*)$/;
  var named = /^(.*) \[([a-z0-9-]+)\]$/;

  function parse(lines) {
    var notes = [];
    lines.split("\n").forEach(function (line) {
      if (line === "") return;
      var found = shape.exec(line);
      if (!found) {
        notes.push({ kind: "error", line: 0, column: 0, text: line, message: line, name: "" });
        return;
      }
      var message = found[4], name = "";
      var withName = found[3] === "warning" && named.exec(message);
      if (withName) {
        message = withName[1];
        name = withName[2];
      }
      notes.push({ kind: found[3], line: +found[1], column: +found[2], text: line,
                   message: message, name: name });
    });
    return notes;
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

  return { parse: parse, place: place };
})();

var Module = (function () {
  "use strict";
  var encoder = new TextEncoder();
  var decoder = new TextDecoder();
  var ready = false;
  var waiting = [];

  function stringAt(pointer, size) {
    return decoder.decode(Module.HEAPU8.subarray(pointer, pointer + size));
  }

  function run(request) {
    var room = request.text.length * 3 + 1;  // the most UTF-8 bytes a UTF-16 text can need
    var text = Module._malloc(room);
    var size = encoder.encodeInto(request.text, Module.HEAPU8.subarray(text, text + room)).written;
    var job = { convert: Module._polytag_convert, check: Module._polytag_check,
                reverse: Module._polytag_reverse }[request.job];
    var answer = { id: request.id, job: request.job };
    answer.complete = job(text, size, request.settings) === 1;
    if (request.job !== "convert") {
      var lines = stringAt(Module._polytag_lines(), Module._polytag_lines_size());
      answer.notes = polytagNotes.place(polytagNotes.parse(lines),
                                        Module.HEAPU8.subarray(text, text + size));
    }
    Module._free(text);
    var moved = [];
    if (request.job !== "check") {
      var at = Module._polytag_output();
      answer.output = Module.HEAPU8.slice(at, at + Module._polytag_output_size());
      var count = Module._polytag_output_lines();
      answer.lines = new Uint32Array(Module.HEAPU8.buffer, Module._polytag_output_line_table(),
                                     2 * count).slice();
      moved.push(answer.output.buffer, answer.lines.buffer);
    }
    postMessage(answer, moved);
  }

  self.onmessage = function (event) {
    if (ready) {
      run(event.data);
    } else {
      waiting.push(event.data);
    }
  };

  return {
    onRuntimeInitialized: function () {
      ready = true;
      waiting.splice(0).forEach(run);
    }
  };
})();
