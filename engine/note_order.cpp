#include "engine/note_order.h"

#include <utility>

namespace polytag {

namespace {

bool before(const Report& a, std::int64_t line, std::int64_t column) {
  return a.line != line ? a.line < line : a.column < column;
}

void write_first(NoteOrder& o) {
  if (!o.failed && !o.sink.note(o.sink.context, o.held[0])) o.failed = true;
  for (std::size_t i = 1; i < o.count; ++i)
    o.held[i - 1] = std::move(o.held[i]);
  --o.count;
}

}  // namespace

void start_notes(NoteOrder& o, const NoteSink& sink) {
  o.sink = sink;
  o.count = 0;
  o.failed = false;
}

void add_note(NoteOrder& o, Note note) {
  if (o.count == NoteOrder::capacity) write_first(o);
  // After the held notes it does not stand before: equal places keep the
  // order in which they were found.
  std::size_t at = o.count;
  while (at > 0 && before(note.report, o.held[at - 1].report.line, o.held[at - 1].report.column))
    --at;
  for (std::size_t i = o.count; i > at; --i)
    o.held[i] = std::move(o.held[i - 1]);
  o.held[at] = std::move(note);
  ++o.count;
}

void release_notes_before(NoteOrder& o, std::int64_t line, std::int64_t column) {
  while (o.count > 0 && before(o.held[0].report, line, column))
    write_first(o);
}

void release_notes(NoteOrder& o) {
  while (o.count > 0)
    write_first(o);
}

}  // namespace polytag
