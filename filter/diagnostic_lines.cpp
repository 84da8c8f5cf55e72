#include "filter/diagnostic_lines.h"

#include <cstdio>

#include "engine/report.h"

static std::string shown(int c) {
  if (c >= 0x20 && c < 0x7f) return std::string(1, static_cast<char>(c));
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", c & 0xff);
  return hex;
}

std::string diagnostic_line(const Report& report) {
  std::string value = report.value;
  if (report.character >= 0) {
    value = shown(report.character) + describe_marks(report.character, report.marks).substr(1);
  }
  std::string message = fill_message(report.message, value);
  while (!message.empty() && message.back() == ' ')
    message.pop_back();
  std::string line = report.path;
  line += ':' + std::to_string(report.line) + ':' + std::to_string(report.column);
  line += report.warning ? ": warning: " : ": error: ";
  line += message;
  if (report.warning) line += std::string(" [") + report.warning + "]";
  return line + "\n";
}
