#include "engine/sequences.h"

#include "engine/scanner.h"
#include "engine/translator.h"

void on_quote() {
  ConverterState& s = converter;
  write_text(s.quote_parity == 0 ? "&ldquo;" : "&rdquo;");
  s.quote_parity ^= 1;
}

// A key typed twice writes its pair output; once, it writes itself.
static void write_pair(int key, std::string_view pair_output) {
  int next = read_counted();
  if (next == key) {
    write_text(pair_output);
  } else {
    write_byte(key);
    push_back(next);
  }
}

void on_hyphen() {
  write_pair('-', "&ndash;");
}
void on_open_bracket() {
  write_pair('[', "&#x301A;");
}
void on_close_bracket() {
  write_pair(']', "&#x301B;");
}
void on_open_brace() {
  write_pair('{', "&#x2329;");
}
void on_close_brace() {
  write_pair('}', "&#x232A;");
}

static bool keeps_sigma_medial(int c) {
  // A NUL byte is no follower, whatever a search of a C string might say.
  return is_letter(c) ||
         (c > 0 && c < 128 && sigma_followers.find(static_cast<char>(c)) != std::string_view::npos);
}

void on_sigma() {
  int next = read_counted();
  write_text(keeps_sigma_medial(next) ? "&sigma;" : "&sigmaf;");
  push_back(next);
}
