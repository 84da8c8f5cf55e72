// The step compiler: the tables of section_tables.h and combination_table.h
// folded, when the program is compiled, into the steps that the section
// loop reads (engine/section_steps.h). A key table with one more row is a
// new key. The extended notation's steps come from the same tables and its
// own (extended_tables.h). Included only where the steps are derived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/section_steps.h"
#include "engine/text_render.h"

namespace polytag {

namespace step_compiler_detail {

using namespace rendering;

constexpr int count_marks(MarkSet marks) {
  int n = 0;
  for (; marks != 0; marks &= marks - 1)
    ++n;
  return n;
}

// The first rule that pending marks break, in the order they are tested:
// 0 for none, else its place in rule_kinds. The dot below, macron and
// breve do not count toward the three: an edition dots a marked letter.
inline constexpr ReportKind rule_kinds[] = {ReportKind::none, ReportKind::mixed_breathings,
                                            ReportKind::mixed_accents, ReportKind::too_many_marks,
                                            ReportKind::mixed_lengths};
constexpr int broken_rule(MarkSet marks) {
  if (count_marks(marks & (SMOOTH | ROUGH)) == 2) return 1;
  if (count_marks(marks & (ACUTE | GRAVE | CIRCUMFLEX)) > 1) return 2;
  if (count_marks(marks & (standard_mark_sets - 1)) > 3) return 3;
  if (count_marks(marks & (MACRON | BREVE)) == 2) return 4;
  return 0;
}

// The marks a letter takes in the extended notation.
constexpr MarkSet allowed_marks(int letter) {
  if (!is_letter(letter)) return 0;
  MarkSet marks = DOT_BELOW;
  for (const CombinationRow& row : combination_table) {
    if (row.letter == letter) marks |= row.marks;
  }
  for (const CombinationRow& row : length_rows) {
    if (row.letter == letter) marks |= row.marks;
  }
  return marks;
}

// A text too long for the slot is the one-byte path's to write.
constexpr void set_text(SectionSteps& d, SectionStep& step, std::string_view text,
                        OutputForm form) {
  Rendered r = render(text, form);
  d.complete = d.complete && r.understood && r.size < long_text_size;
  if (r.size > padded_text_size) {
    if (step.kind != StepKind::text) d.complete = false;  // a pair's text must fit
    step.kind = StepKind::long_text;
    return;
  }
  for (std::size_t i = 0; i < r.size; ++i)
    step.text[i] = r.bytes[i];
  step.size = static_cast<std::uint8_t>(r.size);
}

template <class Text>
constexpr void set_short_text(SectionSteps& d, Text& t, std::string_view text, OutputForm form) {
  Rendered r = render(text, form);
  d.complete = d.complete && r.understood && r.size <= sizeof t.bytes;
  for (std::size_t i = 0; i < r.size && i < sizeof t.bytes; ++i)
    t.bytes[i] = r.bytes[i];
  t.size = static_cast<std::uint8_t>(r.size);
}

constexpr StepKind step_kind(KeyAction action) {
  switch (action) {
    case KeyAction::add_mark:
      return StepKind::add_mark;
    case KeyAction::quote:
      return StepKind::quote;
    case KeyAction::pair:
      return StepKind::pair;
    case KeyAction::code:
      return StepKind::code;
    case KeyAction::sigma:
      break;
  }
  return StepKind::sigma;
}

// What a character of letter_table writes: its slot, or for the apostrophe
// the elision mark chosen.
constexpr std::string_view slot_text(int c, Elision elision) {
  if (c == '\'') return elision_marks[static_cast<int>(elision)];
  return letter_table[c - 32];
}

// The character's own step: its key (the first row wins), its letter_table
// slot, or itself.
template <class Keys>
constexpr SectionStep plain_step(SectionSteps& d, const Keys& keys, int c, OutputForm form,
                                 Elision elision) {
  SectionStep step;
  for (const KeyBinding& binding : keys) {
    if (binding.key != c) continue;
    step.kind = step_kind(binding.action);
    step.mark = static_cast<std::uint16_t>(binding.mark);
    if (binding.action == KeyAction::pair) set_text(d, step, binding.pair_output, form);
    return step;
  }
  if (c >= 32 && c < 128 && !letter_table[c - 32].empty()) {
    set_text(d, step, slot_text(c, elision), form);
  } else {
    step.text[0] = static_cast<char>(c);
    step.size = 1;
  }
  return step;
}

// A text that does not fit the fast loop's slot makes its step rare.
constexpr void copy_text(FastStep& f, const char* text, std::size_t size) {
  if (size > fast_text_size) {
    f.size_and_rare = fast_rare_bit;
    return;
  }
  for (std::size_t i = 0; i < size; ++i)
    f.text[i] = text[i];
  f.size_and_rare = static_cast<std::uint16_t>(size | (size > fast_copy_size ? fast_long_bit : 0));
}

constexpr bool is_rare(const FastStep& f) { return (f.size_and_rare & fast_rare_bit) != 0; }

constexpr void derive_fast_steps(SectionSteps& d, OutputForm form) {
  for (int c = 0; c < 256; ++c) {
    const SectionStep& step = d.step[c];
    FastStep& f = d.fast[c];
    bool new_mark = step.kind == StepKind::add_mark && step.mark >= standard_mark_sets;
    bool sigma = step.kind == StepKind::sigma;
    unsigned set = step.kind == StepKind::add_mark && !new_mark ? step.mark : 0;
    d.facts[c] = ByteFacts(is_letter(c) ? 0 : 127, set, sigma);
    if (step.kind == StepKind::text) copy_text(f, step.text, step.size);
    // s is the fast loop's own (see fast_final_sigma); quotation marks,
    // pairs, codes, long texts and the extended notation's marks go to the
    // one-byte path.
    bool sequence = step.kind == StepKind::quote || step.kind == StepKind::pair ||
                    step.kind == StepKind::code || step.kind == StepKind::long_text;
    if (sequence || new_mark || c == default_escape_char) f.size_and_rare = fast_rare_bit;
    // The extended notation's marks keep s medial, as the others do.
    bool follower = sigma_followers.find(static_cast<char>(c)) != std::string_view::npos;
    d.keeps_medial[c] = is_letter(c) || follower || new_mark;
    if (step.kind == StepKind::code) d.keeps_medial[c] = medial_by_code;
  }
  for (int medial = 0; medial < 2; ++medial) {
    Rendered r = render(medial ? medial_sigma : final_sigma, form);
    copy_text(d.fast[fast_final_sigma + medial], r.bytes, r.size);
  }
  d.fast[fast_code_sigma].size_and_rare = fast_rare_bit;
  for (unsigned rare = fast_rare; rare < fast_texts; ++rare)
    d.fast[rare].size_and_rare = fast_rare_bit;
  for (std::size_t row = 1; row <= std::size(combination_table); ++row)
    copy_text(d.fast[fast_first_marked + row - 1], d.combined[row].bytes, d.combined[row].size);
  for (MarkSet marks = 0; marks < 128; ++marks)
    d.rule_broken[marks] = broken_rule(marks) != 0;
  // Each step: a rule broken by the marks, a letter without a row for them,
  // or a rare byte goes to the one-byte path; a letter takes the marks; any
  // other byte writes its text and keeps them, or adds its own.
  for (unsigned marks = 0; marks < 128; ++marks) {
    for (unsigned c = 0; c < 256; ++c) {
      const FastStep& f = d.fast[c];
      unsigned index = c;
      if (d.facts[c].sigma_mask() != 0 && marks == 0) index = fast_final_sigma;
      if (marks != 0 && is_letter(static_cast<int>(c))) {
        unsigned row = d.combination[c][marks];
        index = row && !d.combined_long[row] ? fast_first_marked + row - 1 : fast_rare;
      }
      if (d.rule_broken[marks] || is_rare(f)) index = fast_rare;
      d.fast_step[marks][c] = static_cast<std::uint16_t>(index);
    }
  }
}

}  // namespace step_compiler_detail

// The steps of a section loop for a key table, an output form and an
// elision mark, made in `d`, which is too large for a caller's stack at
// run time. Whether every text was understood and fits is in `complete`.
template <class Keys>
constexpr void fill_steps(SectionSteps& d, const Keys& keys, OutputForm form, NotationKind notation,
                          Elision elision = Elision::psili) {
  using namespace step_compiler_detail;
  d.form = form;
  d.extended = notation == NotationKind::extended;
  d.complete = !(form.nfc && form.nfd) && !(form.utf8 && form.xml);
  for (int c = 0; c < 256; ++c)
    d.step[c] = plain_step(d, keys, c, form, elision);
  for (MarkSet marks = 0; marks < mark_sets; ++marks)
    d.rule[marks] = rule_kinds[broken_rule(marks)];
  d.complete = d.complete && std::size(combination_table) < 255;
  for (std::size_t i = 0; i < std::size(combination_table); ++i) {
    const CombinationRow& row = combination_table[i];
    d.combination[row.letter][row.marks] = static_cast<std::uint8_t>(i + 1);
    // A decomposed letter with many marks is the one-byte path's to write.
    d.combined_long[i + 1] = render(row.reference, form).size > sizeof d.combined[0].bytes;
    if (!d.combined_long[i + 1]) set_short_text(d, d.combined[i + 1], row.reference, form);
  }
  for (int c = 0; c < 128; ++c)
    d.allowed[c] = allowed_marks(c);
  for (std::size_t i = 0; i < std::size(codes); ++i)
    set_short_text(d, d.code_text[i], codes[i].reference, form);
  for (int parity = 0; parity < 2; ++parity)
    set_short_text(d, d.quote[parity], quote_marks[parity], form);
  set_short_text(d, d.medial_sigma, medial_sigma, form);
  set_short_text(d, d.final_sigma, final_sigma, form);
  for (const KeyBinding& binding : keys) {
    int c = binding.key;
    if (c >= 32 && c < 128 && !letter_table[c - 32].empty()) d.complete = false;
  }
  derive_fast_steps(d, form);
}

template <class Keys>
constexpr SectionSteps derive_steps(const Keys& keys, OutputForm form = {},
                                    NotationKind notation = NotationKind::standard) {
  SectionSteps d;
  fill_steps(d, keys, form, notation);
  return d;
}

}  // namespace polytag
