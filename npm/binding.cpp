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
  std::string text;  // polytag-filter's line for it, without the file name, at `column`
};

struct Result {
  std::string output;
  std::vector<PlainNote> notes;
};

Result& result() {
  static Result r;  // the last call's, read by the module's script
  return r;
}

// The options of the next call, as the script gives them, name and value.
struct Settings {
  std::vector<std::string> texts;  // name, value, name, value...
  polytag::Options options;
  std::string error;
};

Settings& settings() {
  static Settings s;
  return s;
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

// The output, in a buffer made with room for all of it as the text
// converted so far foretells it, so that it is moved only a few times as
// it grows (most often never).
struct Output {
  std::string& bytes;
  const Text& text;
  const polytag::Converter& converter;
};

bool keep(void* context, const char* bytes, std::size_t size) {
  auto& out = *static_cast<Output*>(context);
  const std::size_t needed = out.bytes.size() + size;
  if (needed > out.bytes.capacity())
    out.bytes.reserve(polytag::output_room(needed, out.bytes.empty() ? 0 : out.bytes.capacity(),
                                           static_cast<std::size_t>(out.converter.consumed()),
                                           out.text.size));
  out.bytes.append(bytes, size);
  return true;
}

PlainNote plain(const polytag::Note& note) {
  const char* name = polytag::name_of(note.kind);
  polytag::Place at = polytag::place_of(note);
  polytag::Severity severity = polytag::severity_of(note.kind);
  std::string message = polytag::shown_message(note);
  std::string text = polytag::diagnostic_line("", at, severity, name, message);
  return {static_cast<double>(at.line),
          static_cast<double>(at.column),
          static_cast<double>(at.column),
          severity,
          name ? name : "",
          std::move(message),
          std::move(text)};
}

bool keep_note(void* context, const polytag::Note& note) {
  static_cast<std::vector<PlainNote>*>(context)->push_back(plain(note));
  return true;
}

// The options that the script has given since the last call.
const polytag::Options& options() { return settings().options; }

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
    polytag::Place at{wanted, convert_column(walk, static_cast<std::int64_t>(note.byte_column),
                                             polytag::ColumnUnit::byte, to)};
    note.column = static_cast<double>(at.column);
    note.text = polytag::diagnostic_line(
        "", at, note.severity, note.name.empty() ? nullptr : note.name.c_str(), note.message);
  }
}

// Note `i`, below polytag_note_count().
const PlainNote* note_at(int i) { return &result().notes[static_cast<std::size_t>(i)]; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void* polytag_alloc(std::size_t size) { return std::malloc(size ? size : 1); }
EMSCRIPTEN_KEEPALIVE void polytag_free(void* bytes) { std::free(bytes); }

// The options of the calls that follow: polytag_settings_start, then
// polytag_setting for each, name and value, then polytag_settings_made, which is empty or the first
// error in the words of the engine's table of options.
EMSCRIPTEN_KEEPALIVE void polytag_settings_start() { settings().texts.clear(); }
EMSCRIPTEN_KEEPALIVE void polytag_setting(const char* name, std::size_t name_size,
                                          const char* value, std::size_t value_size) {
  settings().texts.emplace_back(name, name_size);
  settings().texts.emplace_back(value, value_size);
}

EMSCRIPTEN_KEEPALIVE const char* polytag_settings_made() {
  Settings& s = settings();
  std::vector<polytag::Setting> given;
  for (std::size_t i = 0; i + 1 < s.texts.size(); i += 2)
    given.push_back({s.texts[i], s.texts[i + 1]});
  s.options = {};
  s.error = polytag::set_options(s.options, {given.data(), given.size()});
  s.texts.clear();
  return s.error.c_str();
}

// Leaves the warnings named in `names` (joined by commas) out of the next
// check, as -Wno-NAME does; empty, or the error of an unknown name.
EMSCRIPTEN_KEEPALIVE const char* polytag_silence(const char* names, std::size_t size) {
  Settings& s = settings();
  s.error = polytag::silence_warnings(s.options, {names, size});
  return s.error.c_str();
}

// The names of the warnings a check gives, one a line.
EMSCRIPTEN_KEEPALIVE const char* polytag_warning_names() {
  static const std::string names = [] {
    std::string all;
    for (int k = static_cast<int>(polytag::first_warning);
         k <= static_cast<int>(polytag::last_warning); ++k) {
      all += polytag::name_of(static_cast<polytag::NoteKind>(k));
      all += '\n';
    }
    return all;
  }();
  return names.c_str();
}

// Converts `size` bytes at `text`. Returns 1 when the whole text was
// converted, 0 after a report, which is then note 0; the output is then
// what was converted before it, as polytag writes it.
EMSCRIPTEN_KEEPALIVE int polytag_convert(const char* text, std::size_t size, int unit) {
  Result& r = result();
  polytag::Converter converter(options());
  Text in{text, size, 0};
  Output out{r.output, in, converter};
  if (converter.convert({read_text, &in, "-"}, {keep, &out, "-"})) return 1;
  r.notes.push_back(plain({polytag::NoteKind::error, converter.report()}));
  count_columns_in(unit, text, size);
  return 0;
}

// The notes of a check, errors and warnings in the order of their places.
EMSCRIPTEN_KEEPALIVE int polytag_check(const char* text, std::size_t size, int unit) {
  polytag::Converter converter(options());
  Text in{text, size, 0};
  converter.check({read_text, &in, "-"}, {keep_note, &result().notes, "-"});
  count_columns_in(unit, text, size);
  return static_cast<int>(result().notes.size());
}

// The way back; what has no notation is in the notes.
EMSCRIPTEN_KEEPALIVE int polytag_reverse(const char* text, std::size_t size, int unit) {
  Result& r = result();
  polytag::Converter converter(options());
  polytag::NoteSink notes{keep_note, &r.notes, "-"};
  Text in{text, size, 0};
  Output out{r.output, in, converter};
  const bool done = converter.reverse({read_text, &in, "-"}, {keep, &out, "-"}, &notes);
  count_columns_in(unit, text, size);
  return done ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* polytag_output() { return result().output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t polytag_output_size() { return result().output.size(); }
EMSCRIPTEN_KEEPALIVE int polytag_note_count() { return static_cast<int>(result().notes.size()); }
EMSCRIPTEN_KEEPALIVE double polytag_note_line(int i) { return note_at(i)->line; }
EMSCRIPTEN_KEEPALIVE double polytag_note_column(int i) { return note_at(i)->column; }
EMSCRIPTEN_KEEPALIVE double polytag_note_byte_column(int i) { return note_at(i)->byte_column; }
// "error", "warning" or "note".
EMSCRIPTEN_KEEPALIVE const char* polytag_note_severity(int i) {
  return polytag::name_of(note_at(i)->severity);
}
EMSCRIPTEN_KEEPALIVE const char* polytag_note_text(int i) { return note_at(i)->text.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* polytag_note_name(int i) { return note_at(i)->name.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* polytag_note_message(int i) { return note_at(i)->message.c_str(); }

// Gives the last call's output and notes back to the heap.
EMSCRIPTEN_KEEPALIVE void polytag_release() { result() = Result{}; }

EMSCRIPTEN_KEEPALIVE const char* polytag_version() { return POLYTAG_VERSION; }

// The engine's table of options, row `i`, value `j`; the texts end in a zero byte.
EMSCRIPTEN_KEEPALIVE int polytag_option_count() {
  return static_cast<int>(polytag::option_table().size());
}
const polytag::OptionRow& option_at(int i) {
  return polytag::option_table()[static_cast<std::size_t>(i)];
}
EMSCRIPTEN_KEEPALIVE const char* polytag_option_name(int i) { return option_at(i).name.data(); }
EMSCRIPTEN_KEEPALIVE const char* polytag_option_title(int i) { return option_at(i).title.data(); }
EMSCRIPTEN_KEEPALIVE int polytag_option_is_switch(int i) {
  return option_at(i).kind == polytag::OptionKind::switch_;
}
EMSCRIPTEN_KEEPALIVE int polytag_option_value_count(int i) {
  return static_cast<int>(option_at(i).values.size());
}
EMSCRIPTEN_KEEPALIVE const char* polytag_option_value(int i, int j) {
  return option_at(i).values[static_cast<std::size_t>(j)].name.data();
}
EMSCRIPTEN_KEEPALIVE const char* polytag_option_value_title(int i, int j) {
  return option_at(i).values[static_cast<std::size_t>(j)].title.data();
}

// The line polytag-filter would write for an error with `size` bytes of
// message at `text` and no place: the script's own failures, in the output.
EMSCRIPTEN_KEEPALIVE int polytag_failure_line(const char* text, std::size_t size) {
  result().output = polytag::diagnostic_line("", {}, polytag::Severity::error, nullptr,
                                             std::string_view(text, size));
  return 1;
}
}
