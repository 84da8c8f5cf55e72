#include "engine/document.h"

#include <cstring>

#include "engine/checks.h"
#include "engine/translator.h"

namespace polytag {

// Copies the bytes of the input block up to the next escape character at once.
static void copy_plain_run(ConverterState& s) {
  std::size_t available = static_cast<std::size_t>(s.in_end - s.in_next);
  const void* escape = std::memchr(s.in_next, s.escape_char, available);
  std::size_t size =
      escape ? static_cast<std::size_t>(static_cast<const unsigned char*>(escape) - s.in_next)
             : available;
  if (size == 0) return;
  const unsigned char* run = take_input(s, size);
  if (s.checking) check_plain_text(s, run, size);
  write_bytes(s, reinterpret_cast<const char*>(run), size);
}

void convert_document(ConverterState& s) {
  if (s.checking) start_check(s);
  for (;;) {
    copy_plain_run(s);
    int c = read_counted(s);
    if (c == end_of_input) break;
    if (c != s.escape_char) {
      unsigned char byte = static_cast<unsigned char>(c);  // the first of a block just refilled
      if (s.checking) check_plain_text(s, &byte, 1);
      write_byte(s, c);
      continue;
    }
    int next = read_counted(s);
    if (next == s.escape_char) {
      write_byte(s, s.escape_char);
    } else {
      push_back(s, next);
      translate_section(s);
    }
  }
  if (s.checking) end_check(s);
  flush_output(s);
}

}  // namespace polytag
