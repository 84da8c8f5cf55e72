// What a check remembers of a document, a section and the characters just
// read, for its warnings: each watcher keeps a few values, never a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/byte_stream.h"

namespace polytag {

// Where a byte that a watcher keeps stands: its input offset, which costs
// nothing to take, and its line and column, which are reckoned only when a
// note is made (place_of) or when its block is done with (the stream's
// block_done), while the block's bytes are there to count its line ends.
// Offsets are in the order of places, so that the watchers compare them.
struct Mark {
  std::int64_t offset = 0;
  std::int64_t line = 0, column = 0;  // 0 until reckoned
};

// Mark keys as typed before a letter, each once, in the order typed: the
// spelling a note gives back. Ten keys are all there are, in the extended
// notation.
struct TypedKeys {
  char keys[12] = {};
  int count = 0;
};

// A letter of a section as the word checks see it.
struct SeenLetter {
  int c = end_of_input;
  MarkSet marks = 0;
  bool broken = false;  // its marks are an error: it was not written
  Mark at;              // the letter itself
  TypedKeys keys;
  bool whole = false;  // `keys` are every key typed for it, each once, right before it
};

// The words of a section: the letter read last, and what it still waits for.
struct WordState {
  SeenLetter last;
  bool open = false;       // only mark keys and brackets have come since `last`
  bool breathing = false;  // a letter of the word so far has a breathing
  bool explained = false;  // Beta Code or a tag was reported since the last space or sign
  // Warnings about `last` that the next character decides.
  bool no_breathing = false;       // it starts a word, and has no breathing
  bool after_parenthesis = false;  // ... and a parenthesis follows it
  bool diphthong = false;          // a, e or o with a breathing or accent
  bool pair_waits = false;         // ... and then i or u: whether the word ends there decides
  SeenLetter pair_first;
  bool rho = false;               // smooth rho inside a word: well placed before a rough one
  bool second_breathing = false;  // the word's second: a slip unless the word ends here
};

// Beta Code and sigma, character by character.
struct SignState {
  int beta_sign = 0;  // '(', ')', '+' or '*' read last, where the next character decides
  Mark beta_at;
  // The marks typed after it: after '*' the notation's keys and breathings,
  // which the letter after them decides; after a letter's '(', ')' or '+'
  // the rest of its Beta Code marks.
  char run[12] = {};
  int run_size = 0;
  int sigma = 0;  // 1 after s, 2 after s and brackets
  Mark sigma_at;
};

// <script> and <style> start and end tags in the text around the sections.
struct ScriptState {
  bool inside = false;  // between a start tag and its end tag
  int matched = -1;     // characters of a tag name matched after '<'; -1 for none
  char name[8] = {};
};

// A letter of a word as the accent checks keep it.
struct WordLetter {
  char c = 0;  // its key
  MarkSet marks = 0;
  std::int64_t offset = 0;  // in the input, on the word's line
  TypedKeys keys;           // the mark keys typed just before it, when they stand there alone
  bool whole = false;       // `keys` are every key typed for it, right before it on its line
};

// A word of a section, and what its checks need to know of what stands
// around it. Longer words than `letters` holds are words of no language
// the rules know: they are not checked.
struct Word {
  static constexpr int size = 32;
  WordLetter letters[size];
  int count = 0;
  bool too_long = false;
  Mark start;                    // its first mark key or letter, on the line of its letters
  bool marked = false;           // some letter has a mark
  bool unchecked = false;        // Beta Code, a tag, or marks a letter cannot take explain it
  bool elided = false;           // it ends in an elision mark
  bool after_elision = false;    // an elision mark stands right before it
  bool numeral = false;          // a keraia stands beside it
  bool first_on_line = false;    // only spaces and section signs before it on its line
  bool kai = false;              // the key '&', καὶ
  bool in_unmarked_run = false;  // one of three or more unmarked words in a row
  bool no_breathing = false;     // its first vowel has no breathing: the end of it decides
  Mark no_breathing_at;
  char text[24] = {};  // as typed, for the warning of unmarked words
  int text_size = 0;
  int accents = 0;  // letters with an accent

  // Empty again, without clearing the letters that `count` leaves out.
  void reset() {
    count = text_size = accents = 0;
    too_long = marked = unchecked = elided = after_elision = numeral = false;
    first_on_line = kai = in_unmarked_run = no_breathing = false;
  }
};

struct Accent {
  int letter = -1;  // its letter, or -1
  MarkSet mark = 0;
  int position = 0;  // the syllable, counted from the last, which is 0
};

// A word as the lists spell it, in place.
struct Spelling {
  char text[Word::size * 5];  // only the first `size` are written
  std::size_t size = 0;
  void add(char c) {
    if (size < sizeof text) text[size++] = c;
  }
  std::string_view view() const { return {text, size}; }
};

// A word's syllables and accents, read once it has ended (accent_checks).
struct Reading {
  int syllables = 0;
  int syllable_of[Word::size];  // by letter: counted from the word's end; -1 for no vowel
  bool long_last = false;
  int count = 0;  // accents
  Accent first, second;
  const Word* word = nullptr;
  MarkSet marks[Word::size];  // by letter, as read: a stray breathing left out
  // As the lists spell it, each spelled when first asked for.
  std::string_view plain() const;
  std::string_view accented() const;
  mutable bool plain_spelled = false, accented_spelled = false;
  mutable Spelling plain_spelling, accented_spelling;
};

// What came after the word that waits for it.
enum class Follow : std::uint8_t {
  nothing,    // nothing yet: the word has just ended
  spaces,     // only spaces
  paused,     // a pause, then only spaces
  next_word,  // a word after spaces, being read
  line_end,   // a line end: only a second accent still waits for the next line's first word
};

// Three words at most are open: the one being read, the one before it,
// which waits for what follows it, and the one before that, whose next word
// that is, and which waits until that word's end is known.
struct AccentState {
  Word words[3];
  // A word is decided, and read again as the word after the one before it:
  // each is read once, when first asked for.
  Reading readings[3];
  bool read[3] = {};
  int current = 0;  // words[current] is being read
  int waiting_slot = 1, pending_slot = 2;
  bool reading = false;
  bool waiting = false;
  bool pending = false;
  Follow follow = Follow::nothing;  // what came after the waiting word
  Follow pending_follow = Follow::nothing;
  int pause = 0;                // the pause read after the waiting word
  bool elision_before = false;  // the character read last was an elision mark
  bool keraia_before = false;   // ... a keraia
  bool line_start = true;       // only spaces since the line began
  // A UTF-8 character being read, in a section or around it.
  char32_t code_point = 0;
  int utf8_left = 0;
  // Words in a row of one section with no mark at all.
  int unmarked = 0;
  Mark unmarked_at;
  char unmarked_text[24] = {};
  int unmarked_size = 0;
};

// What a byte can be in a run of a word's bytes (checks.cpp), by byte.
enum RunClass : std::uint8_t {
  run_none = 0,
  run_mark_key = 1,  // a mark key that only check_marks and a tag's shape look at
  run_letter = 2,    // a letter with a text of its own
  run_sigma = 4,     // the letter whose form the byte after it chooses
  run_dot_key = 8,   // not in a run: the extended notation's dot below, which a space decides
};

struct CheckState {
  std::uint8_t run_class[256] = {};  // by byte, from the steps and the escape character
  Place section;                     // the opening escape character
  bool in_section = false;
  bool section_start = false;       // nothing of it read yet
  int previous = end_of_input;      // the character read before
  int mark_keys = 0;                // mark keys typed since marks were empty
  int before_marks = end_of_input;  // the character before the first of them
  bool carried = false;             // something that is neither letter nor mark key came after them
  Mark mark_at;
  TypedKeys typed;  // the mark keys pending
  std::int64_t quotes = 0;
  Mark quote_at;
  int tag = 0, entity = 0;  // where the tag and reference shapes stand
  Mark tag_at, entity_at;
  Mark dot_at;  // the last dot-below key of the extended notation
  char tag_name[16] = {};
  int tag_name_size = 0, tag_quote = 0;
  // Sections that cross a line end: only the document's first can be a slip.
  std::int64_t sections = 0;  // sections of the document opened before this one
  bool crossed = false;       // one of them, or this one, crossed a line end
  bool tag_before_line_end = false;
  WordState word;
  SignState signs;
  ScriptState script;
  AccentState accents;
};

}  // namespace polytag
