// The fast section loop against the one-byte path, which says
// what every byte does: every set of pending marks, every byte, and
// what follows it, converted both ways to the same output and report.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/notation_views.h"
#include "engine/test_hooks.h"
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

// The paths the fast loop can take on this processor, each forced in turn.
std::vector<SectionPath> fast_paths() {
  std::vector<SectionPath> paths;
  for (SectionPath path : {SectionPath::scalar, SectionPath::sse2, SectionPath::avx2}) {
    if (section_path_available(path)) paths.push_back(path);
  }
  return paths;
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
  // A vector step takes whole chunks, and one byte more, after the first
  // bytes of a stretch: the states are met at every place in a chunk, and
  // a chunk ends inside the keys.
  const std::string tail = "gdezhqiklmnxoprtufcywgdezhqiklmnxoprtufcywab";
  int compared = 0;
  for (SectionPath path : fast_paths()) {
    bool vector = path != SectionPath::scalar;
    for (const Setting& run : runs) {
      // Two runs in step: their quotation marks pair alike.
      Converter fast(with(run.form, run.notation));
      set_section_path(fast, path);
      Converter one_byte(with(run.form, run.notation));
      set_one_byte_path(one_byte, true);
      for (MarkSet marks = 0; marks < run.mark_sets; ++marks) {
        std::string keys = keys_for(marks, run.notation);
        if (marks != 0 && keys.empty()) continue;
        for (int c = 0; c < 256; ++c) {
          for (const std::string& next : marks < 128 ? after : after_new_marks) {
            std::string lead =
                vector ? std::string(vector_step_lead + (c + 3 * marks + next.size()) % 37, 'b')
                       : "";
            std::string input = "x $b" + lead + keys + std::string(1, static_cast<char>(c)) + next +
                                (vector ? tail : "ab") + "$";
            Conversion a = convert_text(input, fast);
            Conversion b = convert_text(input, one_byte);
            ASSERT_EQ(a.output, b.output) << testing::PrintToString(input);
            ASSERT_EQ(a.report, b.report) << testing::PrintToString(input);
            ++compared;
          }
        }
      }
    }
  }
  EXPECT_EQ(compared, static_cast<int>(fast_paths().size()) * (5 * 128 * 11 + 2 * 896 * 3) * 256);
}

// Each place in a chunk, and the end of a chunk, falls inside each kind of
// sequence: marks before a letter (and far from it), an s and the byte
// that decides its form, a code, the word kai and a pair key, a
// quotation, a letter without a row for its marks, a byte above 127.
TEST(FastPath, ChunkEndsInsideSequences) {
  const std::pair<NotationKind, std::string> texts[] = {
      {NotationKind::standard, "<^|w"},
      {NotationKind::standard, ">/a s"},
      {NotationKind::standard, "s>a"},
      {NotationKind::standard, "s "},
      {NotationKind::standard, "&\"ss\""},
      {NotationKind::standard, "[[s]]--"},
      {NotationKind::standard, ">/b"},
      {NotationKind::standard, "\xce\xb1s;"},
      {NotationKind::extended, "s#2"},
      {NotationKind::extended, "#22?_>/a"},
      {NotationKind::extended, "_a s#>"},
      // Marks stay pending over bytes that are no letters, across a chunk.
      {NotationKind::standard, ">" + std::string(20, ' ') + "/a"},
      {NotationKind::standard, "|1234567890123456789012345678901234^w"},
  };
  // XML's kai fills a fast step's slot; NFD's marked letters are longer
  // than one 16-byte copy.
  const OutputForm forms[] = {{false, false},       {true, false},
                              {false, true},        {true, false, true},
                              {false, false, true}, {false, false, false, true}};
  int compared = 0;
  for (SectionPath path : fast_paths()) {
    for (const auto& [notation, text] : texts) {
      for (OutputForm form : forms) {
        Converter fast(with(form, notation));
        set_section_path(fast, path);
        Converter one_byte(with(form, notation));
        set_one_byte_path(one_byte, true);
        for (std::size_t at = 0; at < 70; ++at) {
          std::string input =
              "$" + std::string(vector_step_lead + at, 'a') + text + std::string(40, 'b') + "$";
          Conversion a = convert_text(input, fast);
          Conversion b = convert_text(input, one_byte);
          ASSERT_EQ(a.output, b.output) << testing::PrintToString(input);
          ASSERT_EQ(a.report, b.report) << testing::PrintToString(input);
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, static_cast<int>(fast_paths().size()) * 13 * 6 * 70);
}

// Long sections cross the input block and fill the output block: the
// stretches end where they must, the longest texts (kai in XML fills its
// slot) among them; a code is read across a block's end.
TEST(FastPath, AcrossBlocks) {
  struct Run {
    NotationKind notation;
    OutputForm form;
    std::string text;
  };
  const Run runs[] = {
      {NotationKind::standard, {}, ">/a s a|w "},
      {NotationKind::standard, {false, false, false, true}, std::string(40, '&') + ">/a s "},
      {NotationKind::extended, {}, ">/a s#2 ##1 s#> ?_>/a #22 "},
  };
  for (const Run& run : runs) {
    std::string input = "$";
    for (int i = 0; input.size() < 3 * MiB; ++i)
      input += i % 7 ? run.text : "<^|w sa>$";
    Converter one_byte(with(run.form, run.notation));
    set_one_byte_path(one_byte, true);
    for (std::size_t chunk : {std::size_t(-1), std::size_t(4093), std::size_t(7)}) {
      Conversion b = convert_text(input, one_byte, chunk);
      for (SectionPath path : fast_paths()) {
        Converter fast(with(run.form, run.notation));
        set_section_path(fast, path);
        Conversion a = convert_text(input, fast, chunk);
        EXPECT_EQ(a.output, b.output);
        EXPECT_EQ(a.status, 0);
        EXPECT_GT(a.output.size(), 3 * MiB);
      }
    }
  }
}

// s is medial or final by the byte after it, which may not have been read
// yet: with s the last byte of a block, that byte is in the next block, and
// what lies behind the block's end is left over from an earlier read.
TEST(FastPath, SigmaAtTheEndOfABlock) {
  for (SectionPath path : fast_paths()) {
    for (std::size_t spaces : {10, 40, 100, 131}) {
      for (const char* after : {"a", ">a", " "}) {
        Converter converter;
        set_section_path(converter, path);
        // The block is full of spaces from a document before.
        convert_text(std::string(100, ' '), converter);
        std::string input = "$" + std::string(spaces, ' ') + "s" + after + "$";
        std::string expected =
            std::string(spaces, ' ') + (after[0] == ' ' ? "&sigmaf; " : "&sigma;");
        if (after[0] == 'a') expected += "&alpha;";
        if (after[0] == '>') expected += "&#x1f00;";
        for (std::size_t chunk : {spaces + 2, std::size_t(1), std::size_t(-1)}) {
          EXPECT_EQ(convert_text(input, converter, chunk).output, expected) << after << chunk;
          convert_text(std::string(100, ' '), converter);
        }
      }
    }
  }
}

}  // namespace
