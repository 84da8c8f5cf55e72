// What the reverse conversion writes for each character of a page, derived
// when the program is compiled from the tables that the conversion writes
// with: every character a table's reference names, read back as its key.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/section_steps.h"
#include "engine/tables/combining_classes.h"
#include "engine/tables/page_parsing.h"

namespace polytag {

enum class GreekKind : std::uint8_t {
  none,           // not one the notation writes
  letter,         // a key letter and marks
  sign,           // a sign of the notation: its keys
  opening_quote,  // written with the quotation key where the pairing gives it
  closing_quote,
  mark,         // a combining mark: the marks it adds to the letter before it
  outside,      // written as its ASCII equivalent outside a section
  other_greek,  // a Greek character without a notation
};

struct GreekChar {
  GreekKind kind = GreekKind::none;
  char keys[2] = {};  // the key letter, or the sign's keys
  std::uint8_t size = 0;
  std::uint8_t marks = 0;
};

// Code points 0x0300 to 0x03ff, 0x1f00 to 0x1fff, and the signs elsewhere.
struct ReverseTable {
  GreekChar low[256];   // 0x0300 to 0x03ff: combining marks, Greek and Coptic
  GreekChar high[256];  // 0x1f00 to 0x1fff: Greek Extended
  char32_t sign_code[16] = {};
  GreekChar sign[16];
  int signs = 0;
  bool complete = true;

  constexpr GreekChar* slot(char32_t c) {
    if (c >= 0x300 && c < 0x400) return &low[c - 0x300];
    if (c >= 0x1f00 && c < 0x2000) return &high[c - 0x1f00];
    for (int i = 0; i < signs; ++i) {
      if (sign_code[i] == c) return &sign[i];
    }
    if (signs == 16) return nullptr;
    sign_code[signs] = c;
    return &sign[signs++];
  }
  constexpr GreekChar find(char32_t c) const {
    if (c >= 0x300 && c < 0x400) return low[c - 0x300];
    if (c >= 0x1f00 && c < 0x2000) return high[c - 0x1f00];
    for (int i = 0; i < signs; ++i) {
      if (sign_code[i] == c) return sign[i];
    }
    return {};
  }
};

namespace reverse_detail {

// The code point of a text that is exactly one character reference, or 0.
constexpr char32_t single_reference(std::string_view text) {
  if (text.size() < 3 || text[0] != '&' || text.back() != ';') return 0;
  if (text.find(';') != text.size() - 1) return 0;
  return section_steps_detail::code_point_of(text.substr(1, text.size() - 2));
}

constexpr void set(ReverseTable& t, char32_t c, GreekChar g) {
  GreekChar* slot = c ? t.slot(c) : nullptr;
  if (!slot) {
    t.complete = false;
    return;
  }
  *slot = g;
}

constexpr GreekChar letter(int key, int marks = 0) {
  GreekChar g;
  g.kind = GreekKind::letter;
  g.keys[0] = static_cast<char>(key);
  g.size = 1;
  g.marks = static_cast<std::uint8_t>(marks);
  return g;
}

constexpr GreekChar keys(GreekKind kind, std::string_view text) {
  GreekChar g;
  g.kind = kind;
  for (std::size_t i = 0; i < text.size() && i < 2; ++i)
    g.keys[i] = text[i];
  g.size = static_cast<std::uint8_t>(text.size());
  return g;
}

constexpr bool is_greek(char32_t c) {
  return (c >= 0x370 && c < 0x400 && !(c >= 0x3e2 && c <= 0x3ef)) || (c >= 0x1f00 && c < 0x2000);
}

}  // namespace reverse_detail

constexpr ReverseTable derive_reverse_table() {
  using namespace reverse_detail;
  ReverseTable t;
  // Whatever of the Greek blocks is not named below has no notation.
  for (char32_t c = 0x370; c < 0x2000; ++c) {
    if (is_greek(c)) set(t, c, keys(GreekKind::other_greek, {}));
    if (c == 0x3ff) c = 0x1eff;
  }
  for (int c = 32; c < 128; ++c) {
    char32_t named = single_reference(letter_table[c - 32]);
    if (!named) continue;  // an empty slot, or the word kai
    char key = static_cast<char>(c);
    set(t, named, is_letter(c) ? letter(c) : keys(GreekKind::sign, {&key, 1}));
  }
  set(t, single_reference(medial_sigma), letter('s'));
  for (const CombinationRow& row : combination_table)
    set(t, single_reference(row.reference), letter(row.letter, row.marks));
  for (const KeyBinding& binding : key_table) {
    if (binding.action != KeyAction::pair) continue;
    char doubled[2] = {static_cast<char>(binding.key), static_cast<char>(binding.key)};
    set(t, single_reference(binding.pair_output), keys(GreekKind::sign, {doubled, 2}));
  }
  set(t, single_reference(quote_marks[0]), keys(GreekKind::opening_quote, "\""));
  set(t, single_reference(quote_marks[1]), keys(GreekKind::closing_quote, "\""));
  for (const CombiningMark& mark : combining_marks) {
    GreekChar g;
    g.kind = GreekKind::mark;
    g.marks = static_cast<std::uint8_t>(mark.marks);
    set(t, mark.code_point, g);
  }
  // Other forms of the same characters: tonos for oxia, and the singletons.
  for (const NfcChange& change : nfc_changes)
    set(t, change.to, t.find(change.from));
  for (const Equivalent& e : canonical_singletons)
    set(t, e.from, t.find(e.to));
  for (const Equivalent& e : outside_equivalents) {
    char ascii = static_cast<char>(e.to);
    set(t, e.from, keys(GreekKind::outside, {&ascii, 1}));
  }
  return t;
}

// ---- What the way back reads and writes around the characters.

namespace reverse_detail {

// The marks in the order they are typed before a letter: breathing,
// diaeresis, accent, iota subscript. It is also the order of the combining
// marks in the canonical decomposition of every marked letter (a test holds
// it against ICU), which the composition of marks relies on.
inline constexpr MarkSet typing_order[] = {SMOOTH, ROUGH,      DIAERESIS,     ACUTE,
                                           GRAVE,  CIRCUMFLEX, IOTA_SUBSCRIPT};
inline constexpr int mark_kinds = 7;

constexpr int mark_index(MarkSet mark) {
  for (int i = 0; i < mark_kinds; ++i) {
    if (typing_order[i] == mark) return i;
  }
  return -1;
}

constexpr char key_of(MarkSet mark) {
  for (const KeyBinding& binding : key_table) {
    if (binding.action == KeyAction::add_mark && binding.mark == mark) {
      return static_cast<char>(binding.key);
    }
  }
  return 0;
}

constexpr int sigma_key() {
  for (const KeyBinding& binding : key_table) {
    if (binding.action == KeyAction::sigma) return binding.key;
  }
  return 0;
}

// The key whose letter_table text is the final sigma.
constexpr int final_sigma_key() {
  for (int c = 32; c < 128; ++c) {
    if (letter_table[c - 32] == final_sigma) return c;
  }
  return 0;
}

// Unicode's canonical combining class: 0 for a character that starts a
// combining sequence, and for any outside the block the table holds.
constexpr int combining_class(char32_t c) {
  if (c < combining_classes_first || c >= combining_classes_first + std::size(combining_classes)) {
    return 0;
  }
  return combining_classes[c - combining_classes_first];
}

// The combining mark that carries a single mark alone.
constexpr char32_t code_point_of_mark(MarkSet mark) {
  for (const CombiningMark& m : combining_marks) {
    if (m.marks == mark) return m.code_point;
  }
  return 0;
}

constexpr std::uint32_t name_hash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name)
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

constexpr bool is_ascii_alnum(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace reverse_detail

// What the way back knows of the marks, the keys it writes, the bytes a run
// takes in, and the named references it reads, derived from the tables.
struct ReverseKeys {
  char mark_key[reverse_detail::mark_kinds] = {};          // by place in typing_order
  std::uint8_t mark_class[reverse_detail::mark_kinds] = {};  // of its combining mark
  char sigma = 0, final_sigma = 0, smooth = 0, escape = 0;
  // Bytes that a section writes as they are, other than a line end: what a
  // run takes in between Greek words.
  bool copied[256] = {};
  // Named references by the hash of their names: 1 + their place in
  // named_references, 0 for none.
  static constexpr std::size_t name_slots = 128;
  std::uint8_t name_slot[name_slots] = {};
  std::size_t longest_reference = 0;  // in bytes, '&' to ';', named or numeric
  bool complete = true;
};

namespace reverse_detail {

// Up to this many digits in a numeric reference: U+10FFFF has 7 in decimal.
inline constexpr std::size_t reference_digits = 7;

constexpr void derive_names(ReverseKeys& k) {
  std::size_t longest = 3 + reference_digits + 1;  // &#x...;
  for (std::size_t i = 0; i < std::size(named_references); ++i) {
    std::string_view name = named_references[i].name;
    longest = name.size() + 2 > longest ? name.size() + 2 : longest;
    std::size_t slot = name_hash(name) % ReverseKeys::name_slots;
    while (k.name_slot[slot] != 0)
      slot = (slot + 1) % ReverseKeys::name_slots;
    k.name_slot[slot] = static_cast<std::uint8_t>(i + 1);
  }
  k.longest_reference = longest;
  k.complete = k.complete && std::size(named_references) < ReverseKeys::name_slots / 2;
}

}  // namespace reverse_detail

constexpr ReverseKeys derive_reverse_keys() {
  using namespace reverse_detail;
  ReverseKeys k;
  for (int i = 0; i < mark_kinds; ++i) {
    k.mark_key[i] = key_of(typing_order[i]);
    k.mark_class[i] = static_cast<std::uint8_t>(combining_class(code_point_of_mark(typing_order[i])));
    k.complete = k.complete && k.mark_key[i] != 0 && k.mark_class[i] != 0;
  }
  k.sigma = static_cast<char>(sigma_key());
  k.final_sigma = final_sigma_key();
  k.smooth = key_of(SMOOTH);
  k.escape = static_cast<char>(default_escape_char);
  SectionSteps scratch;
  for (int c = 0; c < 256; ++c) {
    SectionStep step = section_steps_detail::plain_step(scratch, key_table, c, {});
    bool itself = step.kind == StepKind::text && step.size == 1 && step.text[0] == static_cast<char>(c);
    k.copied[c] = itself && c != '\n' && c != default_escape_char;
  }
  k.complete = k.complete && k.sigma != 0 && k.final_sigma != 0 && k.smooth != 0;
  derive_names(k);
  return k;
}

}  // namespace polytag
