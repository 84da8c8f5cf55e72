// The classes of ASCII characters that the engine tests, said once: the
// check and the way back read a space, a digit or a letter alike.
#pragma once

namespace polytag {

// White space as HTML counts it, form feed included.
constexpr bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_hex_digit(int c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool is_ascii_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_capital(int c) { return c >= 'A' && c <= 'Z'; }
// An ASCII letter in lower case; any other byte as it is.
constexpr int lowercase(int c) { return is_capital(c) ? c - 'A' + 'a' : c; }

}  // namespace polytag
