// The check's watchers of letters and words: Beta Code typed out of habit,
// breathings and accents in the wrong place, and a sigma before a bracket.
// Each decides from the characters just read and the next one, so a
// warning waits one character at most.
#pragma once

#include "engine/converter_state.h"

namespace polytag {

struct SectionSteps;

void start_words(ConverterState& s);  // a section begins
// `c` has been read in a section; the marks pending for it are s.marks.
// check_signs looks at every character before the marks are followed,
// check_word after.
void check_signs(ConverterState& s, const SectionSteps& steps, int c);
void check_word(ConverterState& s, const SectionSteps& steps, int c);
void end_words(ConverterState& s,
               const SectionSteps& steps);  // the section ends: what waited is decided
// Moves `open` back to the earliest place at which a warning may still come.
void bound_words(const CheckState& k, Place& open);

// Whether an unmarked letter next, inside the word being read, is one that
// nothing waits on: it decides nothing, and only becomes the letter read
// last (take_plain_letter).
bool words_wait_for_nothing(const CheckState& k);
void take_plain_letter(CheckState& k, int c, Place at);

}  // namespace polytag
