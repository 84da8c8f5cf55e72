#include "shell/diagnostics.h"

#include <cstdio>
#include <cstdlib>

std::string report_text(const polytag::Report& report) {
  std::string text = report.path;
  text += ':';
  text += std::to_string(report.line);
  text += ':';
  text += std::to_string(report.column);
  text += ' ';
  text += polytag::message_text(report);
  return text;
}

void fatal_if(bool failed, const polytag::Report& report) {
  if (!failed) return;
  std::string text = report_text(report);
  // One write, so that the report stands whole before anything that follows.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::exit(1);
}
