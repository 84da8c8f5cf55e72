#include "engine/accent_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/check_notes.h"
#include "engine/letter_classes.h"
#include "engine/section_steps.h"
#include "engine/tables/check_lists.h"

namespace polytag {

namespace {

constexpr MarkSet breathings = SMOOTH | ROUGH;
constexpr MarkSet accents = ACUTE | GRAVE | CIRCUMFLEX;
constexpr MarkSet any_mark = breathings | accents | DIAERESIS | IOTA_SUBSCRIPT;

// The key of a mark, from the key table.
constexpr char key_of(MarkSet mark) {
  for (const KeyBinding& k : key_table) {
    if (k.action == KeyAction::add_mark && k.mark == mark) return static_cast<char>(k.key);
  }
  return 0;
}
// The order in which the lists spell a letter's marks, with their keys.
struct SpelledMark {
  MarkSet mark;
  char key;
};
constexpr SpelledMark spelled_marks[] = {{SMOOTH, key_of(SMOOTH)},
                                         {ROUGH, key_of(ROUGH)},
                                         {DIAERESIS, key_of(DIAERESIS)},
                                         {ACUTE, key_of(ACUTE)},
                                         {GRAVE, key_of(GRAVE)},
                                         {CIRCUMFLEX, key_of(CIRCUMFLEX)},
                                         {IOTA_SUBSCRIPT, key_of(IOTA_SUBSCRIPT)}};

// ---- What ends a word, and what follows it.

// The elision marks that may follow a word: U+02BC, U+1FBD, and U+2019
// except after ν ς ξ ψ, where it closes a quotation.
bool is_elision_mark(char32_t c) { return c == 0x2bc || c == 0x1fbd || c == 0x2019; }
constexpr std::string_view quote_before = "nsjxy";
// The keraia, its NFC form U+02B9, and the lower keraia.
bool is_keraia(char32_t c) { return c == 0x374 || c == 0x2b9 || c == 0x375; }
bool is_dash(char32_t c) { return c == 0x2014 || c == 0x2013; }
constexpr std::string_view pauses = ",.:!?;";

// The bytes of UTF-8: a character is read whole before it counts.
bool take_utf8(AccentState& a, int byte) {
  if (byte < 0x80) {
    a.utf8_left = 0;
    a.code_point = static_cast<char32_t>(byte);
    return true;
  }
  if (byte >= 0xc0) {
    a.utf8_left = byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1;
    a.code_point = static_cast<char32_t>(byte & (0x3f >> a.utf8_left));
    return false;
  }
  if (a.utf8_left == 0) {  // a stray continuation byte
    a.code_point = 0xfffd;
    return true;
  }
  a.code_point = (a.code_point << 6) | static_cast<char32_t>(byte & 0x3f);
  return --a.utf8_left == 0;
}

// ---- A word's syllables and accents.

// A word's marks with the stray breathing of its source left out: one on
// its last letter outside its first syllable.
MarkSet marks_of(const Word& w, int i, int first_vowel_end) {
  MarkSet m = w.letters[i].marks;
  if (i == w.count - 1 && i > first_vowel_end) m &= ~breathings;
  return m;
}

constexpr std::string_view diphthongs[] = {"ai", "ei", "oi", "ui", "au", "eu", "ou", "hu", "wu"};
// The pairs by their first vowel: bit 0 for the one that ends in i, bit 1 in u.
constexpr auto diphthong_ends = [] {
  std::array<std::uint8_t, 128> ends{};
  for (std::string_view d : diphthongs)
    ends[static_cast<unsigned char>(d[0])] |= static_cast<std::uint8_t>(d[1] == 'i' ? 1 : 2);
  return ends;
}();

bool is_diphthong(int first, int second) {
  int a = lowercase(first), b = lowercase(second);
  if (a < 0 || a >= 128 || (b != 'i' && b != 'u')) return false;
  return diphthong_ends[static_cast<std::size_t>(a)] & (b == 'i' ? 1 : 2);
}

// Whether the letters at `i` and `i + 1` are one syllable.
inline bool one_syllable(const Word& w, int i, MarkSet first, MarkSet second) {
  int a = w.letters[i].c, b = w.letters[i + 1].c;
  if (!is_vowel(b) || (second & DIAERESIS)) return false;
  if (is_diphthong(a, b) && (first & any_mark) == 0) return true;
  // A marked capital with an unmarked iota: the iota is an adscript (Ἅιδης).
  bool adscript_capital = a == 'A' || a == 'H' || a == 'W';
  return adscript_capital && first != 0 && lowercase(b) == 'i' && second == 0;
}

void spell(Spelling& out, int c, MarkSet marks, bool with_accents) {
  if (!with_accents) marks &= ~accents;
  for (int i = 0; marks != 0 && i < static_cast<int>(std::size(spelled_marks)); ++i) {
    if (marks & spelled_marks[i].mark) out.add(spelled_marks[i].key);
  }
  int lower = lowercase(c);
  out.add(static_cast<char>(lower == letter_classes.final_sigma ? letter_classes.sigma : lower));
}

std::string_view spell_out(const Reading& r, Spelling& out, bool& spelled, bool with_accents) {
  if (!spelled) {
    spelled = true;
    for (int i = 0; i < r.word->count; ++i)
      spell(out, r.word->letters[i].c, r.marks[i], with_accents);
  }
  return out.view();
}

}  // namespace

std::string_view Reading::plain() const {
  return spell_out(*this, plain_spelling, plain_spelled, false);
}

std::string_view Reading::accented() const {
  return spell_out(*this, accented_spelling, accented_spelled, true);
}

namespace {

// An accent on letter `i`, in syllable `syllable` counted from the first.
void note_accent(Reading& r, int i, int syllable) {
  MarkSet accent = r.marks[i] & accents;
  if (accent == 0) return;
  Accent a{i, accent, syllable};
  if (r.count == 0) r.first = a;
  if (r.count == 1) r.second = a;
  ++r.count;
}

void read_into(Reading& r, const Word& w) {
  r.word = &w;
  const int count = w.count;
  MarkSet* m = r.marks;
  for (int i = 0; i < count; ++i)
    m[i] = w.letters[i].marks;
  // The first syllable's last letter, by the marks as typed.
  int first_end = count;
  for (int i = 0; i < count; ++i) {
    if (!is_vowel(w.letters[i].c)) continue;
    bool two = i + 1 < count && one_syllable(w, i, m[i], m[i + 1]);
    first_end = two ? i + 1 : i;
    break;
  }
  if (count - 1 > first_end) m[count - 1] = marks_of(w, count - 1, first_end);
  // The syllables from the first, each of a vowel and the one it makes a
  // diphthong with; then counted from the last.
  int n = 0, last_start = 0, last = 0;
  for (int i = 0; i < count; ++i) {
    r.syllable_of[i] = -1;
    if (!is_vowel(w.letters[i].c)) continue;
    last_start = i;
    r.syllable_of[i] = n;
    note_accent(r, i, n);
    if (i + 1 < count && one_syllable(w, i, m[i], m[i + 1])) {
      r.syllable_of[++i] = n;
      note_accent(r, i, n);
    }
    last = i;
    ++n;
  }
  r.syllables = n;
  for (int i = 0; i < count; ++i) {
    if (r.syllable_of[i] >= 0) r.syllable_of[i] = n - 1 - r.syllable_of[i];
  }
  if (r.count >= 1) r.first.position = n - 1 - r.first.position;
  if (r.count >= 2) r.second.position = n - 1 - r.second.position;
  if (n == 0) return;
  // The last syllable is long with η, ω, an iota subscript, a circumflex,
  // or a diphthong other than a word-final αι or οι.
  bool diphthong = last > last_start && is_vowel(w.letters[last].c);
  int first_vowel = lowercase(w.letters[last_start].c);
  bool short_diphthong = diphthong && last == w.count - 1 && lowercase(w.letters[last].c) == 'i' &&
                         (first_vowel == 'a' || first_vowel == 'o');
  if (diphthong && !short_diphthong) r.long_last = true;
  for (int i = last_start; i <= last; ++i) {
    int c = lowercase(w.letters[i].c);
    if (c == 'h' || c == 'w' || (m[i] & (IOTA_SUBSCRIPT | CIRCUMFLEX))) r.long_last = true;
  }
}

// The word's reading, made when first asked for since the word began.
const Reading& read_word(AccentState& a, const Word& w) {
  std::size_t slot = static_cast<std::size_t>(&w - a.words);
  if (!a.read[slot]) {
    // Made afresh in place: its letters' arrays are written as they are read.
    static_assert(std::is_trivially_destructible_v<Reading>);
    Reading* r = new (&a.readings[slot]) Reading;
    read_into(*r, w);
    a.read[slot] = true;
  }
  return a.readings[slot];
}

template <std::size_t n>
bool in_list(const std::string_view (&list)[n], std::string_view word) {
  // Most entries differ in their length or first byte: no call compares them.
  for (std::string_view entry : list) {
    bool may_be = entry.size() == word.size() && (word.empty() || entry[0] == word[0]);
    if (may_be && entry == word) return true;
  }
  return false;
}

bool ends_with(std::string_view word, std::string_view ending) {
  return word.size() > ending.size() && word.substr(word.size() - ending.size()) == ending;
}

// An enclitic: in the list, unaccented or with just an acute on its last syllable.
bool is_enclitic(const Word& w, const Reading& r) {
  if (w.elided) return in_list(elided_enclitics, r.plain());
  if (in_list(accented_enclitics, r.accented())) return true;
  bool unaccented =
      r.count == 0 || (r.count == 1 && r.first.mark == ACUTE && r.first.position == 0);
  return unaccented && in_list(enclitics, r.plain());
}

// ---- The law of limitation.

// What is wrong with an accent at `p` (one more for an elided word) of a
// word whose last syllable is long or short; null when nothing is.
const char* limitation(MarkSet mark, int p, bool long_last) {
  if (p >= 3) return "an accent stands on one of the last three syllables";
  if (mark == CIRCUMFLEX && p >= 2) return "a circumflex stands on one of the last two syllables";
  if (long_last && mark == ACUTE && p == 2)
    return "after a long last syllable an acute stands on one of the last two syllables";
  if (long_last && mark == CIRCUMFLEX && p == 1)
    return "after a long last syllable a circumflex stands only on it";
  return nullptr;
}

// The number of syllables of an ending of the lists.
int syllables_of(std::string_view ending) {
  int n = 0;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    if (!is_vowel(ending[i])) continue;
    ++n;
    if (i + 1 < ending.size() && is_vowel(ending[i + 1]) && is_diphthong(ending[i], ending[i + 1]))
      ++i;
  }
  return n;
}

// Whether the part of the word before an enclitic ending obeys the law.
bool part_obeys(const Word& w, const Reading& r, int p) {
  for (std::string_view suffix : enclitic_suffixes) {
    if (!ends_with(r.plain(), suffix)) continue;
    int n = syllables_of(suffix);
    if (p < n) continue;
    // The part's last syllable: long when it has η, ω or a diphthong.
    bool long_part = false;
    int letters = 0;
    for (int i = 0; i < w.count; ++i) {
      if (r.syllable_of[i] != n) continue;
      ++letters;
      int c = lowercase(w.letters[i].c);
      if (c == 'h' || c == 'w' || (w.letters[i].marks & (IOTA_SUBSCRIPT | CIRCUMFLEX)))
        long_part = true;
    }
    if (letters > 1) long_part = true;
    if (!limitation(r.first.mark, p - n, long_part)) return true;
  }
  return false;
}

const char* position_fault(const Word& w, const Reading& r) {
  if (r.count == 2) {
    int apart = r.first.position - r.second.position;
    bool close = r.first.mark == CIRCUMFLEX ? apart <= 1 : apart <= 2;
    return close ? nullptr : "a word's second accent stands at most two syllables after its first";
  }
  if (r.count != 1) return nullptr;
  int p = r.first.position + (w.elided ? 1 : 0);
  const char* fault = limitation(r.first.mark, p, r.long_last && !w.elided);
  if (!fault) return nullptr;
  for (std::string_view ending : long_endings) {
    if (ends_with(r.plain(), ending)) return nullptr;
  }
  if (in_list(law_exceptions, r.accented()) || part_obeys(w, r, p)) return nullptr;
  return fault;
}

// ---- Warnings and their fixes.

AccentState& accents_of(ConverterState& s) { return s.check.accents; }

// A letter stands on its word's line, as far from the word's start as in the input.
Place letter_place(ConverterState& s, const Word& w, int i) {
  const WordLetter& l = w.letters[i];
  Place start = place_of(s, w.start);
  std::int64_t column = start.column + (l.offset - w.start.offset);
  return {start.line, l.whole ? column - l.keys.count : column};
}

// The warning at the accent of letter `i`, and its fix: `from` becomes `to`
// in the keys typed before the letter, when they stand whole before it.
void warn_mark(ConverterState& s, NoteKind kind, const Word& w, int i, char from, char to,
               std::string value = {}) {
  const WordLetter& l = w.letters[i];
  Place at = letter_place(s, w, i);
  std::string_view keys(l.keys.keys, static_cast<std::size_t>(l.keys.count));
  std::size_t key = keys.find(from);
  if (w.kai && to) {
    std::string text = "ka";
    text += to;
    text += 'i';
    return warn_with_fix(s, kind, at, std::move(value), at, "&", text);
  }
  if (!l.whole || key == std::string_view::npos || to == 0) {
    return warn(s, kind, at, std::move(value));
  }
  Place fix_at{at.line, at.column + static_cast<std::int64_t>(key)};
  warn_with_fix(s, kind, at, std::move(value), fix_at, std::string(1, from), std::string(1, to));
}

struct Decision {
  Follow follow = Follow::nothing;  // next_word, paused, line_end, or nothing for anything else
  int pause = 0;
  const Word* next = nullptr;  // the next word, or the next line's first one
};

bool is_oux_before_esti(AccentState& a, const Reading& r, const Word* next) {
  if (!next || (r.plain() != "o>uk")) return false;
  const Reading& n = read_word(a, *next);
  return n.plain() == ">esti" || n.plain() == ">estin";
}

void check_breathing(ConverterState& s, const Word& w, const Reading& r) {
  if (w.count == 0) return;
  const WordLetter& first = w.letters[0];
  if (is_rho(first.c) && !(first.marks & ROUGH)) {
    bool exempt = r.plain() == "ra" || (w.elided && (in_list(unaccented_elided, r.plain()) ||
                                                     in_list(elided_enclitics, r.plain())));
    if (!exempt) {
      Place at = letter_place(s, w, 0);
      if (first.marks & SMOOTH) {
        warn_mark(s, NoteKind::rough_on_rho, w, 0, key_of(SMOOTH), key_of(ROUGH));
      } else if (first.marks == 0) {
        std::string text(1, key_of(ROUGH));
        text += first.c;
        warn_with_fix(s, NoteKind::rough_on_rho, at, {}, at, std::string(1, first.c), text);
      } else {
        warn(s, NoteKind::rough_on_rho, at);
      }
    }
  }
  bool single_upsilon =
      lowercase(first.c) == 'u' && !(w.count > 1 && r.syllable_of[1] == r.syllable_of[0]);
  if (single_upsilon && (first.marks & SMOOTH) && r.plain().compare(0, 4, ">umm") != 0) {
    warn_mark(s, NoteKind::upsilon_breathing, w, 0, key_of(SMOOTH), key_of(ROUGH));
  }
}

// A one-letter word alone on its line or before a full stop is a numeral (α.).
bool numeral_like(const Word& w, const Decision& d) {
  if (w.count != 1) return false;
  return d.pause == '.' || (w.first_on_line && d.follow == Follow::line_end);
}

void check_no_accent(ConverterState& s, const Word& w, const Reading& r, const Decision& d) {
  if (r.count > 0 || r.syllables == 0 || w.after_elision || w.in_unmarked_run) return;
  if (numeral_like(w, d)) return;
  // A capital alone is a letter or a numeral, not a word: Ἰλιάδος Α.
  if (w.count == 1 && is_capital(w.letters[0].c)) return;
  bool listed = w.elided
                    ? in_list(unaccented_elided, r.plain()) || in_list(elided_enclitics, r.plain())
                    : in_list(enclitics, r.plain()) || in_list(proclitics, r.plain());
  if (!listed) warn(s, NoteKind::no_accent, place_of(s, w.start));
}

bool two_accents_exempt(AccentState& a, const Word& w, const Reading& r, const Decision& d) {
  if (r.second.mark != ACUTE) return false;
  if (r.second.position == 0 && d.next && !d.next->unchecked &&
      is_enclitic(*d.next, read_word(a, *d.next)))
    return true;
  for (std::string_view suffix : second_acute_suffixes) {
    if (!w.elided && ends_with(r.plain(), suffix) && r.second.position == syllables_of(suffix))
      return true;
  }
  for (std::string_view suffix : elided_second_acute_suffixes) {
    if (w.elided && ends_with(r.plain(), suffix) && r.second.position == syllables_of(suffix))
      return true;
  }
  return false;
}

void check_grave(ConverterState& s, const Word& w, const Reading& r, const Decision& d) {
  for (int i = 0; i < w.count; ++i) {
    bool grave = (w.letters[i].marks & GRAVE) && r.syllable_of[i] >= 0;
    if (grave && (r.syllable_of[i] > 0 || w.elided)) {
      warn_mark(s, NoteKind::grave_inside_word, w, i, key_of(GRAVE), 0);
      return;
    }
  }
  if (r.count != 1 || r.first.position != 0 || w.elided) return;
  int i = r.first.letter;
  const Word* next = d.follow == Follow::next_word ? d.next : nullptr;
  if (r.first.mark == GRAVE && d.follow == Follow::paused) {
    warn_mark(s, NoteKind::grave_before_pause, w, i, key_of(GRAVE), key_of(ACUTE));
  }
  if (!next || next->unchecked || next->numeral) return;
  const Reading& n = read_word(s.check.accents, *next);
  if (r.first.mark == GRAVE && n.count == 0 && !next->elided && is_enclitic(*next, n) &&
      n.plain() != "o<i") {
    warn_mark(s, NoteKind::grave_before_enclitic, w, i, key_of(GRAVE), key_of(ACUTE));
  }
  bool stays = in_list(acute_stays, r.plain()) || is_oux_before_esti(s.check.accents, r, next);
  if (r.first.mark == ACUTE && !is_enclitic(*next, n) && !stays) {
    warn_mark(s, NoteKind::acute_before_word, w, i, key_of(ACUTE), key_of(GRAVE));
  }
}

void decide(ConverterState& s, const Word& w, const Decision& d) {
  if (w.unchecked) return;
  if (w.no_breathing && !w.numeral && !w.in_unmarked_run && !numeral_like(w, d)) {
    warn(s, NoteKind::no_breathing, place_of(s, w.no_breathing_at));
  }
  if (w.too_long || w.numeral) return;
  const Reading& r = read_word(s.check.accents, w);
  check_breathing(s, w, r);
  check_grave(s, w, r, d);
  if (const char* fault = position_fault(w, r)) {
    warn(s, NoteKind::accent_position, letter_place(s, w, r.first.letter), fault);
  }
  auto tan = [&] { return ends_with(r.accented(), "t>\\an") || ends_with(r.accented(), "t\\an"); };
  if (r.count >= 2 && !tan() && !two_accents_exempt(s.check.accents, w, r, d)) {
    warn(s, NoteKind::two_accents, letter_place(s, w, r.second.letter));
  }
  check_no_accent(s, w, r, d);
}

Word& waiting_word(AccentState& a) { return a.words[a.waiting_slot]; }

// The word that waited for the one that waits now, once that one's own
// end is known (an elision mark right after it makes it elided).
void decide_pending(ConverterState& s) {
  AccentState& a = accents_of(s);
  if (!a.pending) return;
  a.pending = false;
  Decision d{a.pending_follow, 0, &waiting_word(a)};
  decide(s, a.words[a.pending_slot], d);
}

// The waiting word is decided by what followed it.
void decide_waiting(ConverterState& s, Follow follow, const Word* next = nullptr) {
  AccentState& a = accents_of(s);
  decide_pending(s);
  if (!a.waiting) return;
  a.waiting = false;
  Decision d{follow, a.pause, next};
  decide(s, waiting_word(a), d);
}

// ---- Words in a row with no mark.

void close_unmarked_run(ConverterState& s) {
  AccentState& a = accents_of(s);
  if (a.unmarked >= 3) {
    std::string text = std::to_string(a.unmarked) + " words without a mark: is a '" +
                       static_cast<char>(s.escape_char) + "' missing before '" +
                       std::string(a.unmarked_text, static_cast<std::size_t>(a.unmarked_size)) +
                       "'?";
    Note note{NoteKind::unmarked_words, {}, {}};
    note.report.path = s.position.path;
    Place at = place_of(s, a.unmarked_at);
    note.report.line = at.line;
    note.report.column = at.column;
    note.report.value = std::move(text);
    Note opened{NoteKind::section_opened, {}, {}};
    opened.report.path = s.position.path;
    opened.report.line = s.check.section.line;
    opened.report.column = s.check.section.column;
    if (!(s.options.silenced & warning_bit(NoteKind::unmarked_words))) {
      add_note(s.notes, std::move(note));
      add_follower(s.notes, std::move(opened));
    }
  }
  a.unmarked = 0;
}

void count_unmarked(ConverterState& s, Word& w) {
  AccentState& a = accents_of(s);
  if (w.marked || w.kai) return close_unmarked_run(s);
  if (a.unmarked++ == 0) {
    a.unmarked_at = w.start;
    a.unmarked_size = w.text_size;
    for (int i = 0; i < w.text_size; ++i)
      a.unmarked_text[i] = w.text[i];
  }
  if (a.unmarked < 3) return;
  w.in_unmarked_run = true;
  if (a.pending) a.words[a.pending_slot].in_unmarked_run = true;
  if (a.unmarked == 3) {
    drop_notes(s.notes, place_of(s, a.unmarked_at),
               warning_bit(NoteKind::no_breathing) | warning_bit(NoteKind::no_accent));
  }
}

// ---- Reading words.

void end_word(ConverterState& s) {
  AccentState& a = accents_of(s);
  if (!a.reading) return;
  a.reading = false;
  decide_pending(s);
  Word& w = a.words[a.current];
  if (a.waiting) {
    // What waited is decided by this word once its own end is known: the
    // next one on its line, or after a line end the first of the next
    // line, for a second accent.
    bool next = a.follow == Follow::next_word;
    bool line_end = a.follow == Follow::line_end;
    if (next || line_end) {
      a.waiting = false;
      a.pending = true;
      a.pending_slot = a.waiting_slot;
      a.pending_follow = a.follow;
    } else {
      decide_waiting(s, Follow::nothing);
    }
  }
  count_unmarked(s, w);
  a.waiting_slot = a.current;
  a.current = 3 - a.current - (a.pending ? a.pending_slot : (a.current + 1) % 3);
  a.waiting = true;
  a.follow = Follow::nothing;
  a.pause = 0;
}

void start_word(ConverterState& s, Mark start) {
  AccentState& a = accents_of(s);
  decide_pending(s);
  if (a.waiting) {
    if (a.follow == Follow::spaces || a.follow == Follow::nothing) {
      a.follow = Follow::next_word;
    } else if (a.follow == Follow::paused) {
      decide_waiting(s, Follow::paused);
    } else if (a.follow != Follow::line_end) {
      decide_waiting(s, Follow::nothing);
    }
  }
  Word& w = a.words[a.current];
  w.reset();
  a.read[a.current] = false;
  w.start = start;
  w.after_elision = a.elision_before;
  w.numeral = a.keraia_before;
  w.first_on_line = a.line_start;
  w.unchecked = s.check.word.explained;
  a.reading = true;
}

// The dash typed '--' in a section.
constexpr char32_t typed_dash = 0x110000;

// Whether `c` is a pause after a word: inside its section after spaces at
// most, or right after the section's closing '$'.
bool is_pause(char32_t c, bool outside, bool right_after) {
  bool mark = c < 128 && pauses.find(static_cast<char>(c)) != pauses.npos;
  if (outside) return right_after && (mark || is_dash(c));
  return mark || c == typed_dash;
}

// What follows a word that has ended: `c` a character of the section or
// around it (`outside`), as a code point.
void follow_with(ConverterState& s, char32_t c, bool outside) {
  AccentState& a = accents_of(s);
  bool line_end = c == '\n' || c == '\r';
  if (line_end) a.line_start = true;
  // The brackets of editions stand between words without parting them.
  if (c == '[' || c == ']' || c == '{' || c == '}' || c == 0x3008 || c == 0x3009) return;
  if (!a.waiting || a.follow == Follow::next_word) return decide_pending(s);
  Word& w = waiting_word(a);
  bool right_after = a.follow == Follow::nothing;
  bool elision = right_after && ((c == '\'' && !outside) || is_elision_mark(c));
  if (elision && c == 0x2019 && w.count > 0) {
    int last = lowercase(w.letters[w.count - 1].c);
    elision = quote_before.find(static_cast<char>(last)) == quote_before.npos;
  }
  if (elision) w.elided = true;
  // Outside a section an apostrophe right after a letter is a keraia typed
  // on the keyboard (η' Νόστων); inside one it is the elision key.
  bool keraia = is_keraia(c) || (c == '#' && !outside) || (c == '\'' && outside);
  if (right_after && keraia) w.numeral = true;
  decide_pending(s);
  if (elision) return;
  bool space = c == ' ' || c == '\t' || c == '\f';
  if (a.follow == Follow::line_end) {
    if (!space && !line_end) decide_waiting(s, Follow::line_end);
    return;
  }
  if (line_end && a.follow == Follow::paused) return decide_waiting(s, Follow::paused);
  if (line_end) {
    // A grave at a line end with no pause is the edition's; only a second
    // accent waits on, for the next line's first word.
    if (!w.unchecked && w.accents >= 2) {
      a.follow = Follow::line_end;
    } else {
      decide_waiting(s, Follow::line_end);
    }
    return;
  }
  if (space) {
    if (a.follow == Follow::nothing) a.follow = Follow::spaces;
    return;
  }
  if (a.follow == Follow::paused) return decide_waiting(s, Follow::paused);
  if (is_pause(c, outside, right_after)) {
    a.follow = Follow::paused;
    a.pause = c < 128 ? static_cast<int>(c) : '-';
    return;
  }
  decide_waiting(s, Follow::nothing);
}

bool is_mark_key(const SectionSteps& steps, int c) {
  return steps.step[c].kind == StepKind::add_mark;
}

bool is_bracket(const SectionSteps& steps, int c) {
  return steps.keeps_medial[c] && !is_letter(c) && !is_mark_key(steps, c) &&
         steps.step[c].kind != StepKind::code;
}

}  // namespace

void start_accents(ConverterState& s) { s.check.accents = {}; }

void accents_section_start(ConverterState& s) {
  AccentState& a = accents_of(s);
  a.utf8_left = 0;
  a.elision_before = false;
  a.keraia_before = false;
  if (a.waiting && a.follow == Follow::paused) decide_waiting(s, Follow::paused);
}

void check_accents(ConverterState& s, const SectionSteps& steps, int c) {
  CheckState& k = s.check;
  AccentState& a = k.accents;
  if (!take_utf8(a, c)) return;
  char32_t cp = a.code_point;
  bool mark_key = c < 128 && is_mark_key(steps, c);
  bool letter = is_letter(c);
  Word& w = a.words[a.current];
  // Mark keys are the next letter's; a bracket, as in l/og[o]s, leaves the word open.
  if (mark_key || (a.reading && c < 128 && is_bracket(steps, c))) return;
  // ... and so does a sign that may be Beta Code's mark, as in a)/ndra.
  if (a.reading && is_beta_sign_after(c, k.previous)) return;
  if (letter && a.reading && !w.kai && !(s.marks != 0 && k.carried)) {
    if (s.marks != 0 && !carries(steps, c, s.marks)) w.unchecked = true;
    add_word_letter(s.check, c, s.marks, mark_here(s).offset);
    return;
  }
  end_word(s);
  if (letter || c == '&') {
    Mark at = mark_here(s);
    start_word(s, s.marks != 0 && !k.carried ? k.mark_at : at);
    Word& n = a.words[a.current];
    if (c == '&') {
      n.kai = n.marked = true;
      n.accents = 1;
      n.letters[0] = {'k', 0, at.offset, {}, false};
      n.letters[1] = {'a', 0, at.offset, {}, false};
      n.letters[2] = {'i', GRAVE, at.offset, {}, false};
      n.count = 3;
    } else {
      if (s.marks != 0 && !carries(steps, c, s.marks)) n.unchecked = true;
      add_word_letter(s.check, c, s.marks, at.offset);
    }
    a.elision_before = a.keraia_before = false;
    a.line_start = false;
    return;
  }
  bool elision = c == '\'' || is_elision_mark(cp);
  bool keraia = c == '#' || is_keraia(cp);
  if (c == '-' && k.previous == '-') {
    follow_with(s, typed_dash, false);
  } else if (c != '-') {
    follow_with(s, cp, false);
  }
  a.elision_before = elision;
  a.keraia_before = keraia;
  if (!is_space(c)) a.line_start = false;
}

void accents_take_space(ConverterState& s) {
  AccentState& a = accents_of(s);
  end_word(s);
  follow_with(s, ' ', false);
  a.elision_before = a.keraia_before = false;
}

void accents_start_word(ConverterState& s, int c, MarkSet marks, Mark start, std::int64_t offset) {
  AccentState& a = accents_of(s);
  end_word(s);
  start_word(s, start);
  add_word_letter(s.check, c, marks, offset);
  a.elision_before = a.keraia_before = false;
  a.line_start = false;
}

void accents_section_end(ConverterState& s) {
  AccentState& a = accents_of(s);
  end_word(s);
  close_unmarked_run(s);
  a.utf8_left = 0;
}

void accents_plain_text(ConverterState& s, const unsigned char* bytes, std::size_t size) {
  AccentState& a = accents_of(s);
  for (std::size_t i = 0; i < size; ++i) {
    int b = bytes[i];
    if (!a.waiting) {
      if (b == '\n') a.line_start = true;
      if (a.line_start && !is_space(b)) a.line_start = false;
      continue;
    }
    if (!take_utf8(a, b)) continue;
    follow_with(s, a.code_point, true);
    if (a.code_point != '\n' && !is_space(b)) a.line_start = false;
  }
}

void end_accents(ConverterState& s) {
  end_word(s);
  close_unmarked_run(s);
  bool paused = accents_of(s).follow == Follow::paused;
  decide_waiting(s, paused ? Follow::paused : Follow::line_end);
}

void bound_accents(ConverterState& s, Place& open) {
  const AccentState& a = s.check.accents;
  hold_back(s, open, a.reading, a.words[a.current].start);
  hold_back(s, open, a.waiting, a.words[a.waiting_slot].start);
  hold_back(s, open, a.pending, a.words[a.pending_slot].start);
  hold_back(s, open, a.unmarked > 0, a.unmarked_at);
}

void explain_accents(ConverterState& s) {
  AccentState& a = accents_of(s);
  if (a.reading) a.words[a.current].unchecked = true;
}

void defer_no_breathing(ConverterState& s, Mark at) {
  AccentState& a = accents_of(s);
  auto holds = [&](Word& w) {
    bool after_start = w.start.offset <= at.offset;
    if (!after_start || w.no_breathing) return false;
    w.no_breathing = true;
    w.no_breathing_at = at;
    return true;
  };
  if (a.reading && holds(a.words[a.current])) return;
  if (a.waiting && holds(waiting_word(a))) return;
  warn(s, NoteKind::no_breathing, place_of(s, at));
}

}  // namespace polytag
