#include "engine/document.h"

#include <cstring>
#include <string_view>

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
  if (s.options.mark_lang) read_page_text(s.page, run, size);
  write_bytes(s, reinterpret_cast<const char*>(run), size);
}

// A byte of the page copied on its own.
static void copy_byte(ConverterState& s, int c) {
  unsigned char byte = static_cast<unsigned char>(c);
  if (s.checking) check_plain_text(s, &byte, 1);
  if (s.options.mark_lang) read_page_byte(s.page, c);
  write_byte(s, c);
}

// The span that says a section's language, and the end tag after it.
static constexpr std::string_view lang_span = "<span lang=\"grc\">";
static constexpr std::string_view xml_lang_span = "<span xml:lang=\"grc\" lang=\"grc\">";
static constexpr std::string_view span_end = "</span>";

static void write_text(ConverterState& s, std::string_view text) {
  write_bytes(s, text.data(), text.size());
}

static void convert_section(ConverterState& s) {
  bool wrap = s.options.mark_lang && !s.checking && wrap_section(s.page);
  if (wrap) write_text(s, s.options.form.xml ? xml_lang_span : lang_span);
  translate_section(s);
  if (wrap && !s.report) write_text(s, span_end);
}

void convert_document(ConverterState& s) {
  if (s.checking) start_check(s);
  if (s.options.mark_lang) s.page = {};  // a large record: cleared only where it is read
  for (;;) {
    copy_plain_run(s);
    int c = read_counted(s);
    if (c == end_of_input) break;
    if (c != s.escape_char) {
      copy_byte(s, c);  // the first of a block just refilled
      continue;
    }
    int next = read_counted(s);
    if (next == s.escape_char) {
      if (s.options.mark_lang) read_page_byte(s.page, s.escape_char);
      write_byte(s, s.escape_char);
    } else {
      push_back(s, next);
      convert_section(s);
    }
  }
  if (s.checking) end_check(s);
  flush_output(s);
}

}  // namespace polytag
