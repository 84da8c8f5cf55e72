// The record of one run: the byte stream, the state of the notation
// between bytes, and what a check remembers. One per Converter; the engine
// has no state beside it.
#pragma once

#include <memory>

#include "engine/byte_stream.h"
#include "engine/check_state.h"
#include "engine/note_order.h"
#include "engine/page_text.h"
#include "engine/tables/section_tables.h"
#include "engine/vector_step.h"

namespace polytag {

struct SectionSteps;
struct ReverseState;

struct ConverterState : ByteStream {
  Options options;
  // The character that opens and closes Greek sections.
  int escape_char = default_escape_char;
  // Every byte of a section through the one-byte path, which the fast loop
  // must match: a test hook (engine/test_hooks.h).
  bool one_byte_path = false;

  // Sequence actions: what the next double quote writes, 0 opening, 1 closing.
  int quote_parity = 0;

  // Section translator: the marks typed since the last marked letter, and
  // the steps of the output form.
  MarkSet marks = 0;
  const SectionSteps* steps = nullptr;
  std::unique_ptr<SectionSteps> own_steps;  // for an elision mark of the run's own
  // The path a test forces (engine/test_hooks.h), and the fast loop's
  // vector step.
  SectionPath section_path = SectionPath::fastest;
  VectorStep vector;

  // A check: errors and warnings go to `notes`, in the order of their
  // places, and the conversion goes on after an error.
  bool checking = false;
  NoteOrder notes;
  CheckState check;

  // With --mark-lang, where the page's text stands.
  PageText page;

  // The way back, made when first asked for.
  std::unique_ptr<ReverseState> reverse;

  ConverterState();
  ~ConverterState();
};

}  // namespace polytag
