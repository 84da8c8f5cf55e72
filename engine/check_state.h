// What a check remembers of a document, a section and the characters just
// read, for its warnings: each watcher keeps a few values, never a text.
#pragma once

#include <cstdint>

#include "engine/byte_stream.h"

namespace polytag {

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
  Place at;             // the letter itself
  TypedKeys keys;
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
  bool rho = false;                // smooth rho inside a word: well placed before a rough one
  bool second_breathing = false;   // the word's second: a slip unless the word ends here
};

// Beta Code and sigma, character by character.
struct SignState {
  int beta_sign = 0;  // '(', ')' or '*' read last, where the next character decides
  Place beta_at;
  int sigma = 0;  // 1 after s, 2 after s and brackets
  Place sigma_at;
};

// <script> and <style> start and end tags in the text around the sections.
struct ScriptState {
  bool inside = false;  // between a start tag and its end tag
  int matched = -1;     // characters of a tag name matched after '<'; -1 for none
  char name[8] = {};
};

struct CheckState {
  Place section;  // the opening escape character
  bool in_section = false;
  bool section_start = false;       // nothing of it read yet
  int previous = end_of_input;      // the character read before
  int mark_keys = 0;                // mark keys typed since marks were empty
  int before_marks = end_of_input;  // the character before the first of them
  bool carried = false;             // something that is neither letter nor mark key came after them
  Place mark_at;
  TypedKeys typed;  // the mark keys pending
  std::int64_t quotes = 0;
  Place quote_at;
  int tag = 0, entity = 0;  // where the tag and reference shapes stand
  Place tag_at, entity_at;
  Place dot_at;  // the last dot-below key of the extended notation
  char tag_name[16] = {};
  int tag_name_size = 0, tag_quote = 0;
  // Sections that cross a line end: only the document's first can be a slip.
  std::int64_t sections = 0;  // sections of the document opened before this one
  bool crossed = false;       // one of them, or this one, crossed a line end
  bool tag_before_line_end = false;
  WordState word;
  SignState signs;
  ScriptState script;
};

}  // namespace polytag
