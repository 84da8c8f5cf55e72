// The per-file pass: plain text, escape characters, and the source position.
#include <gtest/gtest.h>

#include <string>

#include "engine/scanner.h"
#include "tests/conversion.h"

using namespace std::string_literals;

namespace {

TEST(Scanner, CopiesPlainTextAndEscapes) {
  struct {
    std::string input, output;
  } cases[] = {
      {"", ""},
      {"no Greek here\n", "no Greek here\n"},
      {"5$$ and 6$$", "5$ and 6$"},
      {"end$$$", "end$"},
      {"end$", "end"},
      {"$ab", "&alpha;&beta;"},
      {"$ab$$cd$", "&alpha;&beta;&chi;&delta;"},
      {"$a$$$b", "&alpha;$b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(convert_text(c.input).output, c.output) << c.input;
}

TEST(Scanner, CopiesEveryByteOutsideSections) {
  std::string input, expected;
  for (int c = 0; c < 256; ++c) {
    expected += static_cast<char>(c);
    input += static_cast<char>(c);
    if (c == '$') input += '$';
  }
  Conversion result = convert_text(input + input);
#ifdef _WIN32
  expected.erase(26);  // in text mode a Ctrl-Z ends the input
  EXPECT_EQ(result.output, expected);
#else
  EXPECT_EQ(result.output, expected + expected);
#endif
  EXPECT_EQ(result.report, "");
}

// A report names the position just after the character it is about: every
// character before it counted once, also across the blocks the input is read in.
TEST(Scanner, ReportsTheColumnAfterTheCharacter) {
  struct {
    std::string input, prefix;
  } cases[] = {
      {"one\ntwo\nx$<>a$", "doc.txt:3:6 "},
      {std::string(70000, 'x') + "\n\n\nyy$<>a$", "doc.txt:4:7 "},
      {std::string(200000, 'x') + "$<>a$", "doc.txt:1:200005 "},
      {"$" + std::string(100000, 'a') + "\n " + std::string(70000, 'b') + "<>a",
       "doc.txt:2:70005 "},
  };
  for (const auto& c : cases) {
    std::string report = convert_text(c.input).report;
    EXPECT_EQ(report.substr(0, c.prefix.size()), c.prefix);
  }
}

class CountedReads : public testing::Test {
 protected:
  void SetUp() override {
    std::string path = temp_path("reads.txt");
    write_file(path, "ab\nc");
    converter.input = std::fopen(path.c_str(), "r");
    converter.in_next = converter.in_end = converter.in_block;
    converter.block_offset = 0;
    converter.input_ended = false;
    set_position("reads.txt", 1, 1);
  }
  void TearDown() override {
    std::fclose(converter.input);
    converter.input = nullptr;
  }
  void expect_at(std::int64_t line, std::int64_t column) {
    EXPECT_EQ(converter.position.line, line);
    EXPECT_EQ(current_column(), column);
  }
};

TEST_F(CountedReads, AdvanceOncePerCharacter) {
  EXPECT_EQ(read_counted(), 'a');
  expect_at(1, 2);
  push_back('a');
  expect_at(1, 1);
  EXPECT_EQ(read_counted(), 'a');
  EXPECT_EQ(read_counted(), 'b');
  expect_at(1, 3);
  EXPECT_EQ(read_counted(), '\n');
  expect_at(2, 1);
  push_back('\n');
  expect_at(1, 3);
  EXPECT_EQ(read_counted(), '\n');
  EXPECT_EQ(read_counted(), 'c');
  expect_at(2, 2);
}

TEST_F(CountedReads, EndOfInputStaysAndCountsNothing) {
  for (int i = 0; i < 4; ++i)
    read_counted();
  EXPECT_EQ(read_counted(), end_of_input);
  push_back(end_of_input);
  expect_at(2, 2);
  EXPECT_EQ(read_counted(), end_of_input);
  expect_at(2, 2);
}

}  // namespace
