#include "engine/sequences.h"

#include "engine/scanner.h"
#include "engine/translator.h"

// The texts here are short literals: eight bytes of each, its terminating
// NUL included, are always there to copy.
inline void write_short(std::string_view text) { write_fixed<8>(text.data(), text.size()); }

constexpr bool texts_are_short() {
  for (std::string_view text : quote_marks) {
    if (text.size() > 8) return false;
  }
  for (const PairKey& pair : pair_keys) {
    if (pair.pair_output.size() > 8) return false;
  }
  return medial_sigma.size() <= 8 && final_sigma.size() <= 8;
}
static_assert(texts_are_short());

void on_quote() {
  ConverterState& s = converter;
  write_short(quote_marks[s.quote_parity]);
  s.quote_parity ^= 1;
}

constexpr std::string_view pair_output_of(int key) {
  for (const PairKey& pair : pair_keys) {
    if (pair.key == key) return pair.pair_output;
  }
  return {};
}

// A key typed twice writes its pair output; once, it writes itself.
template <int key>
void write_pair() {
  constexpr std::string_view pair_output = pair_output_of(key);
  static_assert(!pair_output.empty());
  int next = read_counted();
  if (next == key) {
    write_short(pair_output);
  } else {
    write_byte(key);
    push_back(next);
  }
}

void on_hyphen() { write_pair<'-'>(); }
void on_open_bracket() { write_pair<'['>(); }
void on_close_bracket() { write_pair<']'>(); }
void on_open_brace() { write_pair<'{'>(); }
void on_close_brace() { write_pair<'}'>(); }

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
  bool medial = next != end_of_input && sigma_follower_table.medial[next];
  write_short(medial ? medial_sigma : final_sigma);
  push_back(next);
}
