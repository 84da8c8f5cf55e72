// The letters the check's watchers test, as the notation's tables have
// them: a vowel is a letter that takes an accent, rho the letter that
// takes a breathing and no accent, and sigma has a key of its own. Said
// once here, for word_checks and accent_checks alike.
#pragma once

#include "engine/tables/combination_table.h"
#include "engine/tables/letter_names.h"
#include "engine/tables/section_tables.h"

namespace polytag {

struct LetterClasses {
  bool vowel[128] = {};
  bool rho[128] = {};
  char sigma = 0;        // the key that chooses the sigma's form
  char final_sigma = 0;  // the key that is always final sigma
};

inline constexpr LetterClasses letter_classes = [] {
  LetterClasses l;
  for (const CombinationRow& row : combination_table) {
    if (row.marks & ACUTE) l.vowel[row.letter] = true;
  }
  for (const CombinationRow& row : combination_table) {
    if ((row.marks & ROUGH) && !l.vowel[row.letter]) l.rho[row.letter] = true;
  }
  for (const KeyBinding& k : key_table) {
    if (k.action == KeyAction::sigma) l.sigma = static_cast<char>(k.key);
  }
  l.final_sigma = other_sigma.key;
  return l;
}();
static_assert(letter_classes.sigma == 's' && letter_classes.rho['r'] && letter_classes.rho['R']);
static_assert(letter_classes.vowel['a'] && letter_classes.vowel['W'] && !letter_classes.vowel['r']);

inline bool is_vowel(int c) { return c > 0 && c < 128 && letter_classes.vowel[c]; }
inline bool is_rho(int c) { return c > 0 && c < 128 && letter_classes.rho[c]; }

// A sign of Beta Code typed after its letter: a breathing after a vowel or
// rho, a diaeresis after iota or upsilon. The word checks decide by what
// follows whether it is one; the accent checks read on over it.
inline bool is_beta_sign_after(int c, int previous) {
  if (c == '(' || c == ')') return is_vowel(previous) || is_rho(previous);
  return c == '+' && (previous == 'i' || previous == 'u');
}

}  // namespace polytag
