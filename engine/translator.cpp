#include "engine/translator.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/checks.h"
#include "engine/note_order.h"
#include "engine/section_steps.h"
#include "engine/sequences.h"
#include "engine/vector_step.h"

namespace polytag {

// The sequences are rare: they go through one call, out of the loop's way.
static void start_sequence(ConverterState& s, const SectionSteps& steps, int c) {
  const SectionStep& step = steps.step[c];
  switch (step.kind) {
    case StepKind::text:
    case StepKind::add_mark:
      return;  // take_step's own
    case StepKind::quote:
      return on_quote(s, steps);
    case StepKind::pair:
      return on_pair(s, c, step.text, step.size);
    case StepKind::code:
      return on_code(s, steps, c);
    case StepKind::long_text:
      return write_long_text(s, steps, c);
    case StepKind::sigma:
      return on_sigma(s, steps, c);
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
  if (ReportKind rule = steps.rule[s.marks]; rule != ReportKind::none) {
    return marks_broken(s, steps, rule, c, last_byte_place(s));
  }
  if (!is_letter(c)) return take_step(s, steps, c);
  int found = s.marks < standard_mark_sets ? steps.combination[c][s.marks] : 0;
  if (found == 0 || steps.combined_long[found]) return on_composed_letter(s, steps, c, found != 0);
  const PaddedText& text = steps.combined[found];
  write_fixed<padded_text_size>(s, text.bytes, text.size);
  s.marks = 0;
}

// The bytes of the section up to the first rare one, through the fast
// steps: no branch depends on the bytes, and the cursor, the output and the
// marks stay in registers over a stretch that is short enough for the input
// (one byte is left: s looks at the byte after it) and for the output block.
// A stretch begins with room for at least min_fast_room texts, so that the
// flush before it is rare and no stretch is cut short for want of room.
constexpr std::size_t min_fast_room = 64;
static_assert(min_fast_room * fast_text_size < least_output_block_size);
// Each byte's text moves the output by fast_text_size at most, and the last
// copy may write a whole step.
static_assert(sizeof(FastStep) - fast_text_size <= block_slack);

// The fast steps of the stretch, a byte at a time; true when a rare byte or
// a long text stopped them.
static inline __attribute__((always_inline)) bool take_scalar_steps(FastStretch& run,
                                                                    const SectionSteps& steps) {
  // In locals: the texts' stores could otherwise alias the stretch.
  const unsigned char* in = run.in;
  const unsigned char* const end = run.end;
  char* out = run.out;
  unsigned marks = run.marks;
  bool stopped = false;
  while (in < end) {
    unsigned c = in[0];
    // s is final or medial by the byte after it: the next text, or not.
    ByteFacts facts = steps.facts[c];
    unsigned step = steps.fast_step[marks][c] + sigma_offset(facts, steps.keeps_medial[in[1]]);
    const FastStep& f = steps.fast[step];
    unsigned size_and_rare = f.size_and_rare;
    if (size_and_rare & (fast_rare_bit | fast_long_bit)) {
      stopped = true;
      break;
    }
    std::memcpy(out, f.text, fast_copy_size);
    out += size_and_rare;
    // The marks after the byte follow from the byte alone, so that the next
    // step's look-up need not wait for this one's.
    marks = marks_after(marks, facts);
    ++in;
  }
  run.in = in;
  run.out = out;
  run.marks = marks;
  return stopped;
}

// A section's first stretch goes through the scalar loop for the first
// vector_step_lead bytes; once one has gone further, the section is long,
// and after a rare byte or the end of a block the vector step takes up
// again at once.
static void take_fast_steps(ConverterState& s, const SectionSteps& steps, bool& long_section) {
  if (s.out_used > s.out_limit - min_fast_room * fast_text_size) flush_output(s);
  if (s.marks >= standard_mark_sets) return;  // the extended notation's marks are pending
  const unsigned char* in = s.in_next;
  std::size_t left = static_cast<std::size_t>(s.in_end - in);
  if (left < 2) return;
  std::size_t room = (s.out_limit - std::min(s.out_used, s.out_limit)) / fast_text_size;
  const unsigned char* end = in + std::min(left - 1, room);
  FastStretch run{in, end, s.out_block + s.out_used, static_cast<unsigned>(s.marks)};
  bool vector = (!s.vector.chosen || s.vector.take) && end - in > vector_step_lead;
  if (vector && !long_section) run.end = in + vector_step_lead;
  bool stopped = (!vector || !long_section) && take_scalar_steps(run, steps);
  if (vector && !stopped) {
    run.end = end;
    long_section = true;
    if (!s.vector.chosen) choose_vector_step(s.vector, s.section_path, steps);
    if (s.vector.take) s.vector.take(run, *s.vector.classes);
    take_scalar_steps(run, steps);
  }
  s.in_next = run.in;
  s.out_used = static_cast<std::size_t>(run.out - s.out_block);
  s.marks = static_cast<MarkSet>(run.marks);
}

// The section loop; a check's instance also watches every character.
template <bool checking>
static void section_loop(ConverterState& s, const SectionSteps& steps) {
  s.marks = 0;
  if constexpr (checking) check_section_start(s);
  bool one_byte = s.one_byte_path || s.section_path == SectionPath::one_byte;
  bool fast = !checking && !one_byte && s.escape_char == default_escape_char;
  bool long_section = false;
  for (;;) {
    if (fast) take_fast_steps(s, steps, long_section);
    int c = read_counted(s);
    if (c == end_of_input || c == s.escape_char) {  // pending marks are dropped
      if constexpr (checking) check_section_end(s, steps, c);
      return;
    }
    if constexpr (checking) {
      if (check_word_run(s, steps, c)) continue;
      check_character(s, steps, c);
    }
    if (s.marks != 0) {
      take_step_with_marks(s, steps, c);
    } else {
      take_step(s, steps, c);
    }
    if constexpr (checking) check_after_step(s);
  }
}

void translate_section(ConverterState& s) {
  if (s.checking) return section_loop<true>(s, *s.steps);
  section_loop<false>(s, *s.steps);
}

}  // namespace polytag
