/*
 * Builds the check's notes and adds them to the converter's list. Both warning functions make a
 * note with the document's path and hand it to one shared function, which tests the silenced kinds
 * and adds what follows. The order is the note itself, then its hint, then the section's opening.
 */
#include "engine/check_notes.h"

#include <iterator>
#include <type_traits>

#include "engine/section_steps.h"

namespace polytag {

// The table of marked letters indexes the standard marks; the rules, all of them.
static_assert(std::extent_v<decltype(SectionSteps::combination), 1> == standard_mark_sets);
static_assert(std::extent_v<decltype(SectionSteps::rule)> == mark_sets);
bool carries(const SectionSteps& steps, int letter, MarkSet marks) {
  // Both indexes are tested before any table is read: `letter` may be end_of_input, when marks
  // open a section.
  bool indexed = is_letter(letter) && marks > 0 && marks < static_cast<int>(std::size(steps.rule));
  if (!indexed || steps.rule[marks] != ReportKind::none) return false;
  if (marks < standard_mark_sets && steps.combination[letter][marks] != 0) return true;
  // No bit may fall outside the letter's set: marks 5 pass with allowed 7, but with allowed 4 bit
  // 1 is left over.
  return steps.extended && (marks & ~steps.allowed[letter]) == 0;
}

static Note note_at(ConverterState& s, NoteKind kind, Place at, std::string value) {
  Note note{kind, {}, {}};
  note.report.path = s.position.path;
  note.report.line = at.line;
  note.report.column = at.column;
  note.report.value = std::move(value);
  return note;
}

// The note of a fix, which says what to type where.
static Note fix_note(ConverterState& s, const Fix& fix, std::string_view old) {
  std::string text = "replace '" + std::string(old) + "' with '" + fix.text + "'";
  Note note = note_at(s, NoteKind::fix, fix.at, std::move(text));
  note.fix = fix;
  return note;
}

void add_in_section(ConverterState& s, Note note, Note* hint) {
  if (s.options.silenced & warning_bit(note.kind)) return;
  // Taken before the move below empties the note.
  Place at = place_of(note);
  add_note(s.notes, std::move(note));
  if (hint) add_follower(s.notes, std::move(*hint));
  const CheckState& k = s.check;
  if (!k.in_section || at.line <= k.section.line) return;
  add_follower(s.notes, note_at(s, NoteKind::section_opened, k.section, {}));
}

void warn(ConverterState& s, NoteKind kind, Place at, std::string value) {
  add_in_section(s, note_at(s, kind, at, std::move(value)));
}

void warn_with_fix(ConverterState& s, NoteKind kind, Place at, std::string value, Place fix_at,
                   std::string_view old, std::string text) {
  Note note = note_at(s, kind, at, std::move(value));
  // The end column is exclusive: one byte replaced at column 5 gives 5 and 6.
  note.fix = {fix_at, fix_at.column + static_cast<std::int64_t>(old.size()), std::move(text)};
  Note hint = fix_note(s, note.fix, old);
  add_in_section(s, std::move(note), &hint);
}

}  // namespace polytag
