// The tables of section_tables.h and combination_table.h, folded when the
// program is compiled into what the section loop needs: one look-up for
// each character it reads. The loop translates with any set of steps that
// derive_steps makes, so a key table with one more row is a new key.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/combination_table.h"
#include "engine/report.h"
#include "engine/scanner.h"
#include "engine/section_tables.h"

// What a character does in a section, apart from taking pending marks: it
// writes its text (a character without a slot or a key writes itself, a text
// of one byte), adds a mark, or starts a sequence. A pair key's text is its
// pair output.
enum class StepKind : std::uint8_t { text, add_mark, quote, pair, sigma };

struct SectionStep {
  char text[padded_text_size] = {};  // padded, for a fixed-size copy
  std::uint8_t size = 0;
  StepKind kind = StepKind::text;
  std::uint8_t mark = 0;
};

struct SectionSteps {
  SectionStep step[256];
  const char* rule[128] = {};               // the first rule each set of marks breaks
  std::uint8_t combination[128][128] = {};  // by letter and marks: 1 + the row's position
};

namespace section_steps_detail {

constexpr int count_marks(MarkSet marks) {
  int n = 0;
  for (; marks != 0; marks &= marks - 1)
    ++n;
  return n;
}

// The first rule that pending marks break, in the order they are tested.
constexpr const char* broken_rule(MarkSet marks) {
  if (count_marks(marks & (SMOOTH | ROUGH)) == 2) return message::mixed_breathings;
  if (count_marks(marks & (ACUTE | GRAVE | CIRCUMFLEX)) > 1) return message::mixed_accents;
  if (count_marks(marks) > 3) return message::too_many_marks;
  return nullptr;
}

constexpr void set_text(SectionStep& step, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    step.text[i] = text[i];
  step.size = static_cast<std::uint8_t>(text.size());
}

constexpr StepKind step_kind(KeyAction action) {
  switch (action) {
    case KeyAction::add_mark:
      return StepKind::add_mark;
    case KeyAction::quote:
      return StepKind::quote;
    case KeyAction::pair:
      return StepKind::pair;
    case KeyAction::sigma:
      break;
  }
  return StepKind::sigma;
}

// The character's own step: its key (the first row wins), its letter_table
// slot, or itself.
template <class Keys>
constexpr SectionStep plain_step(const Keys& keys, int c) {
  SectionStep step;
  for (const KeyBinding& binding : keys) {
    if (binding.key != c) continue;
    step.kind = step_kind(binding.action);
    step.mark = static_cast<std::uint8_t>(binding.mark);
    set_text(step, binding.pair_output);
    return step;
  }
  if (c >= 32 && c < 128 && !letter_table[c - 32].empty()) {
    set_text(step, letter_table[c - 32]);
  } else {
    step.text[0] = static_cast<char>(c);
    step.size = 1;
  }
  return step;
}

}  // namespace section_steps_detail

template <class Keys>
constexpr SectionSteps derive_steps(const Keys& keys) {
  using namespace section_steps_detail;
  SectionSteps d;
  for (int c = 0; c < 256; ++c)
    d.step[c] = plain_step(keys, c);
  for (MarkSet marks = 0; marks < 128; ++marks)
    d.rule[marks] = broken_rule(marks);
  for (std::size_t i = 0; i < std::size(combination_table); ++i) {
    const CombinationRow& row = combination_table[i];
    d.combination[row.letter][row.marks] = static_cast<std::uint8_t>(i + 1);
  }
  return d;
}

// Every text fits its fixed-size copy, and no key also has a letter slot.
template <class Keys>
constexpr bool tables_fit(const Keys& keys) {
  for (std::string_view text : letter_table) {
    if (text.size() > padded_text_size) return false;
  }
  for (const CombinationRow& row : combination_table) {
    if (row.reference.size() != reference_size) return false;
  }
  for (const KeyBinding& binding : keys) {
    if (binding.pair_output.size() > padded_text_size) return false;
    int c = binding.key;
    if (c >= 32 && c < 128 && !letter_table[c - 32].empty()) return false;
  }
  return std::size(combination_table) < 255;
}
