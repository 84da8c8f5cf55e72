// A view of a long text that puts only the rows on screen into the page:
// the box scrolls over a spacer as high as the whole text, and a <pre> at
// the scrolled-to place holds the rows in sight. Every character of the
// monospace font is as wide as the next, and the <pre> breaks its lines at
// any character, so a line of N characters takes ceil(N / perRow) rows, and
// a row starts at a multiple of perRow from its line's start.
//
// The text comes as its UTF-8 bytes and a table of its lines: for line i,
// [2i] the byte where it starts and [2i + 1] its length in UTF-16 units.
// Only the lines in sight are ever decoded.
function textView(box) {
  "use strict";
  var MOST_HEIGHT = 1 << 24;  // pixels: browsers lay out no taller box
  var spacer = box.querySelector(".spacer");
  var pre = box.querySelector("pre");
  var decoder = new TextDecoder();
  var bytes = new Uint8Array(0), table = new Uint32Array(2), lines = 1;
  var rowsBefore = new Float64Array(1);  // the rows of the lines before each line
  var rows = 1, perRow = 80, rowHeight = 16, unit = 16;
  var drawn = "", whole = true, frame = 0;
  var decoded = { first: -1, last: -1, text: "" };  // the lines last decoded
  function measure() {
    var probe = document.createElement("span");
    probe.textContent = "0".repeat(100);
    pre.appendChild(probe);
    var width = probe.getBoundingClientRect().width / 100;
    probe.remove();
    var style = getComputedStyle(pre);
    var inner = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    perRow = Math.max(1, Math.floor(inner / (width || 8)));
    rowHeight = parseFloat(style.lineHeight) || 16;
  }

  function unitsOf(line) { return table[2 * line + 1]; }

  function layout() {
    if (rowsBefore.length < lines + 1) rowsBefore = new Float64Array(lines + 1);
    var total = 0;
    for (var line = 0; line < lines; line++) {
      rowsBefore[line] = total;
      total += Math.max(1, Math.ceil(unitsOf(line) / perRow));
    }
    rowsBefore[lines] = total;
    rows = total;
    var height = rows * rowHeight;
    unit = height > MOST_HEIGHT ? MOST_HEIGHT / rows : rowHeight;
    spacer.style.height = Math.min(height, MOST_HEIGHT) + "px";
  }

  // Where row `row` starts: its line, and the UTF-16 offset in that line.
  function placeOfRow(row) {
    if (row >= rows) return { line: lines - 1, at: unitsOf(lines - 1) };
    var low = 0, high = lines - 1;
    while (low < high) {
      var middle = (low + high + 1) >> 1;
      if (rowsBefore[middle] <= row) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    return { line: low, at: Math.min((row - rowsBefore[low]) * perRow, unitsOf(low)) };
  }

  // The text of the lines from `first` to `last`, joined by their line ends.
  function linesText(first, last) {
    if (decoded.first !== first || decoded.last !== last) {
      var end = last + 1 < lines ? table[2 * last + 2] - 1 : bytes.length;
      var text = decoder.decode(bytes.subarray(table[2 * first], end));
      decoded = { first: first, last: last, text: text };
    }
    return decoded.text;
  }

  // A row never starts between the two halves of a surrogate pair.
  function characterStart(text, at) {
    var code = text.charCodeAt(at - 1);
    return at > 0 && code >= 0xd800 && code < 0xdc00 ? at + 1 : at;
  }

  function draw() {
    frame = 0;
    var seen = Math.ceil(box.clientHeight / rowHeight);
    var first = Math.max(0, Math.floor(box.scrollTop / unit) - seen);
    var last = Math.min(rows, first + 3 * seen + 1);
    var from = placeOfRow(first), to = placeOfRow(last);
    var text = linesText(from.line, to.line);
    var start = characterStart(text, from.at);
    var end = characterStart(text, text.length - unitsOf(to.line) + to.at);
    var slice = text.slice(start, end);
    whole = first === 0 && last === rows;
    pre.style.top = first * unit + "px";
    if (slice !== drawn) {
      pre.textContent = slice;  // text, never markup
      drawn = slice;
    }
  }

  function redraw() {
    if (!frame) frame = requestAnimationFrame(draw);
  }

  box.addEventListener("scroll", redraw);
  new ResizeObserver(function () {
    var before = perRow;
    measure();
    if (perRow !== before) layout();
    draw();
  }).observe(box);
  measure();

  return {
    show: function (newBytes, newTable) {
      bytes = newBytes;
      table = newTable;
      lines = table.length / 2;
      decoded = { first: -1, last: -1, text: "" };
      layout();
      draw();
    },
    // Whether some of the text is out of the page.
    partial: function () { return !whole; }
  };
}
