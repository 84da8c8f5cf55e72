#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/polytag.h"

namespace {

using polytag::ColumnUnit;
using polytag::convert_column;

// “é” — 𝔊 α: curly quotes and a dash take three bytes, é and α two, the
// astral 𝔊 four bytes and two UTF-16 units; each row names one character.
const std::string line = "\xe2\x80\x9c\xc3\xa9\xe2\x80\x9d \xe2\x80\x94 \xf0\x9d\x94\x8a \xce\xb1x";

TEST(Columns, EachCharacterInEveryUnit) {
  struct {
    std::int64_t byte, character, utf16;
  } cases[] = {
      {1, 1, 1},     // “
      {4, 2, 2},     // é
      {6, 3, 3},     // ”
      {9, 4, 4},     // space
      {10, 5, 5},    // —
      {13, 6, 6},    // space
      {14, 7, 7},    // 𝔊
      {18, 8, 9},    // space
      {19, 9, 10},   // α
      {21, 10, 11},  // x
      {22, 11, 12},  // the line end
      {25, 14, 15},  // past it, one unit a byte
  };
  int rows = 0;
  for (const auto& c : cases) {
    const std::int64_t in[] = {c.byte, c.character, c.utf16};
    const ColumnUnit units[] = {ColumnUnit::byte, ColumnUnit::character, ColumnUnit::utf16};
    for (int from = 0; from < 3; ++from) {
      for (int to = 0; to < 3; ++to) {
        EXPECT_EQ(convert_column(line, in[from], units[from], units[to]), in[to])
            << "byte column " << c.byte << ", from unit " << from << " to " << to;
      }
    }
    ++rows;
  }
  EXPECT_EQ(rows, 12);
}

TEST(Columns, InsideACharacterNamesIt) {
  EXPECT_EQ(convert_column(line, 3, ColumnUnit::byte, ColumnUnit::character), 1);
  EXPECT_EQ(convert_column(line, 5, ColumnUnit::byte, ColumnUnit::utf16), 2);
  EXPECT_EQ(convert_column(line, 17, ColumnUnit::byte, ColumnUnit::utf16), 7);
  // The low surrogate of 𝔊 names 𝔊 too.
  EXPECT_EQ(convert_column(line, 8, ColumnUnit::utf16, ColumnUnit::byte), 14);
}

TEST(Columns, BytesOfNoCharacterCountOneEach) {
  struct {
    std::string line;
    std::int64_t byte, character;
  } cases[] = {
      {"\xff"
       "a",
       2, 2},  // a byte that begins nothing
      {"\xce"
       "a",
       2, 2},  // a lead byte without its continuation
      {"\xc0\xaf"
       "a",
       3, 3},  // an overlong '/'
      {"\xed\xa0\x80"
       "a",
       4, 4},  // a surrogate written in UTF-8
      {"\xf4\x90\x80\x80"
       "a",
       5, 5},  // past U+10FFFF
      {"\xe2\x80"
       "a",
       3, 3},  // a character cut short
      {"\xce\xb1\x80"
       "a",
       4, 3},  // α, then a stray continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert_column(c.line, c.byte, ColumnUnit::byte, ColumnUnit::character), c.character)
        << c.byte;
    EXPECT_EQ(convert_column(c.line, c.character, ColumnUnit::character, ColumnUnit::byte), c.byte)
        << c.character;
  }
}

TEST(Columns, AnEmptyLineAndColumnsBeforeTheFirst) {
  EXPECT_EQ(convert_column("", 1, ColumnUnit::utf16, ColumnUnit::byte), 1);
  EXPECT_EQ(convert_column("", 3, ColumnUnit::byte, ColumnUnit::character), 3);
  EXPECT_EQ(convert_column(line, 0, ColumnUnit::byte, ColumnUnit::character), 1);
}

// A walk gives what the one-off conversion gives, whatever order the
// columns come in: forwards, backwards, the same twice, past the end.
TEST(Columns, AWalkAgreesInAnyOrder) {
  const std::int64_t order[] = {1, 4, 5, 5, 14, 17, 22, 30, 19, 2, 6, 21, 9, 0, 25, 13};
  const ColumnUnit units[] = {ColumnUnit::byte, ColumnUnit::character, ColumnUnit::utf16};
  for (ColumnUnit from : units) {
    for (ColumnUnit to : units) {
      polytag::ColumnWalk walk{line};
      for (std::int64_t column : order) {
        EXPECT_EQ(convert_column(walk, column, from, to), convert_column(line, column, from, to))
            << column;
      }
    }
  }
}

}  // namespace
