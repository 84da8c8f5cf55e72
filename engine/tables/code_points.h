// What the character references of the tables stand for: the code point of
// each named reference they use, and the changes that Unicode's NFC makes
// to the characters they write. The UTF-8 and NFC forms of every table are
// derived from these when the program is compiled.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/polytag.h"

namespace polytag {

struct NamedReference {
  std::string_view name;  // between '&' and ';'
  char32_t code_point;
};

// clang-format off
inline constexpr NamedReference named_references[] = {
    {"alpha", 0x3b1},   {"beta", 0x3b2},    {"gamma", 0x3b3},   {"delta", 0x3b4},
    {"epsilon", 0x3b5}, {"zeta", 0x3b6},    {"eta", 0x3b7},     {"theta", 0x3b8},
    {"iota", 0x3b9},    {"kappa", 0x3ba},   {"lambda", 0x3bb},  {"mu", 0x3bc},
    {"nu", 0x3bd},      {"xi", 0x3be},      {"omicron", 0x3bf}, {"pi", 0x3c0},
    {"rho", 0x3c1},     {"sigmaf", 0x3c2},  {"sigma", 0x3c3},   {"tau", 0x3c4},
    {"upsilon", 0x3c5}, {"phi", 0x3c6},     {"chi", 0x3c7},     {"psi", 0x3c8},
    {"omega", 0x3c9},
    {"Alpha", 0x391},   {"Beta", 0x392},    {"Gamma", 0x393},   {"Delta", 0x394},
    {"Epsilon", 0x395}, {"Zeta", 0x396},    {"Eta", 0x397},     {"Theta", 0x398},
    {"Iota", 0x399},    {"Kappa", 0x39a},   {"Lambda", 0x39b},  {"Mu", 0x39c},
    {"Nu", 0x39d},      {"Xi", 0x39e},      {"Omicron", 0x39f}, {"Pi", 0x3a0},
    {"Rho", 0x3a1},     {"Sigma", 0x3a3},   {"Tau", 0x3a4},     {"Upsilon", 0x3a5},
    {"Phi", 0x3a6},     {"Chi", 0x3a7},     {"Psi", 0x3a8},     {"Omega", 0x3a9},
    {"ldquo", 0x201c},  {"rdquo", 0x201d},  {"ndash", 0x2013},  {"rsquo", 0x2019},
};
// clang-format on

// A character that NFC writes as another: the oxia letters become their
// tonos forms, the angle brackets the CJK ones that they are equivalent to.
struct NfcChange {
  char32_t from, to;
};

inline constexpr NfcChange nfc_changes[] = {
    {0x1f71, 0x3ac},   // alpha with oxia: with tonos
    {0x1f73, 0x3ad},   // epsilon
    {0x1f75, 0x3ae},   // eta
    {0x1f77, 0x3af},   // iota
    {0x1f79, 0x3cc},   // omicron
    {0x1f7b, 0x3cd},   // upsilon
    {0x1f7d, 0x3ce},   // omega
    {0x1fbb, 0x386},   // capital alpha
    {0x1fc9, 0x388},   // capital epsilon
    {0x1fcb, 0x389},   // capital eta
    {0x1fdb, 0x38a},   // capital iota
    {0x1ff9, 0x38c},   // capital omicron
    {0x1feb, 0x38e},   // capital upsilon
    {0x1ffb, 0x38f},   // capital omega
    {0x1fd3, 0x390},   // iota with dialytika and oxia
    {0x1fe3, 0x3b0},   // upsilon with dialytika and oxia
    {0x2329, 0x3008},  // left-pointing angle bracket
    {0x232a, 0x3009},  // right-pointing angle bracket
};

// Characters that are canonically one other character (their NFD is it):
// a page may hold either, and the reverse conversion reads both alike.
struct Equivalent {
  char32_t from, to;
};

inline constexpr Equivalent canonical_singletons[] = {
    {0x1fbe, 0x03b9},  // prosgegrammeni: iota
    {0x0387, 0x00b7},  // ano teleia: middle dot
    {0x0340, 0x0300},  // combining grave tone mark: grave
    {0x0341, 0x0301},  // combining acute tone mark: acute
    {0x0343, 0x0313},  // combining koronis: comma above
};

// The combining marks of decomposed Greek, the marks they stand for, and
// Unicode's canonical combining class of each: a mark composes with a
// letter only past the marks of its class that the letter already has.
struct CombiningMark {
  char32_t code_point;
  MarkSet marks;
  std::uint8_t combining_class;
};

inline constexpr CombiningMark combining_marks[] = {
    {0x0313, SMOOTH, 230},             // comma above
    {0x0314, ROUGH, 230},              // reversed comma above
    {0x0301, ACUTE, 230},              // oxia and tonos alike
    {0x0300, GRAVE, 230},              // varia
    {0x0342, CIRCUMFLEX, 230},         // perispomeni
    {0x0308, DIAERESIS, 230},          // dialytika
    {0x0345, IOTA_SUBSCRIPT, 240},     // ypogegrammeni
    {0x0344, DIAERESIS | ACUTE, 230},  // dialytika tonos
};

// Greek characters that the standard notation has no key for but that a
// section copies as they are, as it copies U+2019 and U+02BC: the koronis,
// with which editions write elision (δ᾽ ἄλλα). A run takes them in.
inline constexpr char32_t copied_greek[] = {
    0x1fbd,
};

// The Greek question mark is a semicolon (its NFD); the notation types it
// outside a section.
inline constexpr Equivalent outside_equivalents[] = {
    {0x037e, ';'},
};

}  // namespace polytag
