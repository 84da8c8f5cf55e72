// The engine for the page: a thin C-callable layer over the conversion, the
// check and the way back, each on one document of a fresh run, so that
// quotation marks pair as in a conversion of one file. Every function leaves
// its text in `output` and its reports in `lines`, one per line, worded as
// polytag-filter words them, without a file name: "LINE:COL: error: ...",
// "LINE:COL: warning: ... [name]".
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/report.h"
#include "engine/reverse.h"
#include "engine/scanner.h"
#include "engine/section_steps.h"
#include "filter/diagnostic_lines.h"

namespace {

struct Page {
  std::string output;
  std::string lines;
};

Page& page() {
  static Page p;  // the page's one result, read by its script
  return p;
}

struct Text {
  const char* bytes;
  std::size_t size, next;
};

std::ptrdiff_t read_text(void* context, unsigned char* block, std::size_t size) {
  auto& t = *static_cast<Text*>(context);
  std::size_t n = std::min(size, t.size - t.next);
  std::copy(t.bytes + t.next, t.bytes + t.next + n, block);
  t.next += n;
  return static_cast<std::ptrdiff_t>(n);
}

bool keep(void* context, const char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return true;
}

bool discard(void*, const char*, std::size_t) { return true; }

void keep_note(void* context, const Report& report) {
  static_cast<std::vector<Report>*>(context)->push_back(report);
}

// The reports as the filter writes them: in the order of the places they
// name (a warning is found where its shape ends), without the file name.
std::string lines_of(std::vector<Report>& notes) {
  std::stable_sort(notes.begin(), notes.end(), [](const Report& a, const Report& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  std::string lines;
  for (Report& note : notes) {
    note.path = "";
    lines += diagnostic_line(note).substr(1);  // the ':' after the empty name
  }
  return lines;
}

Source source_of(Text& in) { return {read_text, &in, ""}; }

}  // namespace

extern "C" {

// Converts `size` bytes at `text`; `utf8` writes the Greek as UTF-8 in place
// of references. The output is what polytag writes, up to the first report,
// which is the one line. Returns 1 when the whole text was converted.
int polytag_convert(const char* text, int size, int utf8) {
  Page& p = page();
  p.output.clear();
  // The record holds two 64 KiB blocks: on the heap, not the small stack.
  auto state = std::make_unique<ConverterState>();
  state->steps = &steps_for({utf8 != 0, false});
  Text in{text, static_cast<std::size_t>(size), 0};
  bool done = convert_document(*state, source_of(in), {keep, &p.output, ""});
  std::vector<Report> first;
  if (!done) first.push_back(state->report);
  p.lines = lines_of(first);
  return done ? 1 : 0;
}

// Checks `size` bytes at `text` as polytag-filter --check does: every error
// and warning, and no output.
int polytag_check(const char* text, int size) {
  Page& p = page();
  p.output.clear();
  auto state = std::make_unique<ConverterState>();
  std::vector<Report> notes;
  state->notes = {keep_note, &notes};
  Text in{text, static_cast<std::size_t>(size), 0};
  bool done = convert_document(*state, source_of(in), {discard, nullptr, ""});
  p.lines = lines_of(notes);
  return done ? 1 : 0;
}

// The way back, as polytag-filter --reverse: the notation, and its warnings.
int polytag_reverse(const char* text, int size) {
  Page& p = page();
  p.output.clear();
  auto state = std::make_unique<ReverseState>();
  std::vector<Report> notes;
  state->notes = {keep_note, &notes};
  Text in{text, static_cast<std::size_t>(size), 0};
  bool done = reverse_document(*state, source_of(in), {keep, &p.output, ""});
  p.lines = lines_of(notes);
  return done ? 1 : 0;
}

const char* polytag_output() { return page().output.data(); }
int polytag_output_size() { return static_cast<int>(page().output.size()); }
const char* polytag_lines() { return page().lines.data(); }
int polytag_lines_size() { return static_cast<int>(page().lines.size()); }
}
