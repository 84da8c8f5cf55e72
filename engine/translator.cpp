#include "engine/translator.h"

#include "engine/combination_table.h"
#include "engine/scanner.h"
#include "engine/section_tables.h"
#include "shell/diagnostics.h"

void on_smooth() {
  converter.marks |= SMOOTH;
}
void on_rough() {
  converter.marks |= ROUGH;
}
void on_acute() {
  converter.marks |= ACUTE;
}
void on_grave() {
  converter.marks |= GRAVE;
}
void on_circumflex() {
  converter.marks |= CIRCUMFLEX;
}
void on_diaeresis() {
  converter.marks |= DIAERESIS;
}
void on_iota_subscript() {
  converter.marks |= IOTA_SUBSCRIPT;
}

// The tables above, folded when the program is compiled into what the
// section loop needs: one look-up for each character it reads.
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

// What a character does in a section, apart from taking pending marks.
// A character without a slot or a key writes itself: a text of one byte.
struct SectionStep {
  char text[padded_text_size] = {};  // the letter_table slot, padded
  std::uint8_t size = 0;             // 0 for a key
  void (*action)() = nullptr;        // from key_table
};

struct SectionSteps {
  SectionStep step[256];
  const char* rule[128] = {};
  std::uint8_t combination[128][128] = {};  // 1 + the row's position; 0 for none
};

constexpr SectionSteps derive_steps() {
  SectionSteps d;
  for (int c = 255; c >= 0; --c) {
    d.step[c].text[0] = static_cast<char>(c);
    d.step[c].size = 1;
    for (auto it = std::rbegin(key_table); it != std::rend(key_table); ++it) {
      if (it->key == c) d.step[c] = {{}, 0, it->action};  // the first row wins
    }
  }
  for (int c = 32; c < 128; ++c) {
    std::string_view slot = letter_table[c - 32];
    if (slot.empty()) continue;
    if (slot.size() > padded_text_size) throw "a letter_table text is longer than its copy";
    d.step[c] = {{}, static_cast<std::uint8_t>(slot.size()), nullptr};
    for (std::size_t i = 0; i < slot.size(); ++i)
      d.step[c].text[i] = slot[i];
  }
  for (MarkSet marks = 0; marks < 128; ++marks)
    d.rule[marks] = broken_rule(marks);
  for (std::size_t i = 0; i < std::size(combination_table); ++i) {
    const CombinationRow& row = combination_table[i];
    if (row.reference.size() != reference_size) throw "a reference is not 8 characters long";
    d.combination[row.letter][row.marks] = static_cast<std::uint8_t>(i + 1);
  }
  return d;
}

constexpr SectionSteps steps = derive_steps();

}  // namespace

static void write_marked_letter(int letter) {
  ConverterState& s = converter;
  int found = steps.combination[letter][s.marks];
  if (found == 0) fatal_if(true, message::invalid_combination, describe_marks(letter));
  write_fixed<reference_size>(combination_table[found - 1].reference.data(), reference_size);
  s.marks = 0;
}

static inline __attribute__((always_inline)) void take_step(int c) {
  const SectionStep& step = steps.step[c];
  if (step.size) {
    write_fixed<padded_text_size>(step.text, step.size);
  } else {
    step.action();
  }
}

// The marks typed before `c` must be ones that Greek can carry together.
static void take_step_with_marks(int c) {
  const char* rule = steps.rule[converter.marks];
  if (rule) fatal_if(true, rule, describe_marks(c));
  if (is_letter(c)) return write_marked_letter(c);
  take_step(c);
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
