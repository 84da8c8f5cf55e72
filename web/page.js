// The page: the text area, the engine in three workers, the list of notes, the
// HTML view and the preview. Nothing here moves the caret or the selection
// but a press on a note's button; nothing is fetched (the page's policy
// allows no address at all).
var polytagPage = (function () {
  "use strict";
  var LIVE_PREVIEW = 32768;     // output bytes up to which the preview follows every change
  var PREVIEW_PAUSE = 600;      // else it waits for this pause in the typing, in milliseconds
  var PREVIEW_MOST = 1 << 20;   // the preview's most bytes, cut at a line end
  var NOTES_AT_ONCE = 500;      // buttons added to the list at a time
  // The longest text converted, in UTF-16 units: with its UTF-8 and an output
  // of up to eight bytes a letter, well inside a worker's 2 GB of memory.
  var MOST_TEXT = 32e6;

  function $(id) { return document.getElementById(id); }
  var back = $("back");
  // The controls of the engine's options, each named for its option.
  var controls = Array.prototype.slice.call(document.querySelectorAll("[data-option]"));
  var preview = $("preview");
  var editor = polytagEditor($("notation"), changed);
  var decoder = new TextDecoder();
  var view = textView($("html"));
  var workers = null;
  var version = 0;          // counts every change of the text and the settings
  var lanes = [];            // the workers that check, each with the version it is busy with
  var asked = -1;           // the version last sent to the workers
  var pending = {};         // by version: the answers so far of the requests out
  var frameAsked = false;
  var shown = null;         // the answer on show
  var waitingForShown = [];
  var pendingNote = null;   // a note pressed while its answer was out of date
  var previewTimer = 0, previewed = "", waitingForPreview = [];

  function afterPaint(task) {
    var channel = new MessageChannel();
    channel.port1.onmessage = task;
    channel.port2.postMessage(0);
  }

  function changed() {
    version++;
    ask();
  }

  // The options of the npm module's convert and check (npm/polytag.js),
  // from the page's controls, by the names of the engine's table.
  function settings() {
    var chosen = {};
    controls.forEach(function (control) {
      chosen[control.dataset.option] = control.type === "checkbox" ? control.checked : control.value;
    });
    return chosen;
  }

  // At most one request a frame, sent after the frame is painted, so that
  // a key is shown before its conversion begins. The conversion, which is
  // quick, is the first worker's; the check, or the way back, goes to one
  // of two lanes that are free, so that a text is checked again while the
  // check of its last version goes on: a key's notes wait for one check,
  // not for two. An answer older than the one on show is dropped.
  function ask() {
    if (frameAsked || !workers || asked === version || !lanes.some(free)) return;
    frameAsked = true;
    requestAnimationFrame(function () {
      afterPaint(function () {
        frameAsked = false;
        var lane = lanes.filter(free)[0];
        if (asked === version || !lane) return;
        asked = version;
        if (editor.length() > MOST_TEXT) return show(tooLong());
        var request = { id: version, settings: settings(), text: editor.value() };
        var jobs = back.checked ? ["reverse"] : ["convert", "check"];
        pending[version] = { back: back.checked, parts: jobs.length, answer: {} };
        lane.busy = version;
        jobs.forEach(function (job) {
          request.job = job;
          (job === "convert" ? workers[0] : lane.worker).postMessage(request);
        });
      });
    });
  }

  function free(lane) { return lane.busy === null; }

  function answered(event) {
    var part = event.data, waiting = pending[part.id];
    lanes.forEach(function (lane) {
      if (lane.busy === part.id && part.job !== "convert") lane.busy = null;
    });
    Object.keys(part).forEach(function (key) {
      if (key !== "complete" || part.job !== "check") waiting.answer[key] = part[key];
    });
    if (--waiting.parts === 0) {
      delete pending[part.id];
      waiting.answer.back = waiting.back;
      if (!shown || part.id > shown.id) show(waiting.answer);
    }
    ask();
  }

  function startWorker(code) {
    var worker = new Worker(URL.createObjectURL(code));
    worker.onmessage = answered;
    worker.onerror = function (event) {
      $("count").textContent = "The converter stopped: " + (event.message || "an error");
    };
    return worker;
  }

  // The npm module and the workers' code after it, as one classic script:
  // a page opened from file:// cannot start a module worker from a blob:
  // URL, which has no origin to share with it. The module's one export
  // statement goes, its top-level await runs inside an async function whose
  // failure is thrown where the page's onerror hears it, and requests that
  // come while the module is starting wait for its end.
  function workersCode(text) {
    var exports = /^export \{[^}]*\};$/m;
    return "self.polytagWaiting = [];\n" +
           "self.onmessage = function (event) { self.polytagWaiting.push(event); };\n" +
           '(async function () {\n"use strict";\n' + text.replace(exports, "") +
           "\n})().catch(function (error) { setTimeout(function () { throw error; }); });\n";
  }

  function startWorkers() {
    var code = new Blob([workersCode($("engine").textContent)], { type: "text/javascript" });
    try {
      workers = [startWorker(code), startWorker(code), startWorker(code)];
      lanes = workers.slice(1).map(function (worker) { return { worker: worker, busy: null }; });
    } catch (error) {
      $("count").textContent = "The converter cannot start in this browser: " + error.message;
      return;
    }
    ask();
  }

  // A text longer than the engine's memory can hold with its output: the
  // text stays as it is, and the answer says why nothing is converted.
  function tooLong() {
    var message = "This text has " + megabytes(editor.length()) + " of characters; the " +
                  "page converts up to " + megabytes(MOST_TEXT) +
                  ", polytag and polytag-filter any size.";
    return { id: version, back: back.checked, output: new Uint8Array(0),
             lines: new Uint32Array(2), complete: false, tooLong: true,
             notes: [{ kind: "error", line: 0, column: 0, text: message, message: message,
                       name: "", start: -1, end: -1 }] };
  }

  // ---- The answer on show ----

  function show(answer) {
    shown = answer;
    var current = answer.id === version;
    view.show(answer.output, answer.lines);
    $("html-note").textContent = outputNote(answer);
    listNotes(answer);
    if (current) markNotes(answer.notes);
    if (pendingNote && current) {
      var again = answer.notes.filter(function (n) { return n.text === pendingNote; })[0];
      pendingNote = null;
      if (again) selectNote(again);
    }
    previewLater(answer);
    document.body.setAttribute("data-ready", "1");
    waitingForShown = waitingForShown.filter(function (wait) {
      if (wait.version > answer.id) return true;
      wait.resolve(answer.id);
      return false;
    });
    document.dispatchEvent(new CustomEvent("polytag-shown", { detail: answer.id }));
  }

  function megabytes(size) {
    return (size / 1e6).toFixed(size < 1e7 ? 1 : 0) + " MB";
  }

  function outputNote(answer) {
    var note = "";
    if (!answer.back && !answer.complete && !answer.tooLong) {
      note = "Converted up to the first error. ";
    }
    if (view.partial()) {
      note += megabytes(answer.output.length) + ": the view shows the lines on screen; " +
              "copy or download takes it all.";
    }
    return note;
  }

  // The first error first, with the notes that follow it (a note says more
  // about the line before it); the rest in the order the check gives them.
  function ordered(notes) {
    var first = notes.findIndex(function (n) { return n.kind === "error"; });
    if (first <= 0) return notes;
    var end = first + 1;
    while (end < notes.length && notes[end].kind === "note") end++;
    return notes.slice(first, end).concat(notes.slice(0, first), notes.slice(end));
  }

  function countOf(notes) {
    var counts = { error: 0, warning: 0, note: 0 };
    notes.forEach(function (n) { counts[n.kind]++; });
    var parts = [];
    [["error", "errors"], ["warning", "warnings"], ["note", "notes"]].forEach(function (k) {
      var n = counts[k[0]];
      if (n) parts.push(n.toLocaleString("en") + " " + (n === 1 ? k[0] : k[1]));
    });
    return parts.length ? parts.join(", ") : "No errors or warnings";
  }

  // A switch for each kind of warning the check has given, on until it is
  // turned off: the warnings of a kind turned off, and the notes after
  // them, leave the list.
  var hidden = {};
  var lastAnswer = null;
  function addSwitches(notes) {
    var switches = $("kind-switches");
    notes.forEach(function (n) {
      if (n.kind !== "warning" || !n.name || switches.querySelector("[data-kind=\"" + n.name + "\"]"))
        return;
      var label = document.createElement("label");
      var box = document.createElement("input");
      box.type = "checkbox";
      box.checked = true;
      box.setAttribute("role", "switch");
      box.setAttribute("data-kind", n.name);
      box.addEventListener("change", function () {
        hidden[n.name] = !box.checked;
        listed = null;
        if (lastAnswer) listNotes(lastAnswer);
      });
      label.appendChild(box);
      label.appendChild(document.createTextNode(" " + n.name + " "));
      switches.appendChild(label);
    });
  }

  function visible(notes) {
    var keep = true;
    return notes.filter(function (n) {
      if (n.kind !== "note") keep = !(n.kind === "warning" && hidden[n.name]);
      return keep;
    });
  }

  var listed = null;
  function listNotes(answer) {
    lastAnswer = answer;
    addSwitches(answer.notes);
    var notes = visible(ordered(answer.notes));
    var texts = notes.map(function (n) { return n.text; }).join("\n");
    if (listed && listed.texts === texts && listed.back === answer.back) {
      listed.notes = notes;  // the same notes, with places of the newer text
      return;
    }
    var list = $("notes");
    var focused = Array.prototype.indexOf.call(list.querySelectorAll("button"),
                                               document.activeElement);
    listed = { texts: texts, notes: notes, back: answer.back, count: 0 };
    $("count").textContent = countOf(notes);
    list.replaceChildren();
    listMore();
    var buttons = list.querySelectorAll("button");
    if (focused >= 0 && buttons.length) buttons[Math.min(focused, buttons.length - 1)].focus();
  }

  function listMore() {
    var list = $("notes");
    var fragment = document.createDocumentFragment();
    var end = Math.min(listed.count + NOTES_AT_ONCE, listed.notes.length);
    for (var i = listed.count; i < end; i++) {
      var item = document.createElement("li");
      var button = document.createElement("button");
      button.type = "button";
      button.className = listed.notes[i].kind;
      button.textContent = listed.notes[i].text;
      button.setAttribute("data-index", i);
      item.appendChild(button);
      fragment.appendChild(item);
    }
    list.appendChild(fragment);
    listed.count = end;
    var rest = listed.notes.length - end;
    $("more").hidden = rest === 0;
    $("more").textContent = "Show " + Math.min(rest, NOTES_AT_ONCE).toLocaleString("en") +
                            " more (" + rest.toLocaleString("en") + " not shown)";
  }

  // A press on a note's button: its character selected, and in view.
  function selectNote(note) {
    if (note.start < 0) return;
    var notation = $("notation");
    notation.focus({ preventScroll: true });
    editor.select(note.start, note.end);
    editor.reveal(note.start);
  }

  function pressed(event) {
    var button = event.target.closest("#notes button");
    if (!button) return;
    var note = listed.notes[+button.getAttribute("data-index")];
    if (shown.id === version) {
      selectNote(note);
    } else {
      pendingNote = note.text;  // the text has changed since: its places come with the next answer
      ask();
    }
  }

  // Each note's character marked in the text, where the browser can.
  function markNotes(notes) {
    if (!window.CSS || !CSS.highlights || typeof Highlight !== "function") return;
    var ranges = { error: [], warning: [], note: [] };
    notes.forEach(function (n) {
      if (n.start >= 0 && n.end > n.start) ranges[n.kind].push(editor.rangeOf(n.start, n.end));
    });
    // Added one by one: a call with a range for each of many thousand
    // notes as its arguments would overflow the stack.
    Object.keys(ranges).forEach(function (kind) {
      var highlight = new Highlight();
      ranges[kind].forEach(function (range) { highlight.add(range); });
      CSS.highlights.set("polytag-" + kind, highlight);
    });
  }

  // ---- The preview ----

  // Small outputs are shown at once; larger ones when the typing pauses,
  // cut to what the browser parses without holding up the page.
  function previewLater(answer) {
    clearTimeout(previewTimer);
    preview.hidden = answer.back;
    $("preview-label").hidden = answer.back;
    $("preview-note").hidden = true;
    if (answer.back) return settlePreview();
    var wait = answer.output.length <= LIVE_PREVIEW ? 0 : PREVIEW_PAUSE;
    previewTimer = setTimeout(function () { showPreview(answer); }, wait);
  }

  function showPreview(answer) {
    var bytes = answer.output;
    var said = [];
    if (bytes.length > PREVIEW_MOST) {
      var cut = bytes.lastIndexOf(10, PREVIEW_MOST);
      bytes = bytes.subarray(0, cut > 0 ? cut + 1 : PREVIEW_MOST);
      said.push("The preview shows the first " + megabytes(bytes.length) + " of " +
                megabytes(answer.output.length) + "; download the HTML for the whole page.");
    }
    var quiet = withoutNetworkLinks(decoder.decode(bytes));
    if (quiet.removed) {
      said.push("The preview shows the page without its " +
                (quiet.removed === 1 ? "link element" : quiet.removed + " link elements") +
                " that could reach the network (preconnect, prefetch, preload and the like), " +
                "which no policy of a page holds back; the HTML keeps them.");
    }
    var note = $("preview-note");
    note.textContent = said.join(" ");
    note.hidden = !said.length;
    var text = quiet.text;
    if (text !== previewed) {
      previewed = text;
      writePreview();
    } else if (!previewWritten) {
      settlePreview();  // else it settles when the frame has loaded it
    }
  }

  // The link relations that fetch nothing, or only what the page's policy
  // refuses (a stylesheet, an icon, a manifest). Any other, known or not,
  // may open a connection that no policy governs (a preconnect does), or
  // may learn to: its link leaves the preview.
  var QUIET_RELATIONS = [
    "alternate", "author", "bookmark", "canonical", "external", "help", "icon", "license",
    "manifest", "me", "next", "nofollow", "noopener", "noreferrer", "opener", "prev",
    "privacy-policy", "search", "shortcut", "stylesheet", "tag", "terms-of-service",
  ];

  function reachesNetwork(link) {
    var relations = (link.getAttribute("rel") || "").toLowerCase().split(/[\t\n\f\r ]+/);
    return relations.some(function (r) { return r && QUIET_RELATIONS.indexOf(r) < 0; });
  }

  // The preview's document: the page as the browser reads it, with every
  // link that could reach the network taken out, in templates too (a
  // declarative shadow root is one), and in a frame's srcdoc. Besides, what
  // Chromium connects for ahead of a navigation that the policy or the
  // sandbox then refuses: a frame's address goes, and a hyperlink's points
  // inside the preview (a press on it may open a connection at once). A
  // page with none of these is left as it is.
  function withoutNetworkLinks(text) {
    var doc = new DOMParser().parseFromString(text, "text/html");
    var removed = 0, changed = false;
    (function sweep(root) {
      root.querySelectorAll("link").forEach(function (link) {
        if (!reachesNetwork(link)) return;
        link.remove();
        removed++;
      });
      root.querySelectorAll("a, area").forEach(function (a) {
        ["href", "xlink:href"].forEach(function (name) {
          var value = a.getAttribute(name);
          if (value === null || value.charAt(0) === "#") return;
          a.setAttribute(name, "#" + value);
          changed = true;
        });
      });
      root.querySelectorAll("iframe, frame").forEach(function (frame) {
        if (frame.hasAttribute("src")) frame.removeAttribute("src");
        if (frame.hasAttribute("srcdoc")) {
          var inner = withoutNetworkLinks(frame.getAttribute("srcdoc"));
          removed += inner.removed;
          frame.setAttribute("srcdoc", inner.text);
        }
        changed = true;
      });
      root.querySelectorAll("template").forEach(function (t) { sweep(t.content); });
    })(doc);
    if (!removed && !changed) return { text: text, removed: 0 };
    var parts = Array.prototype.map.call(doc.childNodes, function (node) {
      if (node.nodeType === Node.DOCUMENT_TYPE_NODE) {
        return new XMLSerializer().serializeToString(node);
      }
      if (node.nodeType === Node.ELEMENT_NODE) return node.outerHTML;
      var holder = doc.createElement("div");  // a comment, serialized as the browser does
      holder.appendChild(node.cloneNode(true));
      return holder.innerHTML;
    });
    return { text: parts.join(""), removed: removed };
  }

  // The policy of this page holds for the document it writes into the
  // frame as well: no script, and nothing fetched from anywhere. A link
  // followed in it is refused and leaves an error page, which the preview
  // replaces with its document again.
  var previewWritten = false;
  function writePreview() {
    previewWritten = true;
    preview.srcdoc = previewed;
  }

  function previewLoaded() {
    if (!previewWritten) return writePreview();
    previewWritten = false;
    settlePreview();
  }

  function settlePreview() {
    if (shown && shown.id === version) waitingForPreview.splice(0).forEach(function (r) { r(); });
  }

  // ---- Copy and download ----

  // The whole output as text, decoded when it is first asked for.
  function textOf(answer) {
    if (answer.text === undefined) answer.text = decoder.decode(answer.output);
    return answer.text;
  }

  function copy() {
    var text = shown ? textOf(shown) : "";
    var done = false;
    function put(event) {
      event.clipboardData.setData("text/plain", text);
      event.preventDefault();
      done = true;
    }
    document.addEventListener("copy", put);
    try {
      document.execCommand("copy");
    } finally {
      document.removeEventListener("copy", put);
    }
    if (!done && navigator.clipboard) navigator.clipboard.writeText(text).catch(function () {});
    $("copied").textContent = "Copied " + (text.length < 1e5 ? text.length.toLocaleString("en") +
                              " characters" : megabytes(text.length)) + ".";
  }

  function download() {
    if (!shown) return;
    var notation = shown.back;
    var file = new Blob([shown.output], { type: (notation ? "text/plain" : "text/html") +
                                                  ";charset=utf-8" });
    var link = document.createElement("a");
    link.href = URL.createObjectURL(file);
    link.download = notation ? "polytag.txt" : "polytag.html";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  // The way back and the way there.
  function direction() {
    var notation = back.checked;
    $("form-control").hidden = notation;
    $("take").hidden = !notation;
    $("copy").textContent = notation ? "Copy the notation" : "Copy the HTML";
    $("download").textContent = notation ? "Download the notation" : "Download the HTML";
    $("html-label").textContent = notation ? "Your page in the notation"
                                           : "The HTML that polytag writes";
    changed();
  }

  function take() {
    if (!shown || !shown.back) return;
    var notation = textOf(shown);
    back.checked = false;
    direction();
    editor.replaceAll(notation);
  }

  // ---- Start ----

  function start() {
    var notation = $("notation");
    try {
      notation.contentEditable = "plaintext-only";
    } catch (error) {
      notation.contentEditable = "true";  // every edit is the editor's: no formatting comes in
    }
    preview.addEventListener("load", previewLoaded);
    controls.forEach(function (control) { control.addEventListener("change", changed); });
    back.addEventListener("change", direction);
    $("notes").addEventListener("click", pressed);
    $("more").addEventListener("click", listMore);
    $("copy").addEventListener("click", copy);
    $("download").addEventListener("click", download);
    $("take").addEventListener("click", take);
    direction();
    startWorkers();
  }

  start();
  return {
    editor: editor,
    mostText: MOST_TEXT,
    // Resolves when the notes and output of the text as it now is, or as
    // it is later, are on show.
    whenShown: function () {
      var wanted = version;
      return new Promise(function (resolve) {
        if (shown && shown.id >= wanted) return resolve(shown.id);
        waitingForShown.push({ version: wanted, resolve: resolve });
        ask();
      });
    },
    // Resolves when the preview shows the text as it now is.
    whenPreviewed: function () {
      return new Promise(function (resolve) {
        waitingForPreview.push(resolve);
        if (shown && shown.id === version) previewLater(shown);
      });
    }
  };
})();
