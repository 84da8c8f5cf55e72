#include "shell/diagnostics.h"

#include <cstdio>
#include <cstdlib>

#include "engine/report.h"

std::string report_text(const Report& report) {
  std::string text = report.path;
  text += ':';
  text += std::to_string(report.line);
  text += ':';
  text += std::to_string(report.column);
  text += ' ';
  text += fill_message(report.message, report.value);
  return text;
}

void fatal_if(const Report& report) {
  std::string text = report_text(report);
  // One write, so that the report stands whole before anything that follows.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::exit(1);
}
