// Greek sections: letters, signs and mark keys, translated through tables.
#pragma once

#include "engine/converter_state.h"

// Letters, for every test of the converter, are the ASCII letters only.
constexpr bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The mark that the key `c` adds, or 0 when it is no mark key.
MarkSet mark_of_key(int c);

// Translates the section that starts at the next character, up to and
// including its closing escape character or the end of input. A broken
// rule stops the conversion with its report.
void translate_section(ConverterState& s);
