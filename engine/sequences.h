// Keys whose output depends on context: quotation marks by parity, signs
// typed twice, sigma by the character after it, the extended notation's
// codes by the keys after the code key, and letters whose marks no one
// precomposed character carries.
#pragma once

#include <cstddef>

#include "engine/converter_state.h"

namespace polytag {

struct SectionSteps;

// Each writes its texts from `steps`, in the conversion's output form.
void on_quote(ConverterState& s, const SectionSteps& steps);
// `key` typed twice writes `pair_output`, a text padded for a fixed-size copy.
void on_pair(ConverterState& s, int key, const char* pair_output, std::size_t size);
// `c` is the sigma key.
void on_sigma(ConverterState& s, const SectionSteps& steps, int c);
// The code key `c` has been read: the code it begins.
void on_code(ConverterState& s, const SectionSteps& steps, int c);
// The key `c` whose text is too long for the fast loop's slots.
void write_long_text(ConverterState& s, const SectionSteps& steps, int c);
// The letter `c` takes the pending marks, which no text of the steps
// carries: the extended notation's marks, or a letter decomposed into more
// than a slot holds (`has_row`: the marks are a precomposed character's).
void on_composed_letter(ConverterState& s, const SectionSteps& steps, int c, bool has_row);

// A rule that the pending marks break, or a letter that cannot take them:
// the end of a conversion, or in a check a note, after which the check goes
// on with the next character and no marks pending. `at` is the place of
// the character `c`.
void marks_broken(ConverterState& s, const SectionSteps& steps, ReportKind kind, int c, Place at);

}  // namespace polytag
