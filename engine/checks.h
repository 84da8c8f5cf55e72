// A check of a document: the document pass and the section loop call these
// when the conversion checks (ConverterState::checking). They find the
// typing slips that convert without a report, and let an error be noted
// without ending the check.
#pragma once

#include <cstddef>
#include <string>

#include "engine/converter_state.h"
#include "engine/section_steps.h"

namespace polytag {

struct SectionSteps;

void start_check(ConverterState& s);  // a document begins
void end_check(ConverterState& s);    // ... and has ended

// Bytes of the text around the sections, as they are copied.
void check_plain_text(ConverterState& s, const unsigned char* bytes, std::size_t size);

void check_section_start(ConverterState& s);
// `c` has been read in a section and is about to take its step.
void check_character(ConverterState& s, const SectionSteps& steps, int c);
// ... and has taken it; most steps leave no note waiting.
void release_checked_notes(ConverterState& s);
inline void check_after_step(ConverterState& s) {
  if (s.marks == 0) s.check.mark_keys = 0;
  if (s.notes.count != 0) release_checked_notes(s);
}
// Most bytes of a word are letters and mark keys that every watcher only
// takes. When `c` is one, in such a state, this takes it and the bytes of
// its kind right after it, doing what check_character, the step and
// check_after_step would do for each, and is true; else it does nothing and
// is false. A check writes no conversion, so their texts are not written.
// The one-byte path (a test hook) takes every byte through the watchers.
bool take_word_run(ConverterState& s, const SectionSteps& steps, int c);
// A word's first letter, and a byte that is no letter or mark key, are for
// the watchers: most bytes of a text go no further.
inline bool check_word_run(ConverterState& s, const SectionSteps& steps, int c) {
  bool mark = steps.step[c].kind == StepKind::add_mark;
  return (mark || (s.check.word.open && is_letter(c))) && take_word_run(s, steps, c);
}
// The section ends at `c`: its closing escape character or the end of input.
void check_section_end(ConverterState& s, const SectionSteps& steps, int c);

// An error of the marks pending at the character just read: a note, with
// the notes that say more about it, and the check goes on.
void check_error(ConverterState& s, const SectionSteps& steps, Report report);

}  // namespace polytag
