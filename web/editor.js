// The text area. A <textarea> lays out all of its text again for every key
// (a fifth of a second for 5 MB in Chromium), so the text is held here as
// chunks of whole lines, each a block of its own that the browser lays out
// only while it is on screen (content-visibility). The editor keeps the text
// itself: every edit arrives as a beforeinput event, which it applies to its
// chunks, with an undo history of its own; what the browser changes itself
// (an input method's composition) is read back from the chunk it touched.
// Chunks are joined by line ends: chunk k holds the lines between its line
// end and the next.
function polytagEditor(root, changed) {
  "use strict";
  var CHUNK_LINES = 64;        // a new chunk's lines ...
  var CHUNK_CHARS = 16384;     // ... and characters, unless one line is longer
  var HISTORY_CHARS = 64 << 20;  // the most text the undo history keeps
  var chunks = [];             // { div, node, value, filler, index }
  var starts = [];             // the text offset of each chunk; good below `counted`
  var counted = 0;
  var whole = "";              // the text, or null until it is joined again
  var chunkOfDiv = new WeakMap();
  var done = [], undone = [], historyChars = 0;
  var composing = false;

  // Splits `text` into chunk values of at most CHUNK_LINES lines and about
  // CHUNK_CHARS characters, each cut at a line end.
  function piecesOf(text) {
    var pieces = [], from = 0;
    while (true) {
      var at = from, lines = 0;
      while (lines < CHUNK_LINES && at - from < CHUNK_CHARS) {
        var end = text.indexOf("\n", at);
        if (end < 0) {
          pieces.push(text.slice(from));
          return pieces;
        }
        at = end + 1;
        lines++;
      }
      pieces.push(text.slice(from, at - 1));
      from = at;
    }
  }

  // A line end at the end of a block, or an empty block, shows no line of
  // its own; a <br> after it makes the line that the caret can stand on.
  function fill(chunk) {
    var needs = chunk.value === "" || chunk.value.charCodeAt(chunk.value.length - 1) === 10;
    if (needs && !chunk.filler) {
      chunk.filler = document.createElement("br");
      chunk.div.appendChild(chunk.filler);
    } else if (!needs && chunk.filler) {
      chunk.filler.remove();
      chunk.filler = null;
    }
  }

  function makeChunk(value) {
    var div = document.createElement("div");
    var chunk = { div: div, node: document.createTextNode(value), value: value, filler: null,
                  index: 0 };
    div.appendChild(chunk.node);
    // Until it is first shown, a chunk is as high as its lines.
    var lines = 1;
    for (var at = value.indexOf("\n"); at >= 0; at = value.indexOf("\n", at + 1)) lines++;
    div.style.containIntrinsicSize = "auto " + (lines * lineHeight()) + "px";
    chunkOfDiv.set(div, chunk);
    fill(chunk);
    return chunk;
  }

  var measuredLine = 0;
  function lineHeight() {
    if (!measuredLine) measuredLine = parseFloat(getComputedStyle(root).lineHeight) || 20;
    return measuredLine;
  }

  function renumber(from) {
    for (var k = from; k < chunks.length; k++) chunks[k].index = k;
    counted = Math.min(counted, from);
  }

  function count() {
    for (; counted < chunks.length; counted++) {
      starts[counted] = counted === 0 ? 0
                                      : starts[counted - 1] + chunks[counted - 1].value.length + 1;
    }
    starts.length = chunks.length;
  }

  function length() {
    count();
    var last = chunks[chunks.length - 1];
    return starts[chunks.length - 1] + last.value.length;
  }

  // The chunk that holds offset `at`: the last one that starts at or before it.
  function chunkAt(at) {
    count();
    var low = 0, high = chunks.length - 1;
    while (low < high) {
      var middle = (low + high + 1) >> 1;
      if (starts[middle] <= at) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    return chunks[low];
  }

  function value() {
    if (whole === null) {
      whole = chunks.map(function (c) { return c.value; }).join("\n");
    }
    return whole;
  }

  // The text from `start` to `end`, without joining the whole.
  function slice(start, end) {
    if (whole !== null) return whole.slice(start, end);
    var a = chunkAt(start), b = chunkAt(end);
    if (a === b) return a.value.slice(start - starts[a.index], end - starts[a.index]);
    var parts = [a.value.slice(start - starts[a.index])];
    for (var k = a.index + 1; k < b.index; k++) parts.push(chunks[k].value);
    parts.push(b.value.slice(0, end - starts[b.index]));
    return parts.join("\n");
  }

  // Puts `text` in place of the chunks from `first` to `last`, split anew.
  function rechunk(first, last, text) {
    var pieces = piecesOf(text);
    var keep = chunks[first];
    keep.value = pieces[0];
    keep.node.data = pieces[0];
    fill(keep);
    for (var k = first + 1; k <= last; k++) chunks[k].div.remove();
    var added = pieces.slice(1).map(makeChunk);
    var after = keep.div.nextSibling;
    var fragment = document.createDocumentFragment();
    added.forEach(function (chunk) { fragment.appendChild(chunk.div); });
    root.insertBefore(fragment, after);
    Array.prototype.splice.apply(chunks, [first + 1, last - first].concat(added));
    renumber(first);
  }

  // Replaces the text from `start` to `end` with `text`.
  function replace(start, end, text) {
    var a = chunkAt(start), b = chunkAt(end);
    var from = start - starts[a.index], to = end - starts[b.index];
    if (a === b && text.indexOf("\n") < 0) {
      a.node.replaceData(from, to - from, text);  // the one node the key touched
      a.value = a.node.data;
      fill(a);
      counted = Math.min(counted, a.index + 1);
    } else {
      rechunk(a.index, b.index, a.value.slice(0, from) + text + b.value.slice(to));
    }
    whole = null;
    observer.takeRecords();  // the editor's own changes need no reading back
  }

  // The DOM place of offset `at`.
  function pointAt(at) {
    var chunk = chunkAt(at);
    return [chunk.node, Math.min(at - starts[chunk.index], chunk.value.length)];
  }

  // The offset of a DOM place inside the editor.
  function offsetOf(node, offset) {
    if (node === root) {
      count();
      return offset < chunks.length ? starts[offset] : length();
    }
    var div = node;
    while (div && div.parentNode !== root) div = div.parentNode;
    var chunk = div && chunkOfDiv.get(div);
    if (!chunk) return null;
    count();
    var base = starts[chunk.index];
    if (node === chunk.node) return base + Math.min(offset, chunk.value.length);
    if (node === chunk.div && offset === 0) return base;
    return base + chunk.value.length;
  }

  function selection() {
    var s = getSelection();
    if (!s.rangeCount || !root.contains(s.anchorNode) || !root.contains(s.focusNode)) return null;
    var anchor = offsetOf(s.anchorNode, s.anchorOffset);
    var focus = offsetOf(s.focusNode, s.focusOffset);
    if (anchor === null || focus === null) return null;
    return [Math.min(anchor, focus), Math.max(anchor, focus)];
  }

  function select(start, end) {
    var from = pointAt(start), to = pointAt(end);
    getSelection().setBaseAndExtent(from[0], from[1], to[0], to[1]);
  }

  // Scrolls the editor, and the window, just enough to show offset `at`.
  function reveal(at) {
    var point = pointAt(at);
    var range = document.createRange();
    range.setStart(point[0], point[1]);
    var rects = range.getClientRects();
    var chunk = chunkAt(at);
    var rect = rects.length ? rects[rects.length - 1]
             : (chunk.filler || chunk.div).getBoundingClientRect();
    var box = root.getBoundingClientRect();
    var margin = lineHeight();
    if (rect.bottom > box.bottom - margin / 2) {
      root.scrollTop += rect.bottom - box.bottom + margin;
    } else if (rect.top < box.top + margin / 2) {
      root.scrollTop -= box.top - rect.top + margin;
    }
    rect = range.getClientRects()[0] || rect;
    if (rect.bottom > innerHeight) {
      scrollBy(0, rect.bottom - innerHeight + margin);
    } else if (rect.top < 0) {
      scrollBy(0, rect.top - margin);
    }
  }

  // The undo history: typing in one place, or deleting from one place on,
  // is one step while it goes on.
  function remember(step) {
    undone = [];
    var last = done[done.length - 1];
    var joined = last && last.group && last.group === step.group && step.time - last.time < 2000;
    if (joined && step.group === "typing" && step.removed === "" &&
        step.start === last.start + last.inserted.length) {
      last.inserted += step.inserted;
    } else if (joined && step.group === "back" && step.start + step.removed.length === last.start) {
      last.start = step.start;
      last.removed = step.removed + last.removed;
    } else if (joined && step.group === "forward" && step.start === last.start) {
      last.removed += step.removed;
    } else {
      done.push(step);
      last = null;
    }
    if (last) {
      last.time = step.time;
      last.after = step.after;
    }
    historyChars += step.removed.length + step.inserted.length;
    while (historyChars > HISTORY_CHARS && done.length > 1) {
      var old = done.shift();
      historyChars -= old.removed.length + old.inserted.length;
    }
  }

  // An edit by the user: `text` in place of the text from `start` to `end`.
  function edit(start, end, text, group) {
    var before = selection() || [start, end];
    var removed = slice(start, end);
    if (removed === "" && text === "") return;
    replace(start, end, text);
    var caret = start + text.length;
    select(caret, caret);
    reveal(caret);
    remember({ start: start, removed: removed, inserted: text, before: before,
               after: [caret, caret], group: group, time: Date.now() });
    changed();
  }

  function undo() {
    var step = done.pop();
    if (!step) return;
    undone.push(step);
    replace(step.start, step.start + step.inserted.length, step.removed);
    select(step.before[0], step.before[1]);
    reveal(step.before[0]);
    changed();
  }

  function redo() {
    var step = undone.pop();
    if (!step) return;
    done.push(step);
    replace(step.start, step.start + step.removed.length, step.inserted);
    select(step.after[0], step.after[1]);
    reveal(step.after[0]);
    changed();
  }

  function groupOf(type) {
    if (type === "insertText") return "typing";
    if (type === "deleteContentBackward") return "back";
    if (type === "deleteContentForward") return "forward";
    return "";
  }

  // What an insertion brings, with its line ends as the text keeps them.
  function insertedText(event) {
    var type = event.inputType;
    if (type === "insertParagraph" || type === "insertLineBreak") return "\n";
    var text = event.data;
    if (text === null && event.dataTransfer) text = event.dataTransfer.getData("text/plain");
    return (text || "").replace(/\r\n?/g, "\n");
  }

  // What a deletion with nothing selected takes when the browser names no
  // range (it names none where two chunks meet): the character before the
  // caret or after it.
  function characterBeside(caret, type) {
    var end = length();
    if (/Backward$/.test(type)) {
      var before = slice(Math.max(0, caret - 2), caret);
      var pair = before.length === 2 && /[\ud800-\udbff][\udc00-\udfff]/.test(before);
      return [Math.max(0, caret - (pair ? 2 : 1)), caret];
    }
    var after = slice(caret, Math.min(end, caret + 2));
    return [caret, Math.min(end, caret + (/^[\ud800-\udbff][\udc00-\udfff]/.test(after) ? 2 : 1))];
  }

  // The part of the text that an input event acts on.
  function targetOf(event) {
    var ranges = event.getTargetRanges ? event.getTargetRanges() : [];
    if (!ranges.length) {
      var s = selection();
      if (s && s[0] === s[1] && /^delete/.test(event.inputType)) {
        return characterBeside(s[0], event.inputType);
      }
      return s;
    }
    var first = ranges[0], last = ranges[ranges.length - 1];
    var start = offsetOf(first.startContainer, first.startOffset);
    var end = offsetOf(last.endContainer, last.endOffset);
    if (start === null || end === null) return selection();
    return [Math.min(start, end), Math.max(start, end)];
  }

  root.addEventListener("beforeinput", function (event) {
    var type = event.inputType;
    // An input method's text is the browser's to write; it is read back.
    if (event.isComposing || type === "insertCompositionText" ||
        type === "deleteCompositionText" || type === "insertFromComposition") {
      return;
    }
    event.preventDefault();
    if (type === "historyUndo") return undo();
    if (type === "historyRedo") return redo();
    // Plain text has no formatting; and a drag within the text copies, so
    // that nothing is removed from under the place it is dropped on.
    if (!/^(insert|delete)/.test(type) || type === "deleteByDrag") return;
    var target = targetOf(event);
    if (!target) return;
    edit(target[0], target[1], /^insert/.test(type) ? insertedText(event) : "", groupOf(type));
  });

  // The browser keeps no history of edits it never made: the keys of undo
  // and redo are the editor's.
  root.addEventListener("keydown", function (event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || composing) return;
    var key = event.key.toLowerCase();
    // The browser cannot find the start or the end of the text in a chunk
    // that it has not laid out: the keys that go there are the editor's.
    var toStart = key === "home" || (event.metaKey && key === "arrowup");
    if (toStart || key === "end" || (event.metaKey && key === "arrowdown")) {
      event.preventDefault();
      var to = toStart ? 0 : length();
      var s = getSelection();
      var anchor = event.shiftKey && s.rangeCount ? offsetOf(s.anchorNode, s.anchorOffset) : null;
      select(anchor === null ? to : anchor, to);
      reveal(to);
      return;
    }
    if (key === "z" && !event.shiftKey) {
      event.preventDefault();
      undo();
    } else if ((key === "z" && event.shiftKey) || (key === "y" && !event.metaKey)) {
      event.preventDefault();
      redo();
    }
  });

  function copied(event) {
    var s = selection();
    if (!s || s[0] === s[1]) return false;
    event.clipboardData.setData("text/plain", slice(s[0], s[1]));
    event.preventDefault();
    return s;
  }
  root.addEventListener("copy", copied);
  root.addEventListener("cut", function (event) {
    var s = copied(event);
    if (s) edit(s[0], s[1], "", "");
  });
  root.addEventListener("dragstart", function (event) {
    var s = selection();
    if (s && event.dataTransfer) event.dataTransfer.setData("text/plain", slice(s[0], s[1]));
  });

  // The text of a chunk as the browser left it.
  function textOf(chunk) {
    var text = "";
    chunk.div.childNodes.forEach(function (node) {
      if (node === chunk.filler) return;
      text += node.nodeName === "BR" ? "\n" : node.textContent;
    });
    return text;
  }

  // The offset in a chunk's text, as the browser left it, of a DOM place
  // inside it; null when the place is not inside.
  function placeIn(chunk, node, offset) {
    if (node === chunk.div) {
      node = chunk.div.childNodes[offset] || null;
      offset = 0;
    }
    var at = 0, children = chunk.div.childNodes;
    for (var i = 0; i < children.length && children[i] !== chunk.filler; i++) {
      var child = children[i];
      if (node && (child === node || child.contains(node))) {
        return at + (node.nodeType === 3 ? offset : 0);
      }
      at += child.nodeName === "BR" ? 1 : child.textContent.length;
    }
    return node === null || node === chunk.filler ? at : null;
  }

  // Takes what the browser changed itself into the text, as a step of the
  // history: the chunks it wrote in, or, when it changed the chunks
  // themselves, the whole text read again.
  function readBack(records) {
    var touched = [], lost = false;
    records.forEach(function (record) {
      var div = record.target;
      while (div && div.parentNode !== root) div = div.parentNode;
      var chunk = div && chunkOfDiv.get(div);
      if (!chunk) {
        lost = true;
      } else if (touched.indexOf(chunk) < 0) {
        touched.push(chunk);
      }
    });
    if (lost) return readAll();
    touched.sort(function (a, b) { return a.index - b.index; });
    var s = getSelection();
    touched.forEach(function (chunk) {
      var now = textOf(chunk), old = chunk.value;
      if (now === old) return;
      var caret = s.rangeCount ? placeIn(chunk, s.focusNode, s.focusOffset) : null;
      count();
      var step = difference(old, now, starts[chunk.index]);
      chunk.value = now;
      if (chunk.div.firstChild !== chunk.node || chunk.node.data !== now ||
          chunk.div.childNodes.length !== (chunk.filler ? 2 : 1)) {
        chunk.node = document.createTextNode(now);
        chunk.filler = null;
        chunk.div.replaceChildren(chunk.node);
      }
      fill(chunk);
      counted = Math.min(counted, chunk.index + 1);
      whole = null;
      if (caret !== null) {
        count();
        caret += starts[chunk.index];
        select(caret, caret);
        step.after = [caret, caret];
      }
      remember(step);
    });
    observer.takeRecords();
    changed();
  }

  function readAll() {
    var old = value();
    var now = Array.prototype.map.call(root.children, function (div) {
      var chunk = chunkOfDiv.get(div);
      return chunk ? textOf(chunk) : div.textContent;
    }).join("\n");
    set(now);
    if (now === old) return;
    var step = difference(old, now, 0);
    select(step.after[0], step.after[1]);
    remember(step);
    changed();
  }

  // The step that turns `old` into `now`, texts that start at `base`: what
  // lies between their common beginning and their common end.
  function difference(old, now, base) {
    var before = 0;
    while (before < old.length && before < now.length && old[before] === now[before]) before++;
    var after = 0;
    while (after < old.length - before && after < now.length - before &&
           old[old.length - 1 - after] === now[now.length - 1 - after]) {
      after++;
    }
    var inserted = now.slice(before, now.length - after);
    var caret = base + before + inserted.length;
    return { start: base + before, removed: old.slice(before, old.length - after),
             inserted: inserted, before: [base + before, base + before], after: [caret, caret],
             group: "", time: Date.now() };
  }

  var observer = new MutationObserver(function (records) {
    if (!composing) readBack(records);
  });
  observer.observe(root, { childList: true, characterData: true, subtree: true });
  root.addEventListener("compositionstart", function () { composing = true; });
  root.addEventListener("compositionend", function () {
    composing = false;
    readBack(observer.takeRecords());
  });

  function set(text) {
    var fresh = piecesOf(text).map(makeChunk);
    var fragment = document.createDocumentFragment();
    fresh.forEach(function (chunk) { fragment.appendChild(chunk.div); });
    root.replaceChildren(fragment);
    chunks = fresh;
    renumber(0);
    whole = text;
    observer.takeRecords();
  }

  set(root.textContent);

  return {
    value: value,
    length: length,
    selection: selection,
    select: select,
    reveal: reveal,
    // A text of its own, such as a file loaded: the history starts again.
    set: function (text) {
      set(text.replace(/\r\n?/g, "\n"));
      done = [];
      undone = [];
      historyChars = 0;
      changed();
    },
    // An edit made for the user, such as taking the notation back: undoable.
    replaceAll: function (text) { edit(0, length(), text.replace(/\r\n?/g, "\n"), ""); },
    // A static range over [start, end), for marking the text.
    rangeOf: function (start, end) {
      var from = pointAt(start), to = pointAt(end);
      return new StaticRange({ startContainer: from[0], startOffset: from[1],
                               endContainer: to[0], endOffset: to[1] });
    }
  };
}
