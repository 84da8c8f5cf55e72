/*
 * Keeps a short sorted list of notes and passes them to a sink from the front. Notes enter by
 * insertion, at their own place or at that of the note added last, and leave when the caller
 * releases them or the list is full. start_notes comes first, as it sets the sink, and a follower
 * needs a note added before it.
 */
#include "engine/note_order.h"

#include <utility>

namespace polytag {

namespace {

bool before(Place a, Place b) { return a.line != b.line ? a.line < b.line : a.column < b.column; }

// Once the sink has refused a note, the rest are still taken off the list but not sent, so the
// loops that release notes end. The list must not be empty.
void write_first(NoteOrder& o) {
  if (!o.failed && !o.sink.note(o.sink.context, o.held[0].note)) o.failed = true;
  for (std::size_t i = 1; i < o.count; ++i)
    o.held[i - 1] = std::move(o.held[i]);
  --o.count;
}

// After the held notes it does not go out before: equal places keep the
// order in which they were found.
void hold(NoteOrder& o, Note note, Place order) {
  if (o.count == NoteOrder::capacity) write_first(o);
  std::size_t at = o.count;
  while (at > 0 && before(order, o.held[at - 1].order))
    --at;
  for (std::size_t i = o.count; i > at; --i)
    o.held[i] = std::move(o.held[i - 1]);
  o.held[at] = {std::move(note), order};
  ++o.count;
  // Kept apart from the list, so a follower finds its place even when its note has gone out.
  o.last_order = order;
}

}  // namespace

void start_notes(NoteOrder& o, const NoteSink& sink) {
  o.sink = sink;
  o.count = 0;
  o.failed = false;
}

void add_note(NoteOrder& o, Note note) {
  Place order = place_of(note);
  hold(o, std::move(note), order);
}

void add_follower(NoteOrder& o, Note note) { hold(o, std::move(note), o.last_order); }

void release_notes_before(NoteOrder& o, Place place) {
  while (o.count > 0 && before(o.held[0].order, place))
    write_first(o);
}

void drop_notes(NoteOrder& o, Place from, WarningSet kinds) {
  std::size_t kept = 0;
  bool dropping = false;
  for (std::size_t i = 0; i < o.count; ++i) {
    NoteOrder::Held& h = o.held[i];
    // A follower shares the fate of the warning before it, so `dropping` changes only at a note of
    // another severity.
    if (severity_of(h.note.kind) != Severity::note) {
      dropping = (kinds & warning_bit(h.note.kind)) && !before(h.order, from);
    }
    if (!dropping) o.held[kept++] = std::move(h);
  }
  o.count = kept;
}

void release_notes(NoteOrder& o) {
  while (o.count > 0)
    write_first(o);
}

}  // namespace polytag
