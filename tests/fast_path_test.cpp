// The fast section loop against the one-byte path, which says
// what every byte does: every set of pending marks, every byte, and
// what follows it, converted both ways to the same output and report.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/test_hooks.h"
#include "engine/notation_views.h"
#include "tests/conversion.h"

using namespace polytag;

namespace {

constexpr std::size_t MiB = 1 << 20;

// Mark keys that make `marks` pending, breathings last, so that the state
// is reached when a rule allows it; empty when a mark has no key.
std::string keys_for(MarkSet marks, NotationKind notation) {
  std::string keys;
  MarkSet typed = 0;
  for (MarkSet breathings : {0, SMOOTH | ROUGH}) {
    for (int c = 0; c < 128; ++c) {
      MarkSet mark = mark_of_key(c, notation);
      if (!mark || !(marks & mark) || ((mark & (SMOOTH | ROUGH)) != 0) != (breathings != 0))
        continue;
      keys += static_cast<char>(c);
      typed |= mark;
    }
  }
  return typed == marks ? keys : std::string();
}

Options with(OutputForm form, NotationKind notation) {
  Options options;
  options.form = form;
  options.notation = notation;
  return options;
}

struct Setting {
  OutputForm form;
  NotationKind notation;
  MarkSet mark_sets;
};

TEST(FastPath, EveryStateAndByteAsTheOneBytePath) {
  // What follows the byte: a letter, a follower of s, an ending of s, the
  // escape character, a quotation key, a byte above 127; and in the
  // extended notation a code key, its codes for a letter and a bracket,
  // and a dot below. The extended notation's marks keep the fast loop out
  // until a letter takes them: after them fewer followers tell.
  const std::vector<std::string> after = {"a",    ">", "[",  " ",  "$", "\"",
                                          "\xe9", "#", "#2", "#>", "?a"};
  const std::vector<std::string> after_new_marks = {"a", " ", "#>"};
  const NotationKind standard = NotationKind::standard, extended = NotationKind::extended;
  const Setting runs[] = {{{false, false}, standard, 128},
                          {{true, true}, standard, 128},
                          {{false, false, true}, standard, 128},
                          {{false, false}, extended, 1024},
                          {{true, false, true}, extended, 1024}};
  int compared = 0;
  for (const Setting& run : runs) {
    // Two runs in step: their quotation marks pair alike.
    Converter fast(with(run.form, run.notation));
    Converter one_byte(with(run.form, run.notation));
    set_one_byte_path(one_byte, true);
    for (MarkSet marks = 0; marks < run.mark_sets; ++marks) {
      std::string keys = keys_for(marks, run.notation);
      if (marks != 0 && keys.empty()) continue;
      for (int c = 0; c < 256; ++c) {
        for (const std::string& next : marks < 128 ? after : after_new_marks) {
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
  EXPECT_EQ(compared, (5 * 128 * 11 + 2 * 896 * 3) * 256);
}

// Long sections cross the input block and fill the output block: the
// stretches end where they must; a code is read across a block's end.
TEST(FastPath, AcrossBlocks) {
  const std::pair<NotationKind, std::string> texts[] = {
      {NotationKind::standard, ">/a s a|w "},
      {NotationKind::extended, ">/a s#2 ##1 s#> ?_>/a #22 "},
  };
  for (const auto& [notation, text] : texts) {
    std::string input = "$";
    for (int i = 0; input.size() < 3 * MiB; ++i)
      input += i % 7 ? text : "<^|w sa>$";
    Converter fast(with({}, notation));
    Converter one_byte(with({}, notation));
    set_one_byte_path(one_byte, true);
    for (std::size_t chunk : {std::size_t(-1), std::size_t(4093), std::size_t(7)}) {
      Conversion a = convert_text(input, fast, chunk);
      Conversion b = convert_text(input, one_byte, chunk);
      EXPECT_EQ(a.output, b.output);
      EXPECT_EQ(a.status, 0);
      EXPECT_GT(a.output.size(), 3 * MiB);
    }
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
