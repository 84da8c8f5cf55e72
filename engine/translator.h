// Greek sections: letters, signs and mark keys, translated through tables.
#pragma once

#include <cstdint>
#include <string_view>

// Letters, for every test of the converter, are the ASCII letters only.
inline bool is_letter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Translates the section that starts at the next character, up to and
// including its closing escape character or the end of input.
void translate_section();

void on_smooth();
void on_rough();
void on_acute();
void on_grave();
void on_circumflex();
void on_diaeresis();
void on_iota_subscript();
