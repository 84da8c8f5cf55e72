// The engine for the npm module (and so for any page built from it): a
// C-callable conversion, check and way back on engine/polytag.h alone.
// Each call is one document of a fresh run; its output and notes stay here
// until the module's script has read them and calls polytag_release.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/polytag.h"

namespace {

// A note as the script reads it, at the place that polytag-filter gives
// it; a report that stopped a conversion is the one note of that call.
struct PlainNote {
  double line, column;  // numbers, as the script takes them; the column in the caller's unit
  double byte_column;   // the engine's, in bytes of the UTF-8 text
  polytag::Severity severity;
  std::string name;  // empty for an error
  std::string message;
};

struct Result {
  std::string output;
  std::vector<PlainNote> notes;
};

Result& result() {
  static Result r;  // the last call's, read by the module's script
  return r;
}

struct Text {
  const char* bytes;
  std::size_t size, next;
};

std::ptrdiff_t read_text(void* context, unsigned char* block, std::size_t size) {
  auto& t = *static_cast<Text*>(context);
  std::size_t n = std::min(size, t.size - t.next);
  std::memcpy(block, t.bytes + t.next, n);
  t.next += n;
  return static_cast<std::ptrdiff_t>(n);
}

bool keep(void* context, const char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return true;
}

PlainNote plain(const polytag::Note& note) {
  const char* name = polytag::name_of(note.kind);
  polytag::Place at = polytag::place_of(note);
  return {static_cast<double>(at.line),
          static_cast<double>(at.column),
          static_cast<double>(at.column),
          polytag::severity_of(note.kind),
          name ? name : "",
          polytag::shown_message(note)};
}

bool keep_note(void* context, const polytag::Note& note) {
  static_cast<std::vector<PlainNote>*>(context)->push_back(plain(note));
  return true;
}

// The engine's settings, in one place: the form, and the notation read,
// the standard one or (`extended`) the extended one.
polytag::Options settings(int utf8, int nfc, int extended) {
  polytag::Options options;
  options.form.utf8 = utf8 != 0;
  options.form.nfc = nfc != 0;
  options.notation = extended ? polytag::NotationKind::extended : polytag::NotationKind::standard;
  return options;
}

// The notes' columns in `unit` (polytag::ColumnUnit's number: the script
// asks for UTF-16 units for a string, bytes for bytes), each line of the
// text found once for all the notes on it. Lines end at '\n', as the
// engine counts them.
void count_columns_in(int unit, const char* text, std::size_t size) {
  const auto to = static_cast<polytag::ColumnUnit>(unit);
  const std::string_view all(text, size);
  std::int64_t line = 0;  // the line walked, 0 for none
  std::size_t start = 0;  // where it starts
  polytag::ColumnWalk walk;
  for (PlainNote& note : result().notes) {
    const auto wanted = static_cast<std::int64_t>(note.line);
    if (wanted != line) {
      if (wanted < line || line == 0) {
        line = 1;
        start = 0;
      }
      for (; line < wanted && start < size; ++line) {
        const std::size_t end = all.find('\n', start);
        start = end == std::string_view::npos ? size : end + 1;
      }
      line = wanted;
      walk = {all.substr(start, all.find('\n', start) - start)};
    }
    note.column = static_cast<double>(convert_column(
        walk, static_cast<std::int64_t>(note.byte_column), polytag::ColumnUnit::byte, to));
  }
}

// Note `i`, below polytag_note_count().
const PlainNote* note_at(int i) { return &result().notes[static_cast<std::size_t>(i)]; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void* polytag_alloc(std::size_t size) { return std::malloc(size ? size : 1); }
EMSCRIPTEN_KEEPALIVE void polytag_free(void* bytes) { std::free(bytes); }

// Converts `size` bytes at `text`. Returns 1 when the whole text was
// converted, 0 after a report, which is then note 0; the output is then
// what was converted before it, as polytag writes it.
EMSCRIPTEN_KEEPALIVE int polytag_convert(const char* text, std::size_t size, int utf8, int nfc,
                                         int extended, int unit) {
  Result& r = result();
  polytag::Converter converter(settings(utf8, nfc, extended));
  Text in{text, size, 0};
  if (converter.convert({read_text, &in, "-"}, {keep, &r.output, "-"})) return 1;
  r.notes.push_back(plain({polytag::NoteKind::error, converter.report()}));
  count_columns_in(unit, text, size);
  return 0;
}

// The notes of a check, errors and warnings in the order of their places.
EMSCRIPTEN_KEEPALIVE int polytag_check(const char* text, std::size_t size, int extended, int unit) {
  polytag::Converter converter(settings(0, 0, extended));
  Text in{text, size, 0};
  converter.check({read_text, &in, "-"}, {keep_note, &result().notes, "-"});
  count_columns_in(unit, text, size);
  return static_cast<int>(result().notes.size());
}

// The way back; what has no notation is in the notes.
EMSCRIPTEN_KEEPALIVE int polytag_reverse(const char* text, std::size_t size, int extended,
                                         int unit) {
  Result& r = result();
  polytag::Converter converter(settings(0, 0, extended));
  polytag::NoteSink notes{keep_note, &r.notes, "-"};
  Text in{text, size, 0};
  const bool done = converter.reverse({read_text, &in, "-"}, {keep, &r.output, "-"}, &notes);
  count_columns_in(unit, text, size);
  return done ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* polytag_output() { return result().output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t polytag_output_size() { return result().output.size(); }
EMSCRIPTEN_KEEPALIVE int polytag_note_count() { return static_cast<int>(result().notes.size()); }
EMSCRIPTEN_KEEPALIVE double polytag_note_line(int i) { return note_at(i)->line; }
EMSCRIPTEN_KEEPALIVE double polytag_note_column(int i) { return note_at(i)->column; }
EMSCRIPTEN_KEEPALIVE double polytag_note_byte_column(int i) { return note_at(i)->byte_column; }
// 0 for an error, 1 for a warning, 2 for a note.
EMSCRIPTEN_KEEPALIVE int polytag_note_severity(int i) {
  return static_cast<int>(note_at(i)->severity);
}
EMSCRIPTEN_KEEPALIVE const char* polytag_note_name(int i) { return note_at(i)->name.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* polytag_note_message(int i) { return note_at(i)->message.c_str(); }

// Gives the last call's output and notes back to the heap.
EMSCRIPTEN_KEEPALIVE void polytag_release() { result() = Result{}; }

EMSCRIPTEN_KEEPALIVE const char* polytag_version() { return POLYTAG_VERSION; }
}
