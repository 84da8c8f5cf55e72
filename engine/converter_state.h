// The record of one run: the byte stream, the state of the notation
// between bytes, and what a check remembers. One per Converter; the engine
// has no state beside it.
#pragma once

#include <memory>

#include "engine/byte_stream.h"
#include "engine/note_order.h"

namespace polytag {

struct SectionSteps;
struct ReverseState;

// What a check remembers of a section and a document, for its warnings.
struct CheckState {
  std::int64_t section_line = 0, section_column = 0;  // the opening escape character
  bool section_start = false;                         // nothing of it read yet
  int previous = end_of_input;                        // the character read before
  int mark_keys = 0;                                  // mark keys typed since marks were empty
  int before_marks = end_of_input;                    // the character before the first of them
  bool carried = false;  // something that is neither letter nor mark key came after them
  std::int64_t mark_line = 0, mark_column = 0;
  std::int64_t quotes = 0, quote_line = 0, quote_column = 0;
  int tag = 0, entity = 0;  // where the tag and reference shapes stand
  std::int64_t tag_line = 0, tag_column = 0, entity_line = 0, entity_column = 0;
  char tag_name[16] = {};
  int tag_name_size = 0, tag_quote = 0;
};

struct ConverterState : ByteStream {
  Options options;

  // Sequence actions: what the next double quote writes, 0 opening, 1 closing.
  int quote_parity = 0;

  // Section translator: the marks typed since the last marked letter, and
  // the steps of the output form.
  MarkSet marks = 0;
  const SectionSteps* steps = nullptr;

  // A check: errors and warnings go to `notes`, in the order of their
  // places, and the conversion goes on after an error.
  bool checking = false;
  NoteOrder notes;
  CheckState check;

  // The way back, made when first asked for.
  std::unique_ptr<ReverseState> reverse;

  ConverterState();
  ~ConverterState();
};

}  // namespace polytag
