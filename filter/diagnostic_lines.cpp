#include "filter/diagnostic_lines.h"

std::string diagnostic_line(const polytag::Note& note) {
  const polytag::Report& at = note.report;
  std::string line = at.path;
  line += ':' + std::to_string(at.line) + ':' + std::to_string(at.column);
  const char* name = polytag::name_of(note.kind);
  line += name ? ": warning: " : ": error: ";
  line += polytag::shown_message(note);
  if (name) line += std::string(" [") + name + "]";
  return line + "\n";
}
