// The check's reading of Greek words: accents and breathings by the rules
// of the language, which need no dictionary, and a run of words with no
// mark at all, where a '$' is likely missing. A word is decided once what
// follows it is known: the next word, a pause, a line end or anything else.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/converter_state.h"

namespace polytag {

struct SectionSteps;

void start_accents(ConverterState& s);  // a document begins
void accents_section_start(ConverterState& s);
// `c` has been read in a section, after the other watchers saw it.
void check_accents(ConverterState& s, const SectionSteps& steps, int c);
void accents_section_end(ConverterState& s);
// Bytes of the text around the sections: an elision mark or a pause right
// after a section's closing '$' is its last word's.
void accents_plain_text(ConverterState& s, const unsigned char* bytes, std::size_t size);
void end_accents(ConverterState& s);  // the document ends: what waits is decided
// Moves `open` back to the earliest place at which a warning may still come.
void bound_accents(ConverterState& s, Place& open);

// How many more letters the word being read takes as they come: none
// when no word is being read or it is '&'.
inline int word_room(const CheckState& k) {
  const AccentState& a = k.accents;
  const Word& w = a.words[a.current];
  return a.reading && !w.kai ? Word::size - w.count : 0;
}
// A letter of the word being read, with the marks pending for it, at
// input `offset`: what check_accents does with a letter that it takes as it
// comes, also for check_word_run.
inline void add_word_letter(CheckState& k, int c, MarkSet marks, std::int64_t offset) {
  AccentState& a = k.accents;
  Word& w = a.words[a.current];
  if (w.text_size < static_cast<int>(sizeof w.text)) w.text[w.text_size++] = static_cast<char>(c);
  if (w.count == Word::size) {
    w.too_long = true;
    return;
  }
  WordLetter& l = w.letters[w.count++];
  l.c = static_cast<char>(c);
  l.marks = marks;
  l.offset = offset;
  if (marks & (ACUTE | GRAVE | CIRCUMFLEX)) ++w.accents;
  l.keys = {};
  l.whole = false;
  if (marks != 0) {
    w.marked = true;
    l.keys = k.typed;
    // Keys not carried stand right before their letter on its line, or apart.
    l.whole =
        !k.carried && k.mark_keys == k.typed.count && k.mark_at.offset + k.mark_keys == offset;
  }
}

// ... for `count` unmarked letters in a row, the first at `offset`, which
// the word has room for.
inline void add_unmarked_letters(CheckState& k, const unsigned char* letters, int count,
                                 std::int64_t offset) {
  Word& w = k.accents.words[k.accents.current];
  int text = std::min(count, static_cast<int>(sizeof w.text) - w.text_size);
  for (int i = 0; i < text; ++i)
    w.text[w.text_size + i] = static_cast<char>(letters[i]);
  w.text_size += text;
  WordLetter* l = w.letters + w.count;
  for (int i = 0; i < count; ++i) {
    l[i].c = static_cast<char>(letters[i]);
    l[i].marks = 0;
    l[i].offset = offset + i;
    l[i].keys = {};
    l[i].whole = false;
  }
  w.count += count;
}

// What check_accents does with a space after the word being read: the
// word ends, and the words that wait are told what follows them.
void accents_take_space(ConverterState& s);
// ... and with the letter that starts the next word, the marks pending for
// it typed right before it, from `start`; the letter is at input `offset`.
void accents_start_word(ConverterState& s, int c, MarkSet marks, Mark start, std::int64_t offset);

// A Beta Code report covers the word being read: no accent or breathing
// warning comes for it, nor for a word that starts while the report holds.
void explain_accents(ConverterState& s);

// A word's first vowel at `at` has no breathing: the word's end decides
// whether that is a slip (a numeral, a run of unmarked words is none).
void defer_no_breathing(ConverterState& s, Mark at);

}  // namespace polytag
