// A view of a long text that puts only the rows on screen into the page:
// the box scrolls over a spacer as high as the whole text, and a <pre> at
// the scrolled-to place holds the rows in sight. Every character of the
// monospace font is as wide as the next, and the <pre> breaks its lines at
// any character, so a line of N characters takes ceil(N / perRow) rows, and
// a row starts at a multiple of perRow from its line's start.
function textView(box) {
  "use strict";
  var MOST_HEIGHT = 1 << 24;  // pixels: browsers lay out no taller box
  var spacer = box.querySelector(".spacer");
  var pre = box.querySelector("pre");
  var text = "", lineStarts = new Uint32Array(1);
  var rowsBefore = new Float64Array(1);  // the rows of the lines before each line
  var rows = 1, perRow = 80, rowHeight = 16, unit = 16;
  var drawn = "", frame = 0;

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

  function lineEnd(line) {
    return line + 1 < lineStarts.length ? lineStarts[line + 1] - 1 : text.length;
  }

  function layout() {
    var lines = lineStarts.length;
    if (rowsBefore.length < lines + 1) rowsBefore = new Float64Array(lines + 1);
    var total = 0;
    for (var line = 0; line < lines; line++) {
      rowsBefore[line] = total;
      total += Math.max(1, Math.ceil((lineEnd(line) - lineStarts[line]) / perRow));
    }
    rowsBefore[lines] = total;
    rows = total;
    var height = rows * rowHeight;
    unit = height > MOST_HEIGHT ? MOST_HEIGHT / rows : rowHeight;
    spacer.style.height = Math.min(height, MOST_HEIGHT) + "px";
  }

  // The text offset where row `row` starts.
  function offsetOfRow(row) {
    if (row >= rows) return text.length;
    var low = 0, high = lineStarts.length - 1;
    while (low < high) {
      var middle = (low + high + 1) >> 1;
      if (rowsBefore[middle] <= row) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    var at = lineStarts[low] + (row - rowsBefore[low]) * perRow;
    // A row never starts between the two halves of a surrogate pair.
    var code = text.charCodeAt(at - 1);
    if (at > lineStarts[low] && code >= 0xd800 && code < 0xdc00) at++;
    return Math.min(at, lineEnd(low));
  }

  function draw() {
    frame = 0;
    var seen = Math.ceil(box.clientHeight / rowHeight);
    var first = Math.max(0, Math.floor(box.scrollTop / unit) - seen);
    var last = Math.min(rows, first + 3 * seen + 1);
    var slice = text.slice(offsetOfRow(first), offsetOfRow(last));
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
    show: function (newText, newLineStarts) {
      text = newText;
      lineStarts = newLineStarts;
      layout();
      draw();
    },
    // Whether some of the text is out of the page.
    partial: function () { return drawn.length < text.length; }
  };
}
