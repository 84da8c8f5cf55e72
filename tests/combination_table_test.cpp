// Holds the table of marked letters against Unicode's own decompositions.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/notation_views.h"

using namespace polytag;

namespace {

const Rows<CombinationEntry>& combination_table = notation().combination_table;

const std::map<char32_t, int> base_letters = {
    {U'\u03b1', 'a'}, {U'\u03b5', 'e'}, {U'\u03b7', 'h'}, {U'\u03b9', 'i'},
    {U'\u03bf', 'o'}, {U'\u03c5', 'u'}, {U'\u03c9', 'w'}, {U'\u03c1', 'r'},
    {U'\u0391', 'A'}, {U'\u0395', 'E'}, {U'\u0397', 'H'}, {U'\u0399', 'I'},
    {U'\u039f', 'O'}, {U'\u03a5', 'U'}, {U'\u03a9', 'W'}, {U'\u03a1', 'R'},
};

const std::map<char32_t, MarkSet> combining_marks = {
    {U'\u0313', SMOOTH},         {U'\u0314', ROUGH},      {U'\u0301', ACUTE},
    {U'\u0300', GRAVE},          {U'\u0342', CIRCUMFLEX}, {U'\u0308', DIAERESIS},
    {U'\u0345', IOTA_SUBSCRIPT},
};

using Key = std::pair<int, MarkSet>;  // key letter and marks

// The key letter and marks that a code point decomposes into, if it is a
// base letter with a non-empty set of the seven marks, each once, and nothing else.
bool decompose(char32_t code_point, Key& key) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  EXPECT_TRUE(U_SUCCESS(status));
  icu::UnicodeString decomposed =
      nfd->normalize(icu::UnicodeString(static_cast<UChar32>(code_point)), status);
  if (decomposed.length() < 2) return false;
  auto base = base_letters.find(static_cast<char32_t>(decomposed.char32At(0)));
  if (base == base_letters.end()) return false;
  MarkSet marks = 0;
  for (int i = 1; i < decomposed.length(); ++i) {
    auto mark = combining_marks.find(static_cast<char32_t>(decomposed.char32At(i)));
    if (mark == combining_marks.end() || (marks & mark->second)) return false;
    marks |= mark->second;
  }
  key = {base->second, marks};
  return true;
}

char32_t code_point_of(std::string_view reference) {
  EXPECT_EQ(reference.size(), 8u);
  EXPECT_EQ(reference.substr(0, 3), "&#x");
  EXPECT_EQ(reference.back(), ';');
  return static_cast<char32_t>(std::stoul(std::string(reference.substr(3, 4)), nullptr, 16));
}

TEST(CombinationTable, EveryRowDecomposesIntoItsLetterAndMarks) {
  std::set<Key> seen;
  int rows = 0;
  for (const CombinationEntry& row : combination_table) {
    ++rows;
    Key key;
    ASSERT_TRUE(decompose(code_point_of(row.reference), key)) << row.reference;
    EXPECT_EQ(key, Key(row.letter, row.marks)) << row.reference;
    EXPECT_TRUE(seen.insert(key).second) << "repeated: " << row.reference;
  }
  EXPECT_EQ(rows, 209);
}

// Hexadecimal digits are lower case, but for the four references whose last
// digit the converter has always written in upper case.
TEST(CombinationTable, SpellsEveryReferenceAsWritten) {
  const std::set<std::string_view> upper_case = {"&#x1f7A;", "&#x1f7B;", "&#x1f7C;", "&#x1f7D;"};
  int rows = 0;
  for (const CombinationEntry& row : combination_table) {
    ++rows;
    std::string lower(row.reference);
    for (char& c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (upper_case.count(row.reference)) {
      EXPECT_NE(lower, row.reference);
    } else {
      EXPECT_EQ(lower, row.reference);
    }
  }
  EXPECT_EQ(rows, 209);
}

// Every precomposed character of the two Greek blocks with one of the sixteen
// letters and some of the seven marks has its row; Greek Extended is preferred
// over the tonos forms of the Greek and Coptic block.
TEST(CombinationTable, IsCompleteUnderUnicode) {
  std::map<Key, char32_t> expected;
  for (char32_t cp = 0x0370; cp <= 0x1fff; ++cp) {
    Key key;
    if (!decompose(cp, key)) continue;
    auto [place, added] = expected.emplace(key, cp);
    if (!added && cp >= 0x1f00) place->second = cp;
  }
  std::map<Key, char32_t> table;
  for (const CombinationEntry& row : combination_table) {
    table[{row.letter, row.marks}] = code_point_of(row.reference);
  }
  EXPECT_EQ(expected.size(), 209u);
  EXPECT_EQ(table, expected);
}

}  // namespace
