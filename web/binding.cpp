// The engine for the page: a C-callable layer over the conversion, the
// check and the way back, each on one document of a fresh run, so that
// quotation marks pair as in a conversion of one file. Every function
// leaves its text in `output` and its notes in `lines`, one a line, worded
// as polytag-filter words them without a file name ("LINE:COL: error: ...",
// "LINE:COL: warning: ... [name]"), in the order the engine finds them.
//
// `settings` is a set of bits, the same for every function, which the page
// makes from its controls (settings() in web/page.js): a new setting is a
// bit there and here, and a line of options_of.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/polytag.h"
#include "filter/diagnostic_lines.h"

namespace {

enum Setting : int {
  UTF8 = 1,  // the Greek as UTF-8 characters in place of references
};

polytag::Options options_of(int settings) {
  polytag::Options options;
  options.form.utf8 = (settings & UTF8) != 0;
  return options;
}

struct Page {
  std::string output;
  std::string lines;
  std::vector<std::uint32_t> output_lines;  // see polytag_output_lines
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

void add_line(std::string& lines, polytag::Note note) {
  note.report.path = "";
  lines += diagnostic_line(note).substr(1);  // the ':' after the empty name
}

bool keep_note(void* context, const polytag::Note& note) {
  add_line(*static_cast<std::string*>(context), note);
  return true;
}

// A fresh result, and the text to read.
struct Run {
  Page& p = page();
  Text in;
  Run(const char* text, int size) : in{text, static_cast<std::size_t>(size), 0} {
    p.output.clear();
    p.lines.clear();
  }
  polytag::Source source() { return {read_text, &in, ""}; }
  polytag::Sink sink() { return {keep, &p.output, ""}; }
  polytag::NoteSink notes() { return {keep_note, &p.lines, ""}; }
};

}  // namespace

extern "C" {

// Converts `size` bytes at `text` as polytag does: the output up to the
// first error, which is the one line. Returns 1 when the whole text was
// converted.
int polytag_convert(const char* text, int size, int settings) {
  Run run(text, size);
  polytag::Converter converter(options_of(settings));
  bool done = converter.convert(run.source(), run.sink());
  if (!done) add_line(run.p.lines, {polytag::NoteKind::error, converter.report()});
  return done ? 1 : 0;
}

// Checks `size` bytes at `text` as polytag-filter --check does: every
// note, and no output.
int polytag_check(const char* text, int size, int settings) {
  Run run(text, size);
  polytag::Converter converter(options_of(settings));
  polytag::NoteSink notes = run.notes();
  return converter.check(run.source(), notes) ? 1 : 0;
}

// The way back, as polytag-filter --reverse: the notation, and its warnings.
int polytag_reverse(const char* text, int size, int settings) {
  Run run(text, size);
  polytag::Converter converter(options_of(settings));
  polytag::NoteSink notes = run.notes();
  return converter.reverse(run.source(), run.sink(), &notes) ? 1 : 0;
}

const char* polytag_output() { return page().output.data(); }
int polytag_output_size() { return static_cast<int>(page().output.size()); }
const char* polytag_lines() { return page().lines.data(); }
int polytag_lines_size() { return static_cast<int>(page().lines.size()); }

// The output's lines, for a view that decodes only the few it shows: for
// line i, [2i] the byte where it starts and [2i + 1] its length in UTF-16
// units, the characters of the page. Returns the number of lines.
int polytag_output_lines() {
  Page& p = page();
  p.output_lines.clear();
  std::uint32_t start = 0, units = 0;
  for (std::uint32_t at = 0; at < p.output.size(); at++) {
    auto byte = static_cast<unsigned char>(p.output[at]);
    if (byte == '\n') {
      p.output_lines.insert(p.output_lines.end(), {start, units});
      start = at + 1;
      units = 0;
    } else if ((byte & 0xc0) != 0x80) {
      units += byte >= 0xf0 ? 2 : 1;  // four bytes, beyond the BMP: a surrogate pair
    }
  }
  p.output_lines.insert(p.output_lines.end(), {start, units});
  return static_cast<int>(p.output_lines.size() / 2);
}
const std::uint32_t* polytag_output_line_table() { return page().output_lines.data(); }
}
