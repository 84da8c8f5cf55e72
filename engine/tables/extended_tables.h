// The extended notation: what it adds to the tables of section_tables.h
// and combination_table.h. Every key of the standard notation keeps its
// meaning; the new keys are characters that a standard section copies
// unchanged, and none is one of the Beta Code habits that the check
// reports (* ( ) +).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/polytag.h"
#include "engine/tables/code_points.h"
#include "engine/tables/section_tables.h"

namespace polytag {

constexpr KeyBinding code_key(int key) { return {key, KeyAction::code, 0, {}}; }

// The keys the extended notation adds: Beta Code's dot below and its
// numeral-sign prefix; macron and breve, whose Beta Code keys (& and ') are
// the word kai and the psili here, on the line and the curve.
inline constexpr KeyBinding extended_keys[] = {
    code_key('#'),
    mark_key('?', DOT_BELOW),
    mark_key('_', MACRON),
    mark_key('~', BREVE),
};

// The extended notation's key table: the standard one, then its own keys.
inline constexpr auto extended_key_table = [] {
  std::array<KeyBinding, std::size(key_table) + std::size(extended_keys)> all{};
  std::size_t n = 0;
  for (const KeyBinding& k : key_table)
    all[n++] = k;
  for (const KeyBinding& k : extended_keys)
    all[n++] = k;
  return all;
}();

// What the code key and the keys after it write: the longest row that the
// keys typed match; the key alone (no row matches more) is the keraia. A
// second code key makes the letter a capital. The numbers of koppa,
// stigma, archaic koppa and sampi are Beta Code's.
// clang-format off
inline constexpr CodeRow codes[] = {
    {"",   "&#x374;",  CodeKind::numeral_sign, "keraia, the numeral sign"},
    {"22", "&#x375;",  CodeKind::numeral_sign, "lower keraia, the sign of thousands"},
    {"1",  "&#x3df;",  CodeKind::letter, "koppa"},
    {"#1", "&#x3de;",  CodeKind::letter, "capital koppa"},
    {"2",  "&#x3db;",  CodeKind::letter, "stigma"},
    {"#2", "&#x3da;",  CodeKind::letter, "capital stigma"},
    {"3",  "&#x3d9;",  CodeKind::letter, "archaic koppa"},
    {"#3", "&#x3d8;",  CodeKind::letter, "capital archaic koppa"},
    {"4",  "&#x371;",  CodeKind::letter, "heta"},
    {"#4", "&#x370;",  CodeKind::letter, "capital heta"},
    {"5",  "&#x3e1;",  CodeKind::letter, "sampi"},
    {"#5", "&#x3e0;",  CodeKind::letter, "capital sampi"},
    {"6",  "&#x3fb;",  CodeKind::letter, "san"},
    {"#6", "&#x3fa;",  CodeKind::letter, "capital san"},
    {"7",  "&#x3f2;",  CodeKind::letter, "lunate sigma"},
    {"#7", "&#x3f9;",  CodeKind::letter, "capital lunate sigma (also J)"},
    {"'",  "&#x1fbd;", CodeKind::sign, "koronis"},
    {"<",  "&#x27e8;", CodeKind::sign, "left angle bracket: a supplement begins"},
    {">",  "&#x27e9;", CodeKind::sign, "right angle bracket: a supplement ends"},
    {"[",  "&#x2e22;", CodeKind::sign, "top left half bracket"},
    {"]",  "&#x2e23;", CodeKind::sign, "top right half bracket"},
};
// clang-format on

// The longest code is the code key and two more.
constexpr std::size_t longest_code = 2;

// The precomposed letters with macron or breve: nothing else goes with
// them in one character.
inline constexpr CombinationRow length_rows[] = {
    {'a', MACRON, "&#x1fb1;"}, {'i', MACRON, "&#x1fd1;"}, {'u', MACRON, "&#x1fe1;"},
    {'A', MACRON, "&#x1fb9;"}, {'I', MACRON, "&#x1fd9;"}, {'U', MACRON, "&#x1fe9;"},
    {'a', BREVE, "&#x1fb0;"},  {'i', BREVE, "&#x1fd0;"},  {'u', BREVE, "&#x1fe0;"},
    {'A', BREVE, "&#x1fb8;"},  {'I', BREVE, "&#x1fd8;"},  {'U', BREVE, "&#x1fe8;"},
};

// Every mark in the order it is written after its letter, whatever order
// it was typed in: the dot below (it sorts first, by its combining class),
// macron or breve next to the letter, then breathing, diaeresis and
// accent, and the iota subscript last. The marks of one combining class
// keep this order under normalisation, so it must be one fixed order.
// clang-format off
inline constexpr WrittenMark written_order[] = {
    {DOT_BELOW, 0x0323, 220},
    {MACRON, 0x0304, 230},   {BREVE, 0x0306, 230},
    {SMOOTH, 0x0313, 230},   {ROUGH, 0x0314, 230},
    {DIAERESIS, 0x0308, 230},
    {ACUTE, 0x0301, 230},    {GRAVE, 0x0300, 230},   {CIRCUMFLEX, 0x0342, 230},
    {IOTA_SUBSCRIPT, 0x0345, 240},
};
// clang-format on

// Characters of the extended notation that NFC and NFD write as another.
inline constexpr NfcChange extended_nfc_changes[] = {
    {0x0374, 0x02b9},  // keraia: modifier letter prime
};

}  // namespace polytag
