#include "filter/diagnostic_lines.h"

std::string diagnostic_line(const polytag::Note& note) {
  return diagnostic_line(note, polytag::place_of(note).column);
}

std::string diagnostic_line(const polytag::Note& note, std::int64_t column) {
  polytag::Place at = polytag::place_of(note);
  polytag::Severity severity = polytag::severity_of(note.kind);
  std::string line = note.report.path;
  line += ':' + std::to_string(at.line) + ':' + std::to_string(column) + ": ";
  line += polytag::name_of(severity);
  line += ": " + polytag::shown_message(note);
  // A warning is named, so that it can be looked up; a note belongs to the line before it.
  if (severity == polytag::Severity::warning) {
    line += std::string(" [") + polytag::name_of(note.kind) + "]";
  }
  return line + "\n";
}
