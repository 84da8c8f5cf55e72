// What the reverse conversion writes for each character of a page, derived
// when the program is compiled from the tables that the conversion writes
// with: every character a table's reference names, read back as its key.
// The extended notation's table adds what its own tables write: the new
// combining marks, the letters with macron or breve, and the codes.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/section_steps.h"
#include "engine/text_render.h"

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

// The longest keys of a character: a code key and the longest code.
constexpr std::size_t most_keys = 1 + longest_code;

struct GreekChar {
  GreekKind kind = GreekKind::none;
  char keys[most_keys] = {};  // the key letter, or the sign's keys; a code's, for either
  std::uint8_t size = 0;
  // A sign of the extended notation's codes that is a Greek character (a
  // keraia, the koronis) starts a run; the NFC of the keraia, which is no
  // Greek character, joins one at once, so that what follows it is never
  // read as part of its code. (Eight bytes in all: a token copies it.)
  enum Joins : std::uint8_t { as_others, at_once, starts_run } joins = as_others;
  std::uint16_t marks = 0;
};
static_assert(sizeof(GreekChar) <= 8);

// Code points 0x0300 to 0x03ff, 0x1f00 to 0x1fff, and the signs elsewhere.
struct ReverseTable {
  GreekChar low[256];   // 0x0300 to 0x03ff: combining marks, Greek and Coptic
  GreekChar high[256];  // 0x1f00 to 0x1fff: Greek Extended
  static constexpr int sign_slots = 24;
  char32_t sign_code[sign_slots] = {};
  GreekChar sign[sign_slots];
  int signs = 0;
  bool complete = true;

  constexpr GreekChar* slot(char32_t c) {
    if (c >= 0x300 && c < 0x400) return &low[c - 0x300];
    if (c >= 0x1f00 && c < 0x2000) return &high[c - 0x1f00];
    for (int i = 0; i < signs; ++i) {
      if (sign_code[i] == c) return &sign[i];
    }
    if (signs == sign_slots) return nullptr;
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
  return rendering::code_point_of(text.substr(1, text.size() - 2));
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
  g.marks = static_cast<std::uint16_t>(marks);
  return g;
}

constexpr GreekChar keys(GreekKind kind, std::string_view text) {
  GreekChar g;
  g.kind = kind;
  for (std::size_t i = 0; i < text.size() && i < most_keys; ++i)
    g.keys[i] = text[i];
  g.size = static_cast<std::uint8_t>(text.size());
  return g;
}

constexpr bool is_greek(char32_t c) {
  return (c >= 0x370 && c < 0x400 && !(c >= 0x3e2 && c <= 0x3ef)) || (c >= 0x1f00 && c < 0x2000);
}

// The key that does `action`, from the key table.
constexpr int key_doing(KeyAction action) {
  for (const KeyBinding& binding : key_table) {
    if (binding.action == action) return binding.key;
  }
  return 0;
}

// The key of a mark, from the key table.
constexpr char key_of(MarkSet mark) {
  for (const KeyBinding& binding : key_table) {
    if (binding.action == KeyAction::add_mark && binding.mark == mark) {
      return static_cast<char>(binding.key);
    }
  }
  return 0;
}

// The extended notation's key that does `action`.
constexpr int extended_key_doing(KeyAction action) {
  for (const KeyBinding& binding : extended_keys) {
    if (binding.action == action) return binding.key;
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

}  // namespace reverse_detail

namespace reverse_detail {

// What only the extended notation writes: its combining marks, the letters
// with macron or breve, and the characters of its codes, each as the code
// key and the code (the capital lunate sigma stays J, its standard key).
constexpr void add_extended(ReverseTable& t) {
  for (const WrittenMark& w : written_order) {
    if (w.mark < standard_mark_sets) continue;
    GreekChar g;
    g.kind = GreekKind::mark;
    g.marks = static_cast<std::uint16_t>(w.mark);
    set(t, w.code_point, g);
  }
  for (const CombinationRow& row : length_rows)
    set(t, single_reference(row.reference), letter(row.letter, row.marks));
  char code_key = static_cast<char>(extended_key_doing(KeyAction::code));
  for (const CodeRow& row : codes) {
    char32_t c = single_reference(row.reference);
    GreekKind had = t.find(c).kind;
    if (had == GreekKind::letter || had == GreekKind::sign) continue;
    char text[most_keys] = {code_key};
    for (std::size_t i = 0; i < row.typed.size() && i + 1 < most_keys; ++i)
      text[i + 1] = row.typed[i];
    bool archaic = row.kind == CodeKind::letter;
    GreekChar g = keys(archaic ? GreekKind::letter : GreekKind::sign, {text, 1 + row.typed.size()});
    if (!archaic && is_greek(c)) g.joins = GreekChar::starts_run;
    t.complete = t.complete && row.typed.size() < most_keys;
    set(t, c, g);
  }
  for (const NfcChange& change : extended_nfc_changes) {
    GreekChar g = t.find(change.from);
    if (g.joins == GreekChar::starts_run) g.joins = GreekChar::at_once;
    set(t, change.to, g);
  }
}

}  // namespace reverse_detail

constexpr ReverseTable derive_reverse_table(NotationKind notation = NotationKind::standard) {
  using namespace reverse_detail;
  ReverseTable t;
  // Whatever of the Greek blocks is not named below has no notation.
  for (char32_t c = 0x370; c < 0x2000; ++c) {
    if (is_greek(c)) set(t, c, keys(GreekKind::other_greek, {}));
    if (c == 0x3ff) c = 0x1eff;
  }
  for (char32_t c : copied_greek)
    set(t, c, {});  // as any character a section copies; the extended notation's codes may name it
  for (int c = 32; c < 128; ++c) {
    char32_t named = single_reference(letter_table[c - 32]);
    if (!named) continue;  // an empty slot, or the word kai
    char key = static_cast<char>(c);
    set(t, named, is_letter(c) ? letter(c) : keys(GreekKind::sign, {&key, 1}));
  }
  set(t, single_reference(medial_sigma), letter(key_doing(KeyAction::sigma)));
  for (const CombinationRow& row : combination_table)
    set(t, single_reference(row.reference), letter(row.letter, row.marks));
  for (const KeyBinding& binding : key_table) {
    if (binding.action != KeyAction::pair) continue;
    char doubled[2] = {static_cast<char>(binding.key), static_cast<char>(binding.key)};
    set(t, single_reference(binding.pair_output), keys(GreekKind::sign, {doubled, 2}));
  }
  char quote = static_cast<char>(key_doing(KeyAction::quote));
  set(t, single_reference(quote_marks[0]), keys(GreekKind::opening_quote, {&quote, 1}));
  set(t, single_reference(quote_marks[1]), keys(GreekKind::closing_quote, {&quote, 1}));
  for (const CombiningMark& mark : combining_marks) {
    GreekChar g;
    g.kind = GreekKind::mark;
    g.marks = static_cast<std::uint8_t>(mark.marks);
    set(t, mark.code_point, g);
  }
  if (notation == NotationKind::extended) add_extended(t);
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

}  // namespace polytag
