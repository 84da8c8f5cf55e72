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
// A mark for the byte just read.
inline Mark mark_here(const ByteStream& s) {
  return {s.block_offset + (s.in_next - 1 - s.in_block)};
}
// Its place, reckoned now if its block has not gone.
inline Place place_of(ByteStream& s, const Mark& m) {
  return m.line != 0 ? Place{m.line, m.column} : place_of_offset(s, m.offset);
}
// Its place reckoned while its block is there; a mark of an earlier block
// has been, or was never made.
inline void settle(ByteStream& s, Mark& m) {
  if (m.line != 0 || m.offset < s.block_offset) return;
  Place at = place_of_offset(s, m.offset);
  m.line = at.line;
  m.column = at.column;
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
inline void hold_back(ByteStream& s, Place& open, bool is_open, const Mark& at) {
  if (is_open) hold_back(open, true, place_of(s, at));
}

}  // namespace polytag
