#include "engine/translator.h"

#include <bitset>

#include "engine/combination_table.h"
#include "engine/scanner.h"
#include "engine/sequences.h"
#include "shell/diagnostics.h"

// clang-format off
const std::string_view letter_table[96] = {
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

void on_smooth() {
  converter.marks |= SMOOTH;
}
void on_rough() {
  converter.marks |= ROUGH;
}
void on_acute() {
  converter.marks |= ACUTE;
}
void on_grave() {
  converter.marks |= GRAVE;
}
void on_circumflex() {
  converter.marks |= CIRCUMFLEX;
}
void on_diaeresis() {
  converter.marks |= DIAERESIS;
}
void on_iota_subscript() {
  converter.marks |= IOTA_SUBSCRIPT;
}

const KeyBinding key_table[14] = {
    {'"', on_quote},           //
    {'-', on_hyphen},          //
    {'/', on_acute},           //
    {'<', on_rough},           //
    {'=', on_diaeresis},       //
    {'>', on_smooth},          //
    {'[', on_open_bracket},    //
    {'\\', on_grave},          //
    {']', on_close_bracket},   //
    {'^', on_circumflex},      //
    {'s', on_sigma},           //
    {'{', on_open_brace},      //
    {'|', on_iota_subscript},  //
    {'}', on_close_brace},     //
};

// The combination table as an index by letter and marks, made from the
// table when the program is compiled: a marked letter costs one look-up.
namespace {
struct CombinationIndex {
  unsigned char row_after[128][128] = {};  // 1 + the row's position; 0 for none
};

constexpr CombinationIndex index_combinations() {
  CombinationIndex index;
  for (std::size_t i = 0; i < std::size(combination_table); ++i) {
    const CombinationRow& row = combination_table[i];
    index.row_after[row.letter][row.marks] = static_cast<unsigned char>(i + 1);
  }
  return index;
}

constexpr CombinationIndex combination_index = index_combinations();
}  // namespace

static void write_marked_letter(int letter) {
  ConverterState& s = converter;
  int found = combination_index.row_after[letter][s.marks];
  fatal_if(found == 0, message::invalid_combination, describe_marks(letter));
  write_text(combination_table[found - 1].reference);
  s.marks = 0;
}

static void report_if(bool broken, const char* format, int c) {
  if (broken) fatal_if(true, format, describe_marks(c));
}

// The marks typed before `c` must form one that Greek can carry.
static void test_pending_marks(int c) {
  std::bitset<7> marks(converter.marks);
  std::bitset<7> breathings(converter.marks & (SMOOTH | ROUGH));
  std::bitset<7> accents(converter.marks & (ACUTE | GRAVE | CIRCUMFLEX));
  report_if(breathings.count() == 2, message::mixed_breathings, c);
  report_if(accents.count() > 1, message::mixed_accents, c);
  report_if(marks.count() > 3, message::too_many_marks, c);
}

static const KeyBinding* find_key(int c) {
  for (const KeyBinding& binding : key_table) {
    if (binding.key == c) return &binding;
  }
  return nullptr;
}

static void translate_character(int c) {
  if (converter.marks != 0 && is_letter(c)) return write_marked_letter(c);
  if (c >= 32 && c <= 127 && !letter_table[c - 32].empty()) return write_text(letter_table[c - 32]);
  if (const KeyBinding* binding = find_key(c)) return binding->action();
  write_byte(c);
}

void translate_section() {
  ConverterState& s = converter;
  s.marks = 0;
  for (;;) {
    int c = read_counted();
    if (c == end_of_input || c == s.escape_char) return;  // pending marks are dropped
    if (s.marks != 0) test_pending_marks(c);
    translate_character(c);
  }
}
