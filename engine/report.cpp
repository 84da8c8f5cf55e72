#include "engine/report.h"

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
