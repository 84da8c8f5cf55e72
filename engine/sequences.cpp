#include "engine/sequences.h"

#include "engine/scanner.h"
#include "engine/translator.h"

void on_quote() {
  ConverterState& s = converter;
  if (s.quote_parity == 0) {
    write_literal("&ldquo;");
  } else {
    write_literal("&rdquo;");
  }
  s.quote_parity ^= 1;
}

// A key typed twice writes its pair output; once, it writes itself.
template <std::size_t n>
static void write_pair(int key, const char (&pair_output)[n]) {
  int next = read_counted();
  if (next == key) {
    write_literal(pair_output);
  } else {
    write_byte(key);
    push_back(next);
  }
}

void on_hyphen() { write_pair('-', "&ndash;"); }
void on_open_bracket() { write_pair('[', "&#x301A;"); }
void on_close_bracket() { write_pair(']', "&#x301B;"); }
void on_open_brace() { write_pair('{', "&#x2329;"); }
void on_close_brace() { write_pair('}', "&#x232A;"); }

static bool keeps_sigma_medial(int c) {
  // A NUL byte is no follower, whatever a search of a C string might say.
  return is_letter(c) ||
         (c > 0 && c < 128 && sigma_followers.find(static_cast<char>(c)) != std::string_view::npos);
}

void on_sigma() {
  int next = read_counted();
  if (keeps_sigma_medial(next)) {
    write_literal("&sigma;");
  } else {
    write_literal("&sigmaf;");
  }
  push_back(next);
}
