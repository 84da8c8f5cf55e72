// A check's notes in the order of the places they name, in bounded memory.
// Most notes are found where they stand; a few shapes (a tag, a reference,
// mark keys carried over, a word whose next letter decides) are noted at
// their beginning once they end. A note waits only while such a shape that
// began before it is still open, so a document with a million slips
// streams its notes. A note of Severity::note follows the one it is about.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/polytag.h"

namespace polytag {

struct NoteOrder {
  NoteSink sink{};
  // Held notes, in the order of the places they go out by: their own, or
  // for a follower that of the note it follows. Only a handful can wait at
  // once; should more ever come, the first goes out early rather than
  // memory growing.
  static constexpr std::size_t capacity = 64;
  struct Held {
    Note note;
    Place order;
  };
  Held held[capacity];
  std::size_t count = 0;
  Place last_order;     // that of the note added last, which a follower takes
  bool failed = false;  // the sink refused a note: the rest are dropped
};

void start_notes(NoteOrder& o, const NoteSink& sink);
// Holds `note` until no note before its place can still come.
void add_note(NoteOrder& o, Note note);
// Holds `note` to go out just after the note added last, and its followers.
void add_follower(NoteOrder& o, Note note);
// Writes the held notes that stand before `place`, or all of them.
void release_notes_before(NoteOrder& o, Place place);
void release_notes(NoteOrder& o);
// Drops the held warnings of `kinds` that stand at `from` or after it, with
// their followers: a later finding explains them.
void drop_notes(NoteOrder& o, Place from, WarningSet kinds);

}  // namespace polytag
