// Reports: the location prefix, the message, and the words for the marks.
#include <gtest/gtest.h>

#include "engine/scanner.h"
#include "shell/diagnostics.h"
#include "tests/conversion.h"

using namespace std::string_literals;

namespace {

std::string describe(int c, MarkSet marks) {
  converter.marks = marks;
  return std::string(describe_marks(c));
}

TEST(DescribeMarks, NamesTheCharacterAndTheMarksInTheirOrder) {
  EXPECT_EQ(describe('a', 0), "a with ");
  EXPECT_EQ(describe('a', SMOOTH | ROUGH), "a with rough smooth ");
  EXPECT_EQ(describe('/', CIRCUMFLEX | GRAVE | ACUTE), "/ with acute grave circumflex ");
  EXPECT_EQ(describe('w', IOTA_SUBSCRIPT | DIAERESIS), "w with diaeresis iota subscript");
  std::string all = describe('x', 127);
  EXPECT_EQ(all, "x with rough smooth acute grave circumflex diaeresis iota subscript");
  EXPECT_EQ(all.size(), 67u);
}

TEST(DescribeMarks, WritesTheCharacterAsItsRawByte) {
  EXPECT_EQ(describe(0, ACUTE), "\0 with acute "s);
  EXPECT_EQ(describe(255, ACUTE), "\xff with acute ");
  EXPECT_EQ(describe('\n', ACUTE), "\n with acute ");
  EXPECT_EQ(describe('%', ACUTE), "% with acute ");
}

std::string report_of(bool condition, const char* format, std::string_view value) {
  testing::internal::CaptureStderr();
  try {
    fatal_if(condition, format, value);
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  return testing::internal::GetCapturedStderr();
}

TEST(FatalIf, WritesNothingWhenAllIsWell) {
  set_position("p.txt", 2, 3);
  EXPECT_EQ(report_of(false, message::mixed_accents, "a with "), "");
}

TEST(FatalIf, WritesPrefixAndMessageByteForByte) {
  set_position("sub/50%s.txt", 7, 9);
  EXPECT_EQ(report_of(true, message::open_for_reading, "a%sb%%"),
            "sub/50%s.txt:7:9 Cannot open file a%sb%% for reading");
  EXPECT_EQ(report_of(true, message::mixed_breathings, "\0 with rough smooth "s),
            "sub/50%s.txt:7:9 Cannot mix different breathings: \0 with rough smooth "s);
}

TEST(FatalIf, PrintsPositionsBeyondThirtyTwoBits) {
  set_position("big.txt", 1, 3000000000);
  EXPECT_EQ(report_of(true, message::read_failed, "big.txt"),
            "big.txt:1:3000000000 Cannot read file big.txt");
}

}  // namespace
