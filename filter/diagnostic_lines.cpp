#include "filter/diagnostic_lines.h"

#include "engine/report.h"

std::string diagnostic_line(const Report& report) {
  std::string line = report.path;
  line += ':' + std::to_string(report.line) + ':' + std::to_string(report.column);
  line += report.warning ? ": warning: " : ": error: ";
  line += shown_message(report);
  if (report.warning) line += std::string(" [") + report.warning + "]";
  return line + "\n";
}
