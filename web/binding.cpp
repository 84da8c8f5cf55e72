// The engine for the page: a C-callable conversion of the text area's
// UTF-8, one document of a fresh run each time, so that quotation marks
// pair as in polytag's conversion of one file.
#include <algorithm>
#include <string>

#include "engine/polytag.h"

namespace {

struct Page {
  std::string output;
  std::string report;    // "LINE:COL MESSAGE", empty when none
  polytag::Place where;  // the character the report names
};

Page& page() {
  static Page p;  // the page's one conversion result, read by its script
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

}  // namespace

extern "C" {

// Converts `size` bytes at `text`; `utf8` writes the Greek as UTF-8 in place
// of references. Returns 1 when the whole text was converted, 0 after a report.
int polytag_convert(const char* text, int size, int utf8) {
  Page& p = page();
  p.output.clear();
  polytag::Options options;
  options.form.utf8 = utf8 != 0;
  polytag::Converter converter(options);
  Text in{text, static_cast<std::size_t>(size), 0};
  bool done = converter.convert({read_text, &in, ""}, {keep, &p.output, ""});
  // The place of the character, as polytag-filter and editors give it.
  p.where = polytag::place_of(converter.report());
  p.report = done ? ""
                  : std::to_string(p.where.line) + ":" + std::to_string(p.where.column) + " " +
                        polytag::shown_message(converter.report());
  return done ? 1 : 0;
}

const char* polytag_output() { return page().output.data(); }
int polytag_output_size() { return static_cast<int>(page().output.size()); }
const char* polytag_report() { return page().report.c_str(); }
int polytag_report_line() { return static_cast<int>(page().where.line); }
int polytag_report_column() { return static_cast<int>(page().where.column); }
}
