#include "filter/diagnostic_lines.h"

namespace {

const char* severity_word(polytag::Severity severity) {
  switch (severity) {
    case polytag::Severity::error:
      return "error";
    case polytag::Severity::warning:
      return "warning";
    case polytag::Severity::note:
      break;
  }
  return "note";
}

}  // namespace

std::string diagnostic_line(const polytag::Note& note) {
  polytag::Place at = polytag::place_of(note);
  polytag::Severity severity = polytag::severity_of(note.kind);
  std::string line = note.report.path;
  line += ':' + std::to_string(at.line) + ':' + std::to_string(at.column) + ": ";
  line += severity_word(severity);
  line += ": " + polytag::shown_message(note);
  // A warning is named, so that it can be looked up; a note belongs to the line before it.
  if (severity == polytag::Severity::warning) {
    line += std::string(" [") + polytag::name_of(note.kind) + "]";
  }
  return line + "\n";
}
