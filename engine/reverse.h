// The way back: a page whose Greek is UTF-8 or character references,
// written again with each run of Greek in the notation between '$' signs.
// It reads and writes through the converter's byte stream and writes each
// run as it goes: nothing is kept but what the next decision needs (the
// last letter, the marks after it, and the spaces and signs after the last
// Greek character), each in a buffer of fixed size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/converter_state.h"

namespace polytag {

// A combining mark after a letter, waiting for the letter's marks to be settled.
struct WaitingMark {
  MarkSet marks = 0;
  char32_t code_point = 0;
  std::int64_t line = 0, column = 0;
  char raw[16] = {};  // as written: a UTF-8 character or a character reference
  std::size_t size = 0;
};

struct ReverseRun {
  bool active = false;  // Greek read since the run began
  bool open = false;    // a '$' written whose section is not closed
  // The last letter, written once its marks are settled and the key after it known.
  bool letter = false;
  char key = 0;
  MarkSet marks = 0;
  // The combining marks after it: the letter takes them all at once where
  // it has a row for them all; once a mark comes twice it takes them one by
  // one, in the order they came. No letter has more than seven marks, so
  // an eighth mark is always one that came twice.
  static constexpr std::size_t most_marks = 7;
  WaitingMark waiting[most_marks];
  std::size_t waiting_count = 0;
  MarkSet waiting_marks = 0;
  bool one_by_one = false;
  // The marks it did not take, as written: they follow it outside the section.
  static constexpr std::size_t capacity = 256;
  char left[capacity] = {};
  std::size_t left_size = 0;
  // The spaces and signs after the last Greek character, as written and as
  // keys: the run's own only if more Greek follows. Should more come than
  // fit, the run ends before them.
  char after_raw[capacity] = {}, after_keys[capacity] = {};
  std::size_t after_raw_size = 0, after_keys_size = 0;
};

struct ReverseState {
  const NoteSink* notes = nullptr;  // the warnings, [no-notation]
  bool notes_failed = false;
  // Where in the page: text, or where a browser decodes no references.
  enum Context { text, comment, script, style } context = text;
  int quote_parity = 0;  // as polytag will count the quotation keys written
  // Whether the input before the block ends like the start of a character
  // reference, so that a ';' after it could end one.
  bool reference_tail = false;
  ReverseRun run;
};

// Converts the document on the stream back; the report says why it stopped,
// if it did. The quotation mark parity carries from one document of the run
// to the next.
void reverse_document(ConverterState& s, ReverseState& r, const NoteSink* notes);

}  // namespace polytag
