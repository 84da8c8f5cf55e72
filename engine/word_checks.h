// The check's watchers of letters and words: Beta Code typed out of habit,
// breathings and accents in the wrong place, and a sigma before a bracket.
// Each decides from the characters just read and the next one, so a
// warning waits one character at most.
#pragma once

#include <string_view>

#include "engine/converter_state.h"
#include "engine/letter_classes.h"
#include "engine/section_steps.h"

namespace polytag {

struct SectionSteps;

void start_words(ConverterState& s);  // a section begins
// `c` has been read in a section; the marks pending for it are s.marks.
// check_signs looks at every character before the marks are followed,
// check_word after.
void follow_signs(ConverterState& s, const SectionSteps& steps, int c);
// A Beta Code sign, or an s, that `c` begins.
inline bool begins_beta_sign(const CheckState& k, int c) {
  return is_beta_sign_after(c, k.previous) || c == '*';
}
inline bool begins_sigma(const SectionSteps& steps, int c) {
  return steps.step[c].kind == StepKind::sigma;
}
// Most characters neither end nor begin a sign, and pass by without the
// call whose frame its notes' words need.
inline void check_signs(ConverterState& s, const SectionSteps& steps, int c) {
  const CheckState& k = s.check;
  bool waiting = k.signs.beta_sign != 0 || k.signs.sigma != 0;
  if (waiting || begins_beta_sign(k, c) || begins_sigma(steps, c)) follow_signs(s, steps, c);
}
void check_word(ConverterState& s, const SectionSteps& steps, int c);
void end_words(ConverterState& s,
               const SectionSteps& steps);  // the section ends: what waited is decided
// Moves `open` back to the earliest place at which a warning may still come.
void bound_words(ConverterState& s, Place& open);

// The small vowels that begin a diphthong whose marks go on its second
// vowel, and the vowels that end one.
inline constexpr std::string_view diphthong_starts = "aeo";
inline constexpr std::string_view diphthong_ends = "iu";
// Whether `c` is one of the few letters of `set`: compared in place, with no call.
inline bool is_one_of(std::string_view set, int c) {
  for (char letter : set) {
    if (letter == c) return true;
  }
  return false;
}

// Whether the word watchers only take the letters of the word being read
// that come next, each with the marks pending for it (check_word_run): no
// sign is open and no letter waits, but for a diphthong's marked first
// vowel, which word_takes_letter tells apart.
inline bool words_take_letters(const CheckState& k) {
  const WordState& w = k.word;
  bool waits = w.no_breathing || w.after_parenthesis || w.pair_waits || w.rho || w.second_breathing;
  return w.open && !waits && k.signs.beta_sign == 0 && k.signs.sigma <= 1;
}
// ... and whether such a letter decides nothing: it does not end the
// diphthong (decide_last_letter's), and it has no breathing
// (check_inner_breathing's).
inline bool word_takes_letter(const WordState& w, int c, MarkSet marks) {
  bool ends_pair = w.diphthong && marks == 0 && is_one_of(diphthong_ends, c);
  return !ends_pair && !(marks & (SMOOTH | ROUGH));
}
// Whether a space after the word being read decides nothing that can make
// a note (decide_last_letter's): no vowel without a breathing, no pair of
// vowels or rho waits on it; and what check_word does with it.
inline bool word_ends_quietly(const WordState& w) {
  return w.open && !(w.no_breathing || w.after_parenthesis || w.pair_waits || w.rho);
}
inline void end_word_quietly(WordState& w) {
  w.diphthong = w.second_breathing = false;
  w.open = false;
  w.explained = false;
}
// The letter read last of the word, at `at`, with the mark keys typed for
// it whole when they are all there were.
inline void set_last_letter(CheckState& k, int c, MarkSet marks, Mark at) {
  SeenLetter& last = k.word.last;
  last.c = c;
  last.marks = marks;
  last.broken = false;
  last.at = at;
  last.keys = {};
  last.whole = false;
  if (marks != 0) {
    last.keys = k.typed;
    last.whole = k.mark_keys == k.typed.count && k.mark_at.offset + k.mark_keys == at.offset;
  }
}
// What check_word and take_letter do with the letter that starts the next
// word, at `at`, with marks that break no rule.
inline void start_word_letter(CheckState& k, int c, MarkSet marks, Mark at) {
  set_last_letter(k, c, marks, at);
  WordState& w = k.word;
  w.open = true;
  w.breathing = marks & (SMOOTH | ROUGH);
  w.no_breathing = is_vowel(c) && !(marks & (SMOOTH | ROUGH));
  w.diphthong =
      (marks & (SMOOTH | ROUGH | ACUTE | GRAVE | CIRCUMFLEX)) && is_one_of(diphthong_starts, c);
}

// What check_word and take_letter do with a letter inside a word, at `at`.
inline void take_word_letter(CheckState& k, int c, MarkSet marks, Mark at) {
  set_last_letter(k, c, marks, at);
  WordState& w = k.word;
  w.no_breathing = false;
  w.diphthong = (marks & (ACUTE | GRAVE | CIRCUMFLEX)) && is_one_of(diphthong_starts, c);
}

}  // namespace polytag
