#include "engine/word_checks.h"

#include <string>
#include <string_view>

#include "engine/accent_checks.h"
#include "engine/check_notes.h"
#include "engine/letter_classes.h"
#include "engine/notation_views.h"
#include "engine/section_steps.h"

namespace polytag {

namespace {

constexpr MarkSet breathings = SMOOTH | ROUGH;
constexpr MarkSet accents = ACUTE | GRAVE | CIRCUMFLEX;

// The pairs of vowels that make a diphthong.
constexpr std::string_view diphthongs[] = {"ai", "au", "ei", "eu", "hu", "oi", "ou", "ui", "wu"};

// Beta Code's signs, which the notation copies as they are, and what they
// mean there: a mark, or the capital sign.
struct BetaSign {
  int sign;
  const char* meaning;
};
constexpr BetaSign beta_signs[] = {
    {')', "a smooth breathing"},
    {'(', "a rough breathing"},
    {'+', "a diaeresis"},
    {'*', "a capital"},
};

// Beta Code's marks, typed after their letter, and the marks they stand
// for; the notation types them before it, with its own keys.
struct BetaMark {
  char sign;
  MarkSet mark;
};
constexpr BetaMark beta_marks[] = {
    {')', SMOOTH},     {'(', ROUGH},          {'/', ACUTE},     {'\\', GRAVE},
    {'=', CIRCUMFLEX}, {'|', IOTA_SUBSCRIPT}, {'+', DIAERESIS},
};

MarkSet beta_mark(int c) {
  for (const BetaMark& b : beta_marks) {
    if (b.sign == c) return b.mark;
  }
  return 0;
}

const char* meaning_of(int sign) {
  for (const BetaSign& b : beta_signs) {
    if (b.sign == sign) return b.meaning;
  }
  return "";
}

bool is_capital(int c) { return c >= 'A' && c <= 'Z'; }
bool is_parenthesis(int c) { return c == '(' || c == ')'; }
bool is_beta_sign(int c) {
  for (const BetaSign& b : beta_signs) {
    if (b.sign == c) return true;
  }
  return false;
}

bool is_diphthong(int first, int second) {
  if (!is_letter(first) || !is_letter(second)) return false;
  const char pair[] = {static_cast<char>(lowercase(first)), static_cast<char>(lowercase(second))};
  for (std::string_view d : diphthongs) {
    if (d == std::string_view(pair, 2)) return true;
  }
  return false;
}

bool is_mark_key(const SectionSteps& steps, int c) {
  return c != end_of_input && steps.step[c].kind == StepKind::add_mark;
}

// The extended notation's code key: a numeral sign, an archaic letter, a
// koronis or a bracket of editions follows it.
bool is_code_key(const SectionSteps& steps, int c) {
  return c != end_of_input && steps.step[c].kind == StepKind::code;
}

// A bracket keeps s medial, as a letter or a mark key does.
bool is_bracket(const SectionSteps& steps, int c) {
  return c != end_of_input && steps.keeps_medial[c] && !is_letter(c) && !is_mark_key(steps, c) &&
         !is_code_key(steps, c);
}

// What ends a word after s and its brackets; so does the end of the section.
bool ends_word(int c) { return c == end_of_input || is_one_of(" \t\r\n,.:;", c); }

std::string key_of(MarkSet mark) {
  for (const KeyBinding& k : key_table) {
    if (k.action == KeyAction::add_mark && k.mark == mark)
      return std::string(1, static_cast<char>(k.key));
  }
  return {};
}

void explain_beta_code(ConverterState& s) {
  s.check.word.explained = true;
  explain_accents(s);
}

void warn_beta_code(ConverterState& s, int sign, Place at) {
  std::string text = std::string("'") + static_cast<char>(sign) + "' for " + meaning_of(sign);
  MarkSet mark = beta_mark(sign);
  text += mark ? "; type '" + key_of(mark) + "' before the letter" : "; type the capital letter";
  warn(s, NoteKind::beta_code, at, std::move(text));
  explain_beta_code(s);
}

// The marks typed after the sign, unless there were more than the state
// holds: then the bytes to replace are not all known, and there is no fix.
bool run_whole(const SignState& g) { return g.run_size <= static_cast<int>(sizeof g.run); }
std::string run_of(const SignState& g) {
  return {g.run, static_cast<std::size_t>(run_whole(g) ? g.run_size : 0)};
}

// The word warnings give way to Beta Code and to a tag read as notation,
// which explain them.
void warn_word(ConverterState& s, NoteKind kind, Place at, std::string value = {}) {
  if (!s.check.word.explained) warn(s, kind, at, std::move(value));
}

std::string spelled(const SeenLetter& letter) {
  return std::string(letter.keys.keys, static_cast<std::size_t>(letter.keys.count));
}

// A word's first vowel with no breathing is a slip unless the next letter
// makes a diphthong with it and carries the breathing; a capital alone is
// no word.
void decide_no_breathing(ConverterState& s, bool next_in_word, int next, MarkSet marks,
                         bool broken) {
  WordState& w = s.check.word;
  bool slip = !is_capital(w.last.c);
  if (next_in_word) {
    bool diphthong = is_diphthong(w.last.c, next) && !(marks & DIAERESIS);
    slip = !broken && !(diphthong && (marks & breathings));
  }
  if (slip && !w.explained) defer_no_breathing(s, w.last.at);
}

// Hiatus, which an edition shows by the marks on the first of two vowels
// that would make a diphthong (ὀιζυρός, ἄιστος, ἐικυῖα, Γάιος), is not
// told from the slip by its letters; the slips people make are on short
// words, where the pair ends the word (k/ai, >ei), on ου, which is no
// hiatus, and on ει with breathing and accent. So the pair is a slip when
// it is one of those, other than the dative in -έι (ὀξέι, εὐρέι).
bool slip_pair(const SeenLetter& first, int second, bool ends_word) {
  int a = lowercase(first.c), b = lowercase(second);
  if (a == 'o' && b == 'u') return true;
  // ἔι with both marks: εἶπε, εἴη typed >/eipe; epic hiatus has ἐί or ἐΐ.
  bool both = (first.marks & breathings) && (first.marks & accents);
  if (a == 'e' && b == 'i' && both) return true;
  bool dative = a == 'e' && b == 'i' && (first.marks & accents) && !(first.marks & breathings);
  return ends_word && !dative;
}

void warn_diphthong(ConverterState& s, const SeenLetter& first, int second) {
  WordState& w = s.check.word;
  std::string moved = std::string(1, static_cast<char>(first.c)) + spelled(first);
  moved += static_cast<char>(second);
  // The keys typed just before the first vowel move to the second.
  std::string typed = spelled(first) + static_cast<char>(first.c) + static_cast<char>(second);
  Place at = place_of(s, first.at);
  Place from{at.line, at.column - first.keys.count};
  if (!w.explained && first.whole) {
    warn_with_fix(s, NoteKind::diphthong_marks, at, moved, from, typed, moved);
  } else {
    warn_word(s, NoteKind::diphthong_marks, at, moved);
  }
}

// What the letter read last waited for, decided by the character after it:
// a letter of the same word with the marks pending for it, or anything else.
void decide_last_letter(ConverterState& s, int c, bool next_in_word, MarkSet marks, bool broken) {
  CheckState& k = s.check;
  WordState& w = k.word;
  // Most letters leave nothing waiting.
  if (!(w.no_breathing || w.pair_waits || w.diphthong || w.second_breathing || w.rho)) return;
  if (w.no_breathing) {
    w.no_breathing = false;
    if (is_parenthesis(c) && k.previous == w.last.c) {
      w.after_parenthesis = true;  // it may be Beta Code's breathing
    } else {
      decide_no_breathing(s, next_in_word, c, marks, broken);
    }
  }
  if (w.pair_waits) {
    w.pair_waits = false;
    if (slip_pair(w.pair_first, w.last.c, !next_in_word)) warn_diphthong(s, w.pair_first, w.last.c);
  }
  if (w.diphthong) {
    w.diphthong = false;
    bool unmarked_end = next_in_word && marks == 0 && is_one_of(diphthong_ends, c);
    if (unmarked_end && slip_pair(w.last, c, false)) {
      warn_diphthong(s, w.last, c);
    } else if (unmarked_end) {
      w.pair_waits = true;  // the character after the pair decides
      w.pair_first = w.last;
    }
  }
  if (w.second_breathing) {
    w.second_breathing = false;
    if (next_in_word) warn_word(s, NoteKind::breathing_inside_word, place_of(s, w.last.at));
  }
  if (w.rho) {
    w.rho = false;
    bool rough_rho = next_in_word && !broken && is_rho(c) && (marks & ROUGH);
    if (!rough_rho) warn_word(s, NoteKind::breathing_inside_word, place_of(s, w.last.at));
  }
}

// A breathing on a letter that directly follows another of its word:
// whether it is out of place, or may be once the next character is read.
bool check_inner_breathing(ConverterState& s, const SeenLetter& letter) {
  WordState& w = s.check.word;
  const SeenLetter& before = w.last;
  bool smooth_rho = is_rho(letter.c) && (letter.marks & SMOOTH);
  bool rough_after_smooth_rho =
      is_rho(letter.c) && (letter.marks & ROUGH) && is_rho(before.c) && (before.marks & SMOOTH);
  if (before.broken || rough_after_smooth_rho) return false;
  bool diphthong =
      is_diphthong(before.c, letter.c) && before.marks == 0 && !(letter.marks & DIAERESIS);
  bool after_vowel = is_vowel(before.c) && !diphthong;
  // A second breathing, unless it is crasis, whose vowel is long: ἐγᾦμαι.
  bool second = w.breathing && !(letter.marks & CIRCUMFLEX);
  if (!after_vowel && !second) return false;
  if (smooth_rho) {
    w.rho = true;  // right before a rough rho: ῤῥ
  } else if (after_vowel) {
    warn_word(s, NoteKind::breathing_inside_word, place_of(s, letter.at));
  } else {
    // On a word's last letter it is an elision mark that the source typed
    // as a breathing (ἐτειχίσαντὀ), not a typing slip: the next letter decides.
    w.second_breathing = true;
  }
  return true;
}

void take_letter(ConverterState& s, SeenLetter letter, bool in_word) {
  WordState& w = s.check.word;
  if (!in_word) w.breathing = false;
  // A breathing out of place is said once: moving it to the diphthong's
  // second vowel would not mend it.
  bool misplaced =
      in_word && !letter.broken && (letter.marks & breathings) && check_inner_breathing(s, letter);
  if (!letter.broken) {
    w.no_breathing = !in_word && is_vowel(letter.c) && !(letter.marks & breathings);
    w.diphthong = !misplaced && (letter.marks & (breathings | accents)) &&
                  is_one_of(diphthong_starts, letter.c);
    w.breathing = w.breathing || (letter.marks & breathings);
  }
  w.last = std::move(letter);
}

// The capital typed as Beta Code's '*', its marks and its letter `c`: the
// notation types the marks, then the capital.
void decide_star(ConverterState& s, int c) {
  SignState& g = s.check.signs;
  std::string typed = run_of(g);
  std::string keys = typed;
  for (char& key : keys) {
    if (is_parenthesis(key)) key = key_of(beta_mark(key))[0];
  }
  if (!is_letter(c) || !run_whole(g)) {
    // A star alone is one of the text's, not a capital sign.
    if (g.run_size > 0) warn_beta_code(s, '*', place_of(s, g.beta_at));
    return;
  }
  std::string capital(1, static_cast<char>(is_capital(c) ? c : c - 'a' + 'A'));
  std::string text = "'*' for a capital; type the capital, '" + capital + "'";
  if (!typed.empty()) text += ", after its marks";
  Place at = place_of(s, g.beta_at);
  warn_with_fix(s, NoteKind::beta_code, at, std::move(text), at, "*" + typed + static_cast<char>(c),
                keys + capital);
  explain_beta_code(s);
}

// A letter's Beta Code marks after it, which began with a breathing or a
// diaeresis: all of them go before the unmarked letter, in the notation's
// keys (a)/ndra is >/andra).
void decide_marks_after(ConverterState& s, bool typed) {
  SignState& g = s.check.signs;
  const SeenLetter& l = s.check.word.last;
  if (!typed) return;
  bool fixable = l.marks == 0 && l.at.offset + 1 == g.beta_at.offset && !s.check.word.explained &&
                 run_whole(g);
  if (!fixable) return warn_beta_code(s, g.beta_sign, place_of(s, g.beta_at));
  std::string old{static_cast<char>(l.c), static_cast<char>(g.beta_sign)};
  old += run_of(g);
  std::string keys;
  for (std::size_t i = 1; i < old.size(); ++i)
    keys += key_of(beta_mark(old[i]));
  std::string text = std::string("'") + static_cast<char>(g.beta_sign) + "' for " +
                     meaning_of(g.beta_sign) + "; type '" + keys + "' before the letter";
  warn_with_fix(s, NoteKind::beta_code, place_of(s, g.beta_at), std::move(text), place_of(s, l.at),
                old, keys + static_cast<char>(l.c));
  explain_beta_code(s);
}

// The Beta Code sign read last, decided by `c`: a parenthesis is a
// breathing before a letter or with marks after it, and '+' a diaeresis
// whatever follows; a star is the capital sign before a letter, with the
// marks and breathings between them.
void decide_beta_sign(ConverterState& s, const SectionSteps& steps, int c) {
  SignState& g = s.check.signs;
  WordState& w = s.check.word;
  if (g.beta_sign == 0) return;
  bool star = g.beta_sign == '*';
  bool run_goes_on = star ? is_mark_key(steps, c) || is_parenthesis(c)
                          : c != end_of_input && !is_parenthesis(c) && beta_mark(c) != 0;
  if (run_goes_on) {
    // One past what it holds says the run is longer.
    if (g.run_size < static_cast<int>(sizeof g.run)) g.run[g.run_size] = static_cast<char>(c);
    if (run_whole(g)) ++g.run_size;
    return;
  }
  bool before_letter = c != end_of_input && is_letter(c);
  bool typed = g.beta_sign == '+' || before_letter || g.run_size > 0;
  if (star) {
    decide_star(s, c);
  } else {
    decide_marks_after(s, typed);
  }
  if (w.after_parenthesis) {
    w.after_parenthesis = false;
    if (!typed) decide_no_breathing(s, false, end_of_input, 0, false);
  }
  g.beta_sign = 0;
  g.run_size = 0;
}

void decide_sigma(ConverterState& s, const SectionSteps& steps, int c) {
  SignState& g = s.check.signs;
  if (g.sigma == 0) return;
  if (is_bracket(steps, c)) {
    g.sigma = 2;
    return;
  }
  if (g.sigma == 2 && ends_word(c)) {
    Place at = place_of(s, g.sigma_at);
    warn_with_fix(s, NoteKind::sigma_before_bracket, at, {}, at, "s", "j");
  }
  g.sigma = 0;
}

}  // namespace

void start_words(ConverterState& s) {
  s.check.word = {};
  s.check.signs = {};
}

void follow_signs(ConverterState& s, const SectionSteps& steps, int c) {
  SignState& g = s.check.signs;
  decide_beta_sign(s, steps, c);
  decide_sigma(s, steps, c);
  if (begins_beta_sign(s.check, c)) {
    g.beta_sign = c;
    g.beta_at = mark_here(s);
  }
  if (begins_sigma(steps, c)) {
    g.sigma = 1;
    g.sigma_at = mark_here(s);
  }
}

void check_word(ConverterState& s, const SectionSteps& steps, int c) {
  CheckState& k = s.check;
  WordState& w = k.word;
  // Mark keys are the next letter's; a bracket, as in l/og[o]s, leaves the word open.
  if (is_mark_key(steps, c) || (w.open && is_bracket(steps, c))) return;
  // A word beside a numeral sign is a numeral, whose letters take no
  // breathing: the code key explains the word warnings as Beta Code does.
  if (is_code_key(steps, c)) w.explained = true;
  MarkSet marks = s.marks;
  bool letter = is_letter(c);
  bool in_word = letter && w.open && !(marks != 0 && k.carried);
  bool broken = letter && marks != 0 && !carries(steps, c, marks);
  decide_last_letter(s, c, in_word, marks, broken);
  w.open = letter;
  if (letter) {
    SeenLetter seen{c, marks, broken, mark_here(s), {}};
    if (marks != 0) {
      // Keys not carried stand right before their letter on its line, or apart.
      seen.keys = k.typed;
      seen.whole = !k.carried && k.mark_keys == k.typed.count &&
                   k.mark_at.offset + k.mark_keys == seen.at.offset;
    }
    take_letter(s, std::move(seen), in_word);
  } else if (!is_beta_sign(c) && !is_code_key(steps, c)) {
    w.explained = false;  // a space or a sign ends what Beta Code or a tag explains
  }
}

void end_words(ConverterState& s, const SectionSteps& steps) {
  decide_beta_sign(s, steps, end_of_input);
  decide_sigma(s, steps, end_of_input);
  decide_last_letter(s, end_of_input, false, 0, false);
}

void bound_words(ConverterState& s, Place& open) {
  const CheckState& k = s.check;
  const WordState& w = k.word;
  hold_back(s, open,
            w.no_breathing || w.after_parenthesis || w.diphthong || w.rho || w.second_breathing,
            w.last.at);
  hold_back(s, open, w.pair_waits, w.pair_first.at);
  hold_back(s, open, k.signs.beta_sign != 0, k.signs.beta_at);
  hold_back(s, open, k.signs.sigma != 0, k.signs.sigma_at);
}

}  // namespace polytag
