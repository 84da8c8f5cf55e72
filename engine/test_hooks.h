// What the tests reach inside a converter, beside its callers' header.
#pragma once

#include "engine/polytag.h"
#include "engine/vector_step.h"

namespace polytag {

// Every byte of a section through the one-byte path, which the fast loop
// must match; a check then takes every byte through all its watchers,
// which its runs of letters must match; on the way back, every character
// of a run one at a time, which the runs taken at once must match.
void set_one_byte_path(Converter& converter, bool on);

// The path that the converter's sections take from now on, and the way
// back's scan of a page (page_scan.h: one_byte reads the page a byte at a
// time); each must write what the one-byte path writes.
// SectionPath::fastest (the default) lets the processor choose.
void set_section_path(Converter& converter, SectionPath path);

}  // namespace polytag
