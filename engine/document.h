// The document pass: copies plain text, finds Greek sections, and hands
// each to the section translator.
#pragma once

#include "engine/converter_state.h"

namespace polytag {

// Converts the document on the stream that `s` has been started on, up to
// its end or the first report.
void convert_document(ConverterState& s);

}  // namespace polytag
