#include "engine/report.h"

#include <cstdio>
#include <cstring>

std::string describe_marks(int c, MarkSet marks) {
  std::string text(1, static_cast<char>(c));
  text += " with ";
  for (const MarkWord& m : mark_words) {
    if (marks & m.mark) text += m.word;
  }
  return text;
}

std::string fill_message(const char* message, std::string_view value) {
  const char* hole = std::strstr(message, "%s");
  if (!hole) return message;
  std::string text(message, hole);
  text += value;
  text += hole + 2;
  return text;
}

static std::string shown(int c) {
  if (c >= 0x20 && c < 0x7f) return std::string(1, static_cast<char>(c));
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", c & 0xff);
  return hex;
}

std::string shown_message(const Report& report) {
  std::string value = report.value;
  if (report.character >= 0) {
    value = shown(report.character) + describe_marks(report.character, report.marks).substr(1);
  }
  std::string message = fill_message(report.message, value);
  while (!message.empty() && message.back() == ' ')
    message.pop_back();
  return message;
}
