#include "engine/sequences.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "engine/checks.h"
#include "engine/note_order.h"
#include "engine/section_steps.h"
#include "engine/text_render.h"

namespace polytag {

namespace {

using rendering::compose_letter;
using rendering::Rendered;

void write_short(ConverterState& s, const ShortText& text) {
  write_fixed<short_text_size>(s, text.bytes, text.size);
}

void write_rendered(ConverterState& s, const Rendered& r) { write_bytes(s, r.bytes, r.size); }

// A code read ahead by its longest match gives back only the byte after it:
// so the keys of a longer code, all but its last, are a code themselves, or
// the code key, which then begins another code.
constexpr bool codes_read_back() {
  for (const CodeRow& row : codes) {
    if (row.typed.size() > longest_code) return false;
    for (std::size_t n = 1; n < row.typed.size(); ++n) {
      std::string_view head = row.typed.substr(0, n);
      bool code_key = false;
      for (const KeyBinding& k : extended_keys)
        code_key = code_key || (k.action == KeyAction::code && head.size() == 1 &&
                                head[0] == static_cast<char>(k.key));
      if (n > 1 || (row_typed(head) == std::size(codes) && !code_key)) return false;
    }
  }
  return true;
}
static_assert(codes_read_back());

struct CodeMatch {
  std::size_t row;
  bool again;  // a code key was read that begins another code
};

// The keys after a code key: the longest row they match.
CodeMatch read_code(ConverterState& s) {
  char typed[longest_code] = {};
  std::size_t n = 0, matched = 0, row = key_alone;
  while (n < longest_code) {
    int c = read_counted(s);
    if (c == end_of_input) break;
    typed[n] = static_cast<char>(c);
    std::string_view so_far(typed, n + 1);
    bool begins = false;
    for (std::size_t i = 0; i < std::size(codes); ++i) {
      if (codes[i].typed.substr(0, so_far.size()) != so_far) continue;
      begins = true;
      if (codes[i].typed.size() == so_far.size()) row = i, matched = n + 1;
    }
    if (!begins) {
      push_back(s, c);
      break;
    }
    ++n;
  }
  return {row, matched < n};
}

// A code's text; an archaic letter takes a pending dot below and no other mark
// (code_letter_marks).
void write_code(ConverterState& s, const SectionSteps& steps, std::size_t row, int key) {
  const CodeRow& code = codes[row];
  if (code.kind != CodeKind::letter || s.marks == 0) return write_short(s, steps.code_text[row]);
  if (s.marks & ~code_letter_marks) {
    // The report names the code key, the code's first character.
    Place at = last_byte_place(s);
    at.column -= static_cast<std::int64_t>(code.typed.size());
    return marks_broken(s, steps, ReportKind::invalid_combination, key, at);
  }
  write_rendered(s, compose_letter(0, s.marks, code.reference, steps.form));
  s.marks = 0;
}

void write_codes(ConverterState& s, const SectionSteps& steps, CodeMatch m, int key) {
  write_code(s, steps, m.row, key);
  while (m.again) {
    m = read_code(s);
    write_code(s, steps, m.row, key);
  }
}

// Sigma, with the marks pending (the extended notation's dot below).
void write_sigma(ConverterState& s, const SectionSteps& steps, int c, bool medial) {
  if (s.marks == 0) return write_short(s, medial ? steps.medial_sigma : steps.final_sigma);
  write_rendered(s, compose_letter(c, s.marks, medial ? medial_sigma : final_sigma, steps.form));
  s.marks = 0;
}

}  // namespace

void marks_broken(ConverterState& s, const SectionSteps& steps, ReportKind kind, int c, Place at) {
  Report r = report_here(s, kind, describe_marks(c, s.marks));
  r.character = c;
  r.marks = s.marks;
  r.character_place = at;
  if (!s.checking) return stop(s, std::move(r));
  check_error(s, steps, std::move(r));
  s.marks = 0;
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

// A code after s is read first: a letter or a numeral sign keeps s medial
// (200 is sigma with keraia), a bracket or the koronis ends the word.
void on_sigma(ConverterState& s, const SectionSteps& steps, int c) {
  int next = read_counted(s);
  if (next != end_of_input && steps.keeps_medial[next] == medial_by_code) {
    CodeMatch m = read_code(s);
    write_sigma(s, steps, c, codes[m.row].kind != CodeKind::sign);
    return write_codes(s, steps, m, next);
  }
  write_sigma(s, steps, c, next != end_of_input && steps.keeps_medial[next]);
  push_back(s, next);
}

void on_code(ConverterState& s, const SectionSteps& steps, int c) {
  write_codes(s, steps, read_code(s), c);
}

void write_long_text(ConverterState& s, const SectionSteps& steps, int c) {
  write_rendered(s, rendering::render(letter_table[c - 32], steps.form));
}

void on_composed_letter(ConverterState& s, const SectionSteps& steps, int c, bool has_row) {
  bool allowed = has_row || (steps.extended && (s.marks & ~steps.allowed[c]) == 0);
  if (!allowed)
    return marks_broken(s, steps, ReportKind::invalid_combination, c, last_byte_place(s));
  if (steps.step[c].kind == StepKind::sigma) return on_sigma(s, steps, c);
  write_rendered(s, compose_letter(c, s.marks, letter_table[c - 32], steps.form));
  s.marks = 0;
}

}  // namespace polytag
