// What the tests reach inside a converter, beside its callers' header.
#pragma once

#include "engine/polytag.h"

namespace polytag {

// Every byte of a section through the one-byte path, which the fast loop
// must match.
void set_one_byte_path(Converter& converter, bool on);

}  // namespace polytag
