// The fast section loop against the one-byte path, which says
// what every byte does: every set of pending marks, every byte, and
// what follows it, converted both ways to the same output and report.
#include <gtest/gtest.h>

#include <string>

#include "tests/conversion.h"

using namespace polytag;

namespace {

constexpr std::size_t MiB = 1 << 20;

// Mark keys that make `marks` pending, breathings last, so that the state
// is reached when a rule allows it.
std::string keys_for(MarkSet marks) {
  std::string keys;
  for (int c = 0; c < 128; ++c) {
    MarkSet mark = mark_of_key(c);
    if (mark && (marks & mark) && !(mark & (SMOOTH | ROUGH))) keys += static_cast<char>(c);
  }
  for (int c = 0; c < 128; ++c) {
    MarkSet mark = mark_of_key(c);
    if (mark && (marks & mark) && (mark & (SMOOTH | ROUGH))) keys += static_cast<char>(c);
  }
  return keys;
}

Options with(OutputForm form, bool one_byte_path) {
  Options options;
  options.form = form;
  options.one_byte_path = one_byte_path;
  return options;
}

TEST(FastPath, EveryStateAndByteAsTheOneBytePath) {
  // What follows the byte: a letter, a follower of s, an ending of s, the
  // escape character, a quotation key, a byte above 127.
  const std::string after[] = {"a", ">", "[", " ", "$", "\"", "\xe9"};
  int compared = 0;
  for (OutputForm form : {OutputForm{false, false}, OutputForm{true, true}}) {
    // Two runs in step: their quotation marks pair alike.
    Converter fast(with(form, false)), one_byte(with(form, true));
    for (MarkSet marks = 0; marks < 128; ++marks) {
      std::string keys = keys_for(marks);
      for (int c = 0; c < 256; ++c) {
        for (const std::string& next : after) {
          std::string input = "x $b" + keys + std::string(1, static_cast<char>(c)) + next + "ab$";
          Conversion a = convert_text(input, fast);
          Conversion b = convert_text(input, one_byte);
          ASSERT_EQ(a.output, b.output) << testing::PrintToString(input);
          ASSERT_EQ(a.report, b.report) << testing::PrintToString(input);
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 2 * 128 * 256 * 7);
}

// Long sections cross the input block and fill the output block: the
// stretches end where they must.
TEST(FastPath, AcrossBlocks) {
  std::string input = "$";
  for (int i = 0; input.size() < 3 * MiB; ++i)
    input += i % 7 ? ">/a s a|w " : "<^|w sa>$";
  Converter fast(with({}, false)), one_byte(with({}, true));
  for (std::size_t chunk : {std::size_t(-1), std::size_t(4093)}) {
    Conversion a = convert_text(input, fast, chunk);
    Conversion b = convert_text(input, one_byte, chunk);
    EXPECT_EQ(a.output, b.output);
    EXPECT_GT(a.output.size(), 3 * MiB);
  }
}

// s is medial or final by the byte after it, which may not have been read
// yet: with s the last byte of a block, that byte is in the next block, and
// what lies behind the block's end is left over from an earlier read.
TEST(FastPath, SigmaAtTheEndOfABlock) {
  for (const char* after : {"a", ">a", " "}) {
    Converter converter;
    // The block is full of spaces from a document before.
    convert_text(std::string(100, ' '), converter);
    std::string input = "$" + std::string(10, ' ') + "s" + after + "$";
    std::string expected = std::string(10, ' ') + (after[0] == ' ' ? "&sigmaf; " : "&sigma;");
    if (after[0] == 'a') expected += "&alpha;";
    if (after[0] == '>') expected += "&#x1f00;";
    for (std::size_t chunk : {std::size_t(12), std::size_t(1), std::size_t(-1)}) {
      EXPECT_EQ(convert_text(input, converter, chunk).output, expected) << after << chunk;
      convert_text(std::string(100, ' '), converter);
    }
  }
}

}  // namespace
