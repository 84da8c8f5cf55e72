#include "shell/diagnostics.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/scanner.h"

static void append_number(std::string& report, std::int64_t n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  report.append(digits, end);
}

void fatal_if(bool condition, const char* format, std::string_view value) {
  if (!condition) return;
  const SourcePosition& at = converter.position;
  std::string report = at.path;
  report += ':';
  append_number(report, at.line);
  report += ':';
  append_number(report, current_column());
  report += ' ';
  const char* hole = std::strstr(format, "%s");
  report.append(format, hole);
  report.append(value);
  report.append(hole + 2);
  // One write, so that the report stands whole before anything that follows.
  std::fwrite(report.data(), 1, report.size(), stderr);
  save_written_output();
  end_run(1);
}

// Rough is named before smooth, although its bit is the higher one.
const MarkWord mark_words[7] = {
    {ROUGH, "rough "},
    {SMOOTH, "smooth "},
    {ACUTE, "acute "},
    {GRAVE, "grave "},
    {CIRCUMFLEX, "circumflex "},
    {DIAERESIS, "diaeresis "},
    {IOTA_SUBSCRIPT, "iota subscript"},
};

std::string_view describe_marks(int c) {
  static char buffer[512];
  std::size_t used = 0;
  auto append = [&](std::string_view text) {
    std::memcpy(buffer + used, text.data(), text.size());
    used += text.size();
  };
  buffer[used++] = static_cast<char>(c);
  append(" with ");
  for (const MarkWord& m : mark_words) {
    if (converter.marks & m.mark) append(m.word);
  }
  return {buffer, used};
}
