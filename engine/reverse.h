// The way back: a page whose Greek is UTF-8 or character references,
// written again with each run of Greek in the notation between '$' signs.
#pragma once

#include <string>
#include <vector>

#include "engine/polytag.h"

namespace polytag {

// One item of a run of Greek: a text of the notation, or what has no
// notation and is written as it was, outside the sections.
struct RunItem {
  enum Kind { letter, sign, space, quote, hole } kind;
  std::string text;  // the keys
  std::string raw;   // the bytes as written: what a hole writes
  int key = 0;       // a letter's key
  int marks = 0;
  bool closing = false;  // a quotation mark's side
  char32_t code_point = 0;
  std::int64_t line = 0, column = 0;
};

struct ReverseState {
  Source source{};
  Sink sink{};
  const NoteSink* notes = nullptr;  // the warnings, [no-notation]
  bool notes_failed = false;
  Report report;  // why the conversion stopped, if it did

  // The input: a window of unread bytes, refilled a block at a time.
  std::string window;
  std::size_t at = 0;
  bool input_ended = false;
  std::int64_t line = 1, column = 1;

  // Where in the page: text, or where a browser decodes no references.
  enum Context { text, comment, script, style } context = text;

  // The run of Greek being read, the spaces and signs after its last Greek
  // character (which belong to it only if more Greek follows), and the
  // combining marks after its last letter.
  std::vector<RunItem> run, after;
  std::vector<RunItem> marks;

  std::string out;
  bool output_failed = false;
  int quote_parity = 0;  // as polytag will count the quotation keys written
};

// Converts one document back; true when it ran to its end, false after a
// read or write failure (in s.report). The quotation mark parity carries
// from one document of the run to the next.
bool reverse_document(ReverseState& s, const Source& source, const Sink& sink,
                      const NoteSink* notes);

}  // namespace polytag
