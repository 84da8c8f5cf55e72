#include "engine/translator.h"

#include "engine/report.h"
#include "engine/scanner.h"
#include "engine/section_steps.h"
#include "engine/sequences.h"

// The notation's own steps, in references: constant data, made when the
// program is compiled.
static constexpr SectionSteps notation_steps = derive_steps(key_table);
static_assert(notation_steps.complete);

MarkSet mark_of_key(int c) {
  const SectionStep& step = notation_steps.step[c];
  return step.kind == StepKind::add_mark ? step.mark : 0;
}

// The sequences are rare: they go through one call, out of the loop's way.
static void start_sequence(ConverterState& s, const SectionSteps& steps, int c) {
  const SectionStep& step = steps.step[c];
  switch (step.kind) {
    case StepKind::quote:
      return on_quote(s, steps);
    case StepKind::pair:
      return on_pair(s, c, step.text, step.size);
    default:
      return on_sigma(s, steps);
  }
}

static inline __attribute__((always_inline)) void take_step(ConverterState& s,
                                                            const SectionSteps& steps, int c) {
  const SectionStep& step = steps.step[c];
  if (step.kind == StepKind::text) {
    write_fixed<padded_text_size>(s, step.text, step.size);
  } else if (step.kind == StepKind::add_mark) {
    s.marks |= step.mark;
  } else {
    start_sequence(s, steps, c);
  }
}

// A character read while marks are pending: the marks must be ones that
// Greek can carry together, and a letter takes them.
static inline __attribute__((always_inline)) void take_step_with_marks(ConverterState& s,
                                                                       const SectionSteps& steps,
                                                                       int c) {
  if (const char* rule = steps.rule[s.marks]) return stop(s, rule, describe_marks(c, s.marks));
  if (!is_letter(c)) return take_step(s, steps, c);
  int found = steps.combination[c][s.marks];
  if (found == 0) return stop(s, message::invalid_combination, describe_marks(c, s.marks));
  const ShortText& text = steps.combined[found];
  write_fixed<short_text_size>(s, text.bytes, text.size);
  s.marks = 0;
}

void translate_section(ConverterState& s) {
  const SectionSteps& steps = s.steps ? *s.steps : notation_steps;
  s.marks = 0;
  for (;;) {
    int c = read_counted(s);
    if (c == end_of_input || c == s.escape_char) return;  // pending marks are dropped
    if (s.marks != 0) {
      take_step_with_marks(s, steps, c);
    } else {
      take_step(s, steps, c);
    }
  }
}
