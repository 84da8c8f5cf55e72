// How the check's watchers give their notes: a warning at a place, with the
// fix that mends it where one is certain, and the note that says where its
// section opened. The watchers (checks, word_checks, accent_checks) all
// stand on this; none of them includes another's header.
#pragma once

#include <string>

#include "engine/char_classes.h"
#include "engine/converter_state.h"

namespace polytag {

struct SectionSteps;

// A warning of `kind` at `at`, with `value` for its "%s"; inside a section
// that opened on an earlier line, it is followed by the note that says
// where. A silenced warning is left out, with its notes.
void warn(ConverterState& s, NoteKind kind, Place at, std::string value = {});
// ... with its certain fix, which a note of kind `fix` follows it with:
// the bytes `old` at `at` are to be replaced by `text`.
void warn_with_fix(ConverterState& s, NoteKind kind, Place at, std::string value, Place fix_at,
                   std::string_view old, std::string text);
// A note and the hint that follows it (either may carry a fix).
void add_in_section(ConverterState& s, Note note, Note* hint = nullptr);
// The place of the character just read. The check asks for it at most
// letters, so it takes the stream's count of lines on over the few bytes
// since it was last asked, when no line ends among them; else, when the
// count lags further, and for a line end (which stands on its own line),
// the stream reckons it.
inline Place here(ConverterState& s) {
  constexpr std::ptrdiff_t few = 16;
  const unsigned char* from = s.counted_to;
  if (from <= s.in_next && s.in_next - from <= few && s.in_next[-1] != '\n') {
    while (from < s.in_next && *from != '\n')
      ++from;
    if (from == s.in_next) {
      s.counted_to = from;
      std::int64_t offset = s.block_offset + (s.in_next - 1 - s.in_block);
      return {s.position.line, offset - s.position.line_start + 1};
    }
  }
  return last_byte_place(s);
}

// Whether `letter` takes `marks` together: they break no rule and it has a
// row for them, or in the extended notation takes each of them.
bool carries(const SectionSteps& steps, int letter, MarkSet marks);

// Moves `open` back to `at` when a shape that began there is still open.
inline void hold_back(Place& open, bool is_open, Place at) {
  if (is_open && (at.line < open.line || (at.line == open.line && at.column < open.column))) {
    open = at;
  }
}

}  // namespace polytag
