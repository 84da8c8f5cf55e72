// The one wording of a note's line, which polytag-filter prints and the
// packages and the page give.
#include <string>

#include "engine/polytag.h"

namespace polytag {

std::string diagnostic_line(std::string_view path, Place at, Severity severity, const char* name,
                            std::string_view message) {
  std::string line(path);
  if (!line.empty()) line += ':';
  line += std::to_string(at.line) + ':' + std::to_string(at.column) + ": ";
  line += name_of(severity);
  line += ": ";
  line += message;
  // A warning is named, so that it can be looked up; a note belongs to the line before it.
  if (severity == Severity::warning && name) {
    line += " [";
    line += name;
    line += ']';
  }
  return line;
}

std::string diagnostic_line(const Note& note) {
  return diagnostic_line(note.report.path ? note.report.path : "", place_of(note),
                         severity_of(note.kind), name_of(note.kind), shown_message(note));
}

}  // namespace polytag
