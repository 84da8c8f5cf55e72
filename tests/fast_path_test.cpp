// The fast section loop against the one-byte path, which is the reference
// for what every byte does: every set of pending marks, every byte, and
// what follows it, converted both ways to the same output and report.
#include <gtest/gtest.h>

#include <string>

#include "engine/section_steps.h"
#include "engine/translator.h"
#include "tests/conversion.h"

namespace {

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

Conversion both(const std::string& input, bool one_byte_path, OutputForm form, ConverterState& s) {
  s.quote_parity = 0;
  s.one_byte_path = one_byte_path;
  s.steps = &steps_for(form);
  return convert_text(input, s);
}

TEST(FastPath, EveryStateAndByteAsTheOneBytePath) {
  auto fast = new_state();
  auto reference = new_state();
  // What follows the byte: a letter, a follower of s, an ending of s, the
  // escape character, a quotation key, a byte above 127.
  const std::string after[] = {"a", ">", "[", " ", "$", "\"", "\xe9"};
  int compared = 0;
  for (OutputForm form : {OutputForm{false, false}, OutputForm{true, true}}) {
    for (MarkSet marks = 0; marks < 128; ++marks) {
      std::string keys = keys_for(marks);
      for (int c = 0; c < 256; ++c) {
        for (const std::string& next : after) {
          std::string input = "x $b" + keys + std::string(1, static_cast<char>(c)) + next + "ab$";
          Conversion a = both(input, false, form, *fast);
          Conversion b = both(input, true, form, *reference);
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
  for (int i = 0; input.size() < 3 * block_size; ++i)
    input += i % 7 ? ">/a s a|w " : "<^|w sa>$";
  auto fast = new_state();
  auto reference = new_state();
  for (std::size_t chunk : {std::size_t(-1), std::size_t(4093)}) {
    MemorySource in_a{input, chunk}, in_b{input, chunk};
    MemorySink out_a, out_b;
    fast->one_byte_path = false;
    reference->one_byte_path = true;
    convert_document(*fast, in_a.source("a"), out_a.sink("a"));
    convert_document(*reference, in_b.source("b"), out_b.sink("b"));
    EXPECT_EQ(out_a.bytes, out_b.bytes);
    EXPECT_GT(out_a.bytes.size(), 3 * block_size);
  }
}

}  // namespace
