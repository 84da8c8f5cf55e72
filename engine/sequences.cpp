#include "engine/sequences.h"

#include "engine/section_steps.h"

namespace polytag {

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

void on_sigma(ConverterState& s, const SectionSteps& steps) {
  int next = read_counted(s);
  bool medial = next != end_of_input && steps.keeps_medial[next];
  write_short(s, medial ? steps.medial_sigma : steps.final_sigma);
  push_back(s, next);
}

}  // namespace polytag
