#include "engine/sequences.h"

#include "engine/scanner.h"
#include "engine/section_steps.h"
#include "engine/translator.h"

static void write_short(ConverterState& s, const ShortText& text) {
  write_fixed<short_text_size>(s, text.bytes, text.size);
}

void on_quote(ConverterState& s, const SectionSteps& steps) {
  write_short(s, steps.quote[s.quote_parity]);
  s.quote_parity ^= 1;
}

void on_pair(ConverterState& s, int key, const char* pair_output, std::size_t size) {
  int next = read_counted(s);
  if (next == key) {
    write_fixed<padded_text_size>(s, pair_output, size);
  } else {
    write_byte(s, key);
    push_back(s, next);
  }
}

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

void on_sigma(ConverterState& s, const SectionSteps& steps) {
  int next = read_counted(s);
  bool medial = next != end_of_input && sigma_follower_table.medial[next];
  write_short(s, medial ? steps.medial_sigma : steps.final_sigma);
  push_back(s, next);
}
