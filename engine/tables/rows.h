// The rows of the notation's constant tables, as the engine stores them.
// Programs that show the notation read copies of them, in rows of their
// own (engine/notation_views.h): these may change with the tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/notation_views.h"

namespace polytag {

// A marked letter: the key letter, the marks, and the character reference
// of the precomposed character that carries exactly those marks.
struct CombinationRow {
  std::int32_t letter;
  std::int32_t marks;
  std::string_view reference;
};

struct KeyBinding {
  std::int32_t key;
  KeyAction action;
  MarkSet mark;                  // the mark that add_mark adds
  std::string_view pair_output;  // what a pair key typed twice writes
};

// A letter's or sign's name, by its key.
struct LetterName {
  char key;  // the small letter's key; the capital's is its upper case
  std::string_view name;
};

// A Unicode character's name.
struct CharacterName {
  char32_t code_point;
  std::string_view name;
};

// The words for the marks, in the order in which reports name them.
struct MarkWord {
  MarkSet mark;
  std::string_view word;
};

struct CodeRow {
  std::string_view typed;  // after the code key; the empty row is the key alone
  std::string_view reference;
  CodeKind kind;
  std::string_view name;
};

// The combining mark that a mark is written as, and its place in the fixed
// order of the marks after their letter.
struct WrittenMark {
  MarkSet mark;
  char32_t code_point;
  std::uint8_t combining_class;  // Unicode's: 220 below, 230 above, 240 iota subscript
};

}  // namespace polytag
