#include "engine/translator.h"

#include <utility>

#include "engine/combination_table.h"
#include "engine/scanner.h"
#include "engine/section_tables.h"
#include "shell/diagnostics.h"

// The tables of section_tables.h and combination_table.h, folded when the
// program is compiled into what the section loop needs: one look-up for each
// character it reads.
namespace {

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

// The mark that `action` adds, when it is the action of a mark key.
template <MarkSet... marks>
constexpr MarkSet mark_added_by(void (*action)(), std::integer_sequence<MarkSet, marks...>) {
  MarkSet added = 0;
  ((action == &add_mark<marks> ? added = marks : 0), ...);
  return added;
}

// What a character does in a section, apart from taking pending marks. A
// character without a slot or a key writes itself, a text of one byte. A
// mark key writes nothing and adds its mark, which the loop does itself
// instead of calling the key's action; other keys run their action.
struct SectionStep {
  char text[padded_text_size] = {};  // padded, for a fixed-size copy
  std::uint8_t size = 0;
  MarkSet mark = 0;
  void (*action)() = nullptr;
};

struct SectionSteps {
  SectionStep step[256];
  const char* rule[128] = {};
  std::uint8_t combination[128][128] = {};  // by letter and marks: 1 + the row's position
};

constexpr void set_text(SectionStep& step, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    step.text[i] = text[i];
  step.size = static_cast<std::uint8_t>(text.size());
}

// The character's own step: its key, its letter_table slot, or itself.
constexpr SectionStep plain_step(int c) {
  SectionStep step;
  for (const KeyBinding& binding : key_table) {
    if (binding.key != c) continue;
    using Marks = std::integer_sequence<MarkSet, SMOOTH, ROUGH, ACUTE, GRAVE, CIRCUMFLEX, DIAERESIS,
                                        IOTA_SUBSCRIPT>;
    step.mark = mark_added_by(binding.action, Marks());
    if (!step.mark) step.action = binding.action;
    return step;  // the first row wins
  }
  if (c >= 32 && c < 128 && !letter_table[c - 32].empty()) {
    set_text(step, letter_table[c - 32]);
  } else {
    step.text[0] = static_cast<char>(c);
    step.size = 1;
  }
  return step;
}

constexpr SectionSteps derive_steps() {
  SectionSteps d;
  for (int c = 0; c < 256; ++c)
    d.step[c] = plain_step(c);
  for (MarkSet marks = 0; marks < 128; ++marks)
    d.rule[marks] = broken_rule(marks);
  for (std::size_t i = 0; i < std::size(combination_table); ++i) {
    const CombinationRow& row = combination_table[i];
    d.combination[row.letter][row.marks] = static_cast<std::uint8_t>(i + 1);
  }
  return d;
}

// Every text fits its fixed-size copy.
constexpr bool texts_fit() {
  for (std::string_view text : letter_table) {
    if (text.size() > padded_text_size) return false;
  }
  for (const CombinationRow& row : combination_table) {
    if (row.reference.size() != reference_size) return false;
  }
  return true;
}
static_assert(texts_fit());

// Constant data, made when the program is compiled wherever the compiler can
// compare the actions' addresses then, and at start-up elsewhere.
const SectionSteps steps = derive_steps();

}  // namespace

MarkSet mark_of_key(int c) { return steps.step[c].mark; }

static inline __attribute__((always_inline)) void take_step(int c) {
  const SectionStep& step = steps.step[c];
  if (step.action) {
    step.action();
  } else if (step.mark) {
    converter.marks |= step.mark;
  } else {
    write_fixed<padded_text_size>(step.text, step.size);
  }
}

// A character read while marks are pending: the marks must be ones that
// Greek can carry together, and a letter takes them.
static inline __attribute__((always_inline)) void take_step_with_marks(int c) {
  ConverterState& s = converter;
  if (const char* rule = steps.rule[s.marks]) fatal_if(true, rule, describe_marks(c));
  if (!is_letter(c)) return take_step(c);
  int found = steps.combination[c][s.marks];
  if (found == 0) fatal_if(true, message::invalid_combination, describe_marks(c));
  write_fixed<reference_size>(combination_table[found - 1].reference.data(), reference_size);
  s.marks = 0;
}

void translate_section() {
  ConverterState& s = converter;
  s.marks = 0;
  for (;;) {
    int c = read_counted();
    if (c == end_of_input || c == s.escape_char) return;  // pending marks are dropped
    if (s.marks != 0) {
      take_step_with_marks(c);
    } else {
      take_step(c);
    }
  }
}
