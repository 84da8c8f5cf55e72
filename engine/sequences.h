// Keys whose output depends on context: quotation marks by parity, signs
// typed twice, and sigma by the character after it.
#pragma once

#include <cstddef>

#include "engine/converter_state.h"

namespace polytag {

struct SectionSteps;

// Each writes its texts from `steps`, in the conversion's output form.
void on_quote(ConverterState& s, const SectionSteps& steps);
// `key` typed twice writes `pair_output`, a text padded for a fixed-size copy.
void on_pair(ConverterState& s, int key, const char* pair_output, std::size_t size);
void on_sigma(ConverterState& s, const SectionSteps& steps);

}  // namespace polytag
