// Greek sections: letters, signs and mark keys, translated through tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/converter_state.h"

// Letters, for every test of the converter, are the ASCII letters only.
constexpr bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The mark that the key `c` adds, or 0 when it is no mark key.
MarkSet mark_of_key(int c);

// Translates the section that starts at the next character, up to and
// including its closing escape character or the end of input.
void translate_section();

// A mark key adds its mark to the pending marks, and does nothing else.
template <MarkSet mark>
void add_mark() {
  converter.marks |= mark;
}

inline constexpr auto on_smooth = &add_mark<SMOOTH>;
inline constexpr auto on_rough = &add_mark<ROUGH>;
inline constexpr auto on_acute = &add_mark<ACUTE>;
inline constexpr auto on_grave = &add_mark<GRAVE>;
inline constexpr auto on_circumflex = &add_mark<CIRCUMFLEX>;
inline constexpr auto on_diaeresis = &add_mark<DIAERESIS>;
inline constexpr auto on_iota_subscript = &add_mark<IOTA_SUBSCRIPT>;
