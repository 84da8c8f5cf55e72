// The tables of section_tables.h and combination_table.h, folded when the
// program is compiled into what the section loop needs: one look-up for
// each character it reads. The loop translates with any set of steps that
// derive_steps makes, so a key table with one more row is a new key.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/combination_table.h"
#include "engine/references.h"
#include "engine/report.h"
#include "engine/scanner.h"
#include "engine/section_tables.h"

// How the sections of a conversion are written: as the tables' character
// references, or as the UTF-8 of the characters they name; and either as
// the tables have them, or in Unicode's NFC (numeric references where the
// character changes). Text outside the sections is never touched.
struct OutputForm {
  bool utf8 = false;
  bool nfc = false;
};

// A text of the rarer steps, padded for a fixed-size copy.
constexpr std::size_t short_text_size = 8;
struct ShortText {
  char bytes[short_text_size] = {};
  std::uint8_t size = 0;
};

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
  ShortText combined[256];                  // what that row writes
  ShortText quote[2];                       // by quote_parity
  ShortText medial_sigma, final_sigma;
  bool complete = true;  // every text was understood and fits its slot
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

// A table's text as a form writes it.
struct Rendered {
  char bytes[padded_text_size] = {};
  std::size_t size = 0;
  bool understood = true;
  constexpr void put(char c) {
    if (size < padded_text_size) {
      bytes[size++] = c;
    } else {
      understood = false;
    }
  }
};

constexpr void put_utf8(Rendered& r, char32_t c) {
  if (c < 0x80) {
    r.put(static_cast<char>(c));
  } else if (c < 0x800) {
    r.put(static_cast<char>(0xc0 | (c >> 6)));
    r.put(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    r.put(static_cast<char>(0xe0 | (c >> 12)));
    r.put(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    r.put(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

// A numeric reference as the tables write them: lower-case hexadecimal.
constexpr void put_reference(Rendered& r, char32_t c) {
  char digits[8] = {};
  int n = 0;
  for (; c != 0; c >>= 4)
    digits[n++] = "0123456789abcdef"[c & 0xf];
  for (char p : std::string_view("&#x"))
    r.put(p);
  while (n > 0)
    r.put(digits[--n]);
  r.put(';');
}

constexpr char32_t named_code_point(std::string_view name) {
  for (const NamedReference& named : named_references) {
    if (named.name == name) return named.code_point;
  }
  return 0;
}

constexpr char32_t nfc_of(char32_t c) {
  for (const NfcChange& change : nfc_changes) {
    if (change.from == c) return change.to;
  }
  return c;
}

constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of a reference's name or number, 0 when there is none.
constexpr char32_t code_point_of(std::string_view body) {
  if (body.size() < 3 || body[0] != '#' || (body[1] != 'x' && body[1] != 'X')) {
    return named_code_point(body);
  }
  char32_t c = 0;
  for (char digit : body.substr(2)) {
    if (hex_digit(digit) < 0) return 0;
    c = c * 16 + static_cast<char32_t>(hex_digit(digit));
  }
  return c;
}

// The tables' texts are character references; each is written as it is
// (html), as the UTF-8 of its character (utf8), and under NFC as the
// character it becomes there.
constexpr Rendered render(std::string_view text, OutputForm form) {
  Rendered r;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(';', at);
    if (text[at] != '&' || end == std::string_view::npos) {
      r.understood = false;
      return r;
    }
    std::string_view reference = text.substr(at, end + 1 - at);
    char32_t c = code_point_of(text.substr(at + 1, end - at - 1));
    char32_t written = form.nfc ? nfc_of(c) : c;
    if (c == 0) r.understood = false;
    if (form.utf8) {
      put_utf8(r, written);
    } else if (written != c) {
      put_reference(r, written);
    } else {
      for (char p : reference)
        r.put(p);
    }
    at = end + 1;
  }
  return r;
}

constexpr void set_text(SectionSteps& d, SectionStep& step, std::string_view text,
                        OutputForm form) {
  Rendered r = render(text, form);
  d.complete = d.complete && r.understood;
  for (std::size_t i = 0; i < r.size; ++i)
    step.text[i] = r.bytes[i];
  step.size = static_cast<std::uint8_t>(r.size);
}

constexpr void set_short_text(SectionSteps& d, ShortText& t, std::string_view text,
                              OutputForm form) {
  Rendered r = render(text, form);
  d.complete = d.complete && r.understood && r.size <= short_text_size;
  for (std::size_t i = 0; i < r.size && i < short_text_size; ++i)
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
    case KeyAction::sigma:
      break;
  }
  return StepKind::sigma;
}

// The character's own step: its key (the first row wins), its letter_table
// slot, or itself.
template <class Keys>
constexpr SectionStep plain_step(SectionSteps& d, const Keys& keys, int c, OutputForm form) {
  SectionStep step;
  for (const KeyBinding& binding : keys) {
    if (binding.key != c) continue;
    step.kind = step_kind(binding.action);
    step.mark = static_cast<std::uint8_t>(binding.mark);
    if (binding.action == KeyAction::pair) set_text(d, step, binding.pair_output, form);
    return step;
  }
  if (c >= 32 && c < 128 && !letter_table[c - 32].empty()) {
    set_text(d, step, letter_table[c - 32], form);
  } else {
    step.text[0] = static_cast<char>(c);
    step.size = 1;
  }
  return step;
}

}  // namespace section_steps_detail

// The steps of a section loop for a key table and an output form. Whether
// every text was understood and fits is in `complete`.
template <class Keys>
constexpr SectionSteps derive_steps(const Keys& keys, OutputForm form = {}) {
  using namespace section_steps_detail;
  SectionSteps d;
  for (int c = 0; c < 256; ++c)
    d.step[c] = plain_step(d, keys, c, form);
  for (MarkSet marks = 0; marks < 128; ++marks)
    d.rule[marks] = broken_rule(marks);
  d.complete = d.complete && std::size(combination_table) < 255;
  for (std::size_t i = 0; i < std::size(combination_table); ++i) {
    const CombinationRow& row = combination_table[i];
    d.combination[row.letter][row.marks] = static_cast<std::uint8_t>(i + 1);
    set_short_text(d, d.combined[i + 1], row.reference, form);
  }
  for (int parity = 0; parity < 2; ++parity)
    set_short_text(d, d.quote[parity], quote_marks[parity], form);
  set_short_text(d, d.medial_sigma, medial_sigma, form);
  set_short_text(d, d.final_sigma, final_sigma, form);
  for (const KeyBinding& binding : keys) {
    int c = binding.key;
    if (c >= 32 && c < 128 && !letter_table[c - 32].empty()) d.complete = false;
  }
  return d;
}

// The notation's steps in each output form; a conversion uses them through
// ConverterState::steps (null: references as the tables have them).
const SectionSteps& reference_steps();
const SectionSteps& steps_for(OutputForm form);
