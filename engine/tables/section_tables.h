// The tables of a Greek section: what each letter and sign writes, and which
// keys run an action instead.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/char_classes.h"
#include "engine/polytag.h"
#include "engine/tables/rows.h"

namespace polytag {

// Letters, for every test of the converter, are the ASCII letters only.
constexpr bool is_letter(int c) { return is_ascii_letter(c); }

// The escape character that opens and closes Greek sections: a
// converter's state starts with it (ConverterState::escape_char).
constexpr int default_escape_char = '$';

// What the characters 32 to 127 write in a section, indexed by code minus 32.
// An empty slot writes nothing of its own: the character is a key, or is copied.
// clang-format off
inline constexpr std::string_view letter_table[] = {
    {},                          // 32 space
    {},                          // 33 !
    {},                          // 34 double quote
    {},                          // 35 #
    {},                          // 36 $
    {},                          // 37 %
    "&kappa;&alpha;&#x1f76;",    // 38 &
    "&#x1fbf;",                  // 39 apostrophe
    {},                          // 40 (
    {},                          // 41 )
    {},                          // 42 *
    {},                          // 43 +
    {},                          // 44 ,
    {},                          // 45 -
    {},                          // 46 .
    {},                          // 47 /
    {},                          // 48 0
    {},                          // 49 1
    {},                          // 50 2
    {},                          // 51 3
    {},                          // 52 4
    {},                          // 53 5
    {},                          // 54 6
    {},                          // 55 7
    {},                          // 56 8
    {},                          // 57 9
    {},                          // 58 :
    "&#x00b7;",                  // 59 ;
    {},                          // 60 <
    {},                          // 61 =
    {},                          // 62 >
    {},                          // 63 ?
    {},                          // 64 @
    "&Alpha;",                   // 65 A
    "&Beta;",                    // 66 B
    "&Chi;",                     // 67 C
    "&Delta;",                   // 68 D
    "&Epsilon;",                 // 69 E
    "&Phi;",                     // 70 F
    "&Gamma;",                   // 71 G
    "&Eta;",                     // 72 H
    "&Iota;",                    // 73 I
    "&#x3f9;",                   // 74 J
    "&Kappa;",                   // 75 K
    "&Lambda;",                  // 76 L
    "&Mu;",                      // 77 M
    "&Nu;",                      // 78 N
    "&Omicron;",                 // 79 O
    "&Pi;",                      // 80 P
    "&Theta;",                   // 81 Q
    "&Rho;",                     // 82 R
    "&Sigma;",                   // 83 S
    "&Tau;",                     // 84 T
    "&Upsilon;",                 // 85 U
    "&#x3dc;",                   // 86 V
    "&Omega;",                   // 87 W
    "&Xi;",                      // 88 X
    "&Psi;",                     // 89 Y
    "&Zeta;",                    // 90 Z
    {},                          // 91 [
    {},                          // 92 backslash
    {},                          // 93 ]
    {},                          // 94 ^
    {},                          // 95 _
    "&#x1ffe;",                  // 96 backtick
    "&alpha;",                   // 97 a
    "&beta;",                    // 98 b
    "&chi;",                     // 99 c
    "&delta;",                   // 100 d
    "&epsilon;",                 // 101 e
    "&phi;",                     // 102 f
    "&gamma;",                   // 103 g
    "&eta;",                     // 104 h
    "&iota;",                    // 105 i
    "&sigmaf;",                  // 106 j
    "&kappa;",                   // 107 k
    "&lambda;",                  // 108 l
    "&mu;",                      // 109 m
    "&nu;",                      // 110 n
    "&omicron;",                 // 111 o
    "&pi;",                      // 112 p
    "&theta;",                   // 113 q
    "&rho;",                     // 114 r
    {},                          // 115 s
    "&tau;",                     // 116 t
    "&upsilon;",                 // 117 u
    "&#x3dd;",                   // 118 v
    "&omega;",                   // 119 w
    "&xi;",                      // 120 x
    "&psi;",                     // 121 y
    "&zeta;",                    // 122 z
    {},                          // 123 {
    {},                          // 124 |
    {},                          // 125 }
    {},                          // 126 ~
    {},                          // 127 delete
};
// clang-format on

static_assert(std::size(letter_table) == 96, "one slot for each code from 32 to 127");

// What the apostrophe writes, by Elision: its letter_table text, or the
// mark an edition writes elision with (U+2019 named, as the quotation marks
// are).
inline constexpr std::string_view elision_marks[] = {
    letter_table['\'' - 32],  // psili
    "&rsquo;",                // apostrophe
    "&#x1fbd;",               // koronis
    "&#x02bc;",               // modifier letter apostrophe
};
static_assert(std::size(elision_marks) == static_cast<std::size_t>(Elision::modifier) + 1);

// What a double quote writes, by quote_parity: an opening, then a closing mark.
inline constexpr std::string_view quote_marks[2] = {"&ldquo;", "&rdquo;"};

// s is medial before a letter or one of the followers, final otherwise.
inline constexpr std::string_view medial_sigma = "&sigma;";
inline constexpr std::string_view final_sigma = "&sigmaf;";
inline constexpr std::string_view sigma_followers = "<>\\/^=|[]{}";

constexpr KeyBinding mark_key(int key, MarkSet mark) {
  return {key, KeyAction::add_mark, mark, {}};
}
constexpr KeyBinding pair_key(int key, std::string_view pair_output) {
  return {key, KeyAction::pair, 0, pair_output};
}
constexpr KeyBinding quote_key(int key) { return {key, KeyAction::quote, 0, {}}; }
constexpr KeyBinding sigma_key(int key) { return {key, KeyAction::sigma, 0, {}}; }

// Keys that act instead of writing a text, in ascending order of the key.
// A row is the whole of a key: the section loop's steps are derived from it.
inline constexpr KeyBinding key_table[] = {
    quote_key('"'),
    pair_key('-', "&ndash;"),  // en dash
    mark_key('/', ACUTE),
    mark_key('<', ROUGH),
    mark_key('=', DIAERESIS),
    mark_key('>', SMOOTH),
    pair_key('[', "&#x301A;"),  // left white square bracket
    mark_key('\\', GRAVE),
    pair_key(']', "&#x301B;"),  // right white square bracket
    mark_key('^', CIRCUMFLEX),
    sigma_key('s'),
    pair_key('{', "&#x2329;"),  // left-pointing angle bracket
    mark_key('|', IOTA_SUBSCRIPT),
    pair_key('}', "&#x232A;"),  // right-pointing angle bracket
};

}  // namespace polytag
