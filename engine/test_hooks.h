// What the tests reach inside a converter, beside its callers' header.
#pragma once

#include "engine/polytag.h"
#include "engine/vector_step.h"

namespace polytag {

// Every byte of a section through the one-byte path, which the fast loop
// must match; on the way back, every character of a run one at a time,
// which the runs taken at once must match.
void set_one_byte_path(Converter& converter, bool on);

// The path that the converter's sections take from now on; each must write
// what the one-byte path writes. SectionPath::fastest (the default) lets
// the processor choose.
void set_section_path(Converter& converter, SectionPath path);

}  // namespace polytag
