// A check of a document: the section loop calls these when the conversion
// checks (ConverterState::checking). They find the
// typing slips that convert without a report, and let an error be noted
// without ending the check.
#pragma once

#include "engine/converter_state.h"

namespace polytag {

struct SectionSteps;

void start_check(ConverterState& s);  // a document begins
void end_check(ConverterState& s);    // ... and has ended

void check_section_start(ConverterState& s);
// `c` has been read in a section and is about to take its step.
void check_character(ConverterState& s, const SectionSteps& steps, int c);
void check_after_step(ConverterState& s);
// The section ends at `c`: its closing escape character or the end of input.
void check_section_end(ConverterState& s, int c);

}  // namespace polytag
