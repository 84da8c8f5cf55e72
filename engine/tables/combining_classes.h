// The canonical combining class of each character from U+0300 to U+036F,
// by code point minus U+0300: which marks a mark that stands before another
// keeps from composing with the letter (see the way back's marks).
// Written by tools/combining_classes.py from Unicode 14.0.0; do not edit.
#pragma once

#include <cstdint>

namespace polytag {

inline constexpr char32_t combining_classes_first = 0x0300;

// clang-format off
inline constexpr std::uint8_t combining_classes[] = {
    230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230,  // U+0300
    230, 230, 230, 230, 230, 232, 220, 220, 220, 220, 232, 216, 220, 220, 220, 220,  // U+0310
    220, 202, 202, 220, 220, 220, 220, 202, 202, 220, 220, 220, 220, 220, 220, 220,  // U+0320
    220, 220, 220, 220,   1,   1,   1,   1,   1, 220, 220, 220, 220, 230, 230, 230,  // U+0330
    230, 230, 230, 230, 230, 240, 230, 220, 220, 220, 230, 230, 230, 220, 220,   0,  // U+0340
    230, 230, 230, 220, 220, 220, 220, 230, 232, 220, 220, 230, 233, 234, 234, 233,  // U+0350
    234, 234, 233, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230,  // U+0360
};
// clang-format on

}  // namespace polytag
