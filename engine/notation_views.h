// The notation as data, for the notation chart, the tests and programs
// that show the notation: copies of the converter's constant tables, in
// rows of their own, so that the tables may change how they are stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/polytag.h"

namespace polytag {

// A marked letter: the key letter, the marks, and the character reference
// of the precomposed character that carries exactly those marks.
struct CombinationEntry {
  std::int32_t letter;
  std::int32_t marks;
  std::string_view reference;
};

// What a key does in place of writing a text of its own.
// A code key starts a code: what follows it picks a row of `codes`.
enum class KeyAction : std::uint8_t { add_mark, quote, pair, sigma, code };

struct KeyEntry {
  std::int32_t key;
  KeyAction action;
  MarkSet mark;                  // the mark that add_mark adds
  std::string_view pair_output;  // what a pair key typed twice writes
};

// A letter's or sign's name, by its key.
struct LetterEntry {
  char key;  // the small letter's key; the capital's is its upper case
  std::string_view name;
};

// A Unicode character's name.
struct CharacterEntry {
  char32_t code_point;
  std::string_view name;
};

// The words for the marks, in the order in which reports name them.
struct MarkWordEntry {
  MarkSet mark;
  std::string_view word;
};

// What a code key and the keys after it write (the extended notation).
enum class CodeKind : std::uint8_t {
  letter,        // an archaic letter: it keeps s medial before it and takes a dot below
  numeral_sign,  // a keraia: it keeps s medial before it (200 is sigma with keraia)
  sign,          // a bracket or the koronis
};

struct CodeEntry {
  std::string_view typed;  // after the code key; the empty row is the key alone
  std::string_view reference;
  CodeKind kind;
  std::string_view name;
};

// The combining mark that a mark is written as, and its place in the fixed
// order of the marks after their letter (see Notation::written_order).
struct WrittenMarkEntry {
  MarkSet mark;
  char32_t code_point;
  std::uint8_t combining_class;  // Unicode's: 220 below, 230 above, 240 iota subscript
};

struct Notation {
  Rows<std::string_view> letter_table;  // what codes 32 to 127 write, by code minus 32
  Rows<KeyEntry> key_table;             // keys that act instead of writing a text
  Rows<CombinationEntry> combination_table;
  Rows<MarkWordEntry> mark_words;        // in the order reports name the marks
  Rows<LetterEntry> alphabet;            // the letters, in the Greek alphabet's order
  Rows<LetterEntry> sign_names;          // the signs of letter_table
  LetterEntry other_sigma;               // the key that is always final sigma
  Rows<CharacterEntry> character_names;  // the Greek characters the way back names
  std::string_view quote_marks[2], medial_sigma, final_sigma, sigma_followers;
  // The extended notation: its keys beyond key_table, the rows of its code
  // key, the precomposed letters with macron or breve, and every mark in the
  // order it is written after its letter.
  Rows<KeyEntry> extended_keys;
  Rows<CodeEntry> codes;
  Rows<CombinationEntry> length_rows;
  Rows<WrittenMarkEntry> written_order;
};

const Notation& notation();

// The mark that the key `c` adds in a section, or 0 when it is no mark key.
MarkSet mark_of_key(int c, NotationKind notation = NotationKind::standard);

// The marks that `letter` takes in the extended notation: each mark it
// carries in some precomposed character, macron and breve on the letters
// that have them, and the dot below on every letter.
MarkSet marks_allowed_on(int letter);

}  // namespace polytag
