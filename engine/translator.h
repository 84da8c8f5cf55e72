// Greek sections: letters, signs and mark keys, translated through the
// steps derived from the tables.
#pragma once

#include "engine/converter_state.h"

namespace polytag {

// Translates the section that starts at the next character, up to and
// including its closing escape character or the end of input. A broken
// rule stops the conversion with its report.
void translate_section(ConverterState& s);

}  // namespace polytag
