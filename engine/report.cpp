/*
 * Turns the kinds, values and marks of reports and notes into wording by indexing the tables of
 * the header with the enum's value, so table order must match enum order. message_text fills a
 * format with the report's value as stored, while shown_message rebuilds the value from the
 * character and its marks and trims it. The warning names also serve to parse a comma-separated
 * list of warnings to silence.
 */
#include "engine/report.h"

#include <cstdio>
#include <cstring>

namespace polytag {

const char* message_format(ReportKind kind) { return report_formats[static_cast<int>(kind)]; }

const char* message_format(NoteKind kind) { return note_texts[static_cast<int>(kind)].format; }

const char* name_of(NoteKind kind) { return note_texts[static_cast<int>(kind)].name; }

Severity severity_of(NoteKind kind) { return note_texts[static_cast<int>(kind)].severity; }

const char* name_of(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      break;
  }
  return "note";
}

Place place_of(const Report& report) {
  if (report.character >= 0) return report.character_place;
  return {report.line, report.column};
}

std::string describe_marks(int c, MarkSet marks) {
  std::string text(1, static_cast<char>(c));
  text += " with ";
  // The table sets the order, and the words bring their own spaces: 'a' with ACUTE and ROUGH gives
  // "a with rough acute ", trailing space included.
  for (const MarkWord& m : mark_words) {
    if (marks & m.mark) text += m.word;
  }
  return text;
}

// The format with `value` in place of its "%s", byte for byte (a format
// without "%s" as it is).
static std::string filled(const char* format, std::string_view value) {
  const char* hole = std::strstr(format, "%s");
  if (!hole) return format;
  std::string text(format, hole);
  text += value;
  text += hole + 2;
  return text;
}

std::string message_text(const Report& report) {
  return filled(message_format(report.kind), report.value);
}

static std::string shown(int c) {
  if (c >= 0x20 && c < 0x7f) return std::string(1, static_cast<char>(c));
  // Four characters and the terminator: 0x0a becomes "\x0a".
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", c & 0xff);
  return hex;
}

static std::string without_trailing_spaces(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

std::string shown_message(const Report& report) {
  std::string value = report.value;
  if (report.character >= 0) {
    // substr(1) drops the raw character that describe_marks puts first, since shown has already
    // written it in printable form.
    value = shown(report.character) + describe_marks(report.character, report.marks).substr(1);
  }
  return without_trailing_spaces(filled(message_format(report.kind), value));
}

std::string shown_message(const Note& note) {
  // The error row has a null format, so it must not reach filled.
  if (note.kind == NoteKind::error) return shown_message(note.report);
  return without_trailing_spaces(filled(message_format(note.kind), note.report.value));
}

}  // namespace polytag

namespace polytag {

NoteKind warning_named(std::string_view name) {
  for (int k = static_cast<int>(first_warning); k <= static_cast<int>(last_warning); ++k) {
    if (name == note_texts[k].name) return static_cast<NoteKind>(k);
  }
  return NoteKind::error;
}

std::string silence_warnings(Options& options, std::string_view names) {
  // Collected in a copy, so an unknown name leaves the options unchanged.
  WarningSet silenced = options.silenced;
  for (;;) {
    std::size_t comma = names.find(',');
    // Without a comma, the count is npos and the name is all that remains.
    std::string_view name = names.substr(0, comma);
    NoteKind kind = warning_named(name);
    if (kind == NoteKind::error) {
      std::string error = "unknown warning '" + std::string(name) + "'";
      for (int k = static_cast<int>(first_warning); k <= static_cast<int>(last_warning); ++k) {
        error += std::string("\n  ") + note_texts[k].name;
      }
      return error;
    }
    silenced |= warning_bit(kind);
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  options.silenced = silenced;
  return {};
}

}  // namespace polytag
