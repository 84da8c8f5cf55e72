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

// Which characters after s keep the sigma medial, by character code: the
// letters and the followers. A NUL byte is none of them, whatever a search of
// a C string for it might say; nor is the end of input.
struct SigmaFollowers {
  bool medial[256] = {};
};

constexpr SigmaFollowers derive_sigma_followers() {
  SigmaFollowers f;
  for (int c = 0; c < 256; ++c)
    f.medial[c] = is_letter(c);
  for (char c : sigma_followers)
    f.medial[static_cast<unsigned char>(c)] = true;
  return f;
}

constexpr SigmaFollowers sigma_follower_table = derive_sigma_followers();

void on_sigma() {
  int next = read_counted();
  if (next != end_of_input && sigma_follower_table.medial[next]) {
    write_literal("&sigma;");
  } else {
    write_literal("&sigmaf;");
  }
  push_back(next);
}
