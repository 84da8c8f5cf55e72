// The document loop: plain text, escape characters, the place of a report,
// and a conversion or way back that cannot read or write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "shell/diagnostics.h"
#include "tests/conversion.h"
#include "tests/memory_io.h"

using namespace std::string_literals;
using polytag::ReportKind;

namespace {

TEST(DocumentLoop, CopiesPlainTextAndEscapes) {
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

TEST(DocumentLoop, CopiesEveryByteOutsideSections) {
  std::string input, expected;
  for (int c = 0; c < 256; ++c) {
    expected += static_cast<char>(c);
    input += static_cast<char>(c);
    if (c == '$') input += '$';
  }
  Conversion result = convert_text(input + input);
  EXPECT_EQ(result.output, expected + expected);
  EXPECT_EQ(result.report, "");
}

// A report names the position just after the character it is about: every
// character before it counted once, also across the blocks the input is read in.
TEST(DocumentLoop, ReportsTheColumnAfterTheCharacter) {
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

// Every byte counts once, however often it is looked at: also when it is
// given back across the end of a block, here with one byte a read.
TEST(DocumentLoop, CountsEveryByteOnceInShortReads) {
  struct {
    std::string input, report;
  } cases[] = {
      {"ab\n$<>c", "doc.txt:2:5 Cannot mix different breathings: c with rough smooth "},
      {"$s\n<>a$", "doc.txt:2:4 Cannot mix different breathings: a with rough smooth "},
      {"$--\n[[\n<>a$", "doc.txt:3:4 Cannot mix different breathings: a with rough smooth "},
      {"x$$\n$a-\n</\\e", "doc.txt:3:5 Cannot mix different accents: e with rough acute grave "},
  };
  for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(-1)}) {
    for (const auto& c : cases) {
      polytag::Converter converter;
      EXPECT_EQ(convert_text(c.input, converter, chunk).report, c.report) << c.input << chunk;
    }
  }
}

// A report's line counts every line end before it: more in one place of a
// stretch of 64 bytes than a byte can count, and lines of every length,
// whichever the blocks' cuts.
TEST(Conversion, ReportsTheLineAfterLinesOfEveryLength) {
  std::string input;
  for (int i = 0; i < 300; ++i)
    input += std::string(63, 'x') + "\n";
  for (int size = 0; size < 200; ++size)
    input += std::string(size, 'x') + "\n";
  input += "$<>a$";
  for (std::size_t chunk : {std::size_t(-1), std::size_t(4093), std::size_t(63)}) {
    polytag::Converter converter;
    MemorySource in{input, chunk};
    MemorySink out;
    EXPECT_FALSE(converter.convert(in.source("in.txt"), out.sink("out.html")));
    EXPECT_EQ(converter.report().line, 501) << chunk;
    EXPECT_EQ(converter.report().column, 5) << chunk;
  }
}

// The caller's source and sink can fail; the engine stops with a report
// that names them, and has offered the sink everything before the failure.
std::ptrdiff_t failing_read(void* context, unsigned char* block, std::size_t) {
  auto& reads = *static_cast<int*>(context);
  if (reads++ > 0) return -1;
  std::memcpy(block, "one\n$ab", 7);
  return 7;
}

TEST(Conversion, ReadErrorStopsWithItsReport) {
  polytag::Converter converter;
  int reads = 0;
  MemorySink out;
  EXPECT_FALSE(converter.convert({failing_read, &reads, "in.txt"}, out.sink("in.html")));
  EXPECT_EQ(report_text(converter.report()), "in.txt:2:4 Cannot read file in.txt");
  EXPECT_EQ(out.bytes, "one\n&alpha;&beta;");
  EXPECT_EQ(reads, 2);  // not asked again
}

// A sink that refuses a write stops the conversion wherever it stands: in
// a section, in a long run of plain text, at the last block. Everything
// the sink took is the output's first bytes, and the next document of the
// run converts as usual.
TEST(Conversion, WriteErrorStopsWithItsReport) {
  std::string prose;
  while (prose.size() < 200000)
    prose += "Some English prose.\n";
  struct {
    std::string input;
    std::size_t refuse_after;
  } cases[] = {
      {"$" + std::string(400000, 'w') + "$\n$<>a$", std::size_t(65536)},
      {prose, 0},
      {prose, std::size_t(65536)},
      {prose + "$a$", prose.size()},
      {"<style>" + prose + "</style>$a$", 100},
  };
  for (const auto& c : cases) {
    for (std::size_t chunk : {std::size_t(-1), std::size_t(4093)}) {
      polytag::Converter converter;
      MemorySource in{c.input, chunk};
      MemorySink out;
      out.refuse_after = c.refuse_after;
      EXPECT_FALSE(converter.convert(in.source("in.txt"), out.sink("out.html")));
      const polytag::Report& report = converter.report();
      EXPECT_EQ(report.kind, ReportKind::write_failed);
      EXPECT_EQ(report.value, "out.html");
      EXPECT_GE(report.line, 1) << chunk;
      EXPECT_EQ(out.refused, 1);
      polytag::Converter reference;
      std::string whole = convert_text(c.input, reference).output;
      EXPECT_EQ(whole.compare(0, out.bytes.size(), out.bytes), 0);
      EXPECT_EQ(convert_text("$a$", converter).output, "&alpha;");
    }
  }
}

// A sink that asks for smaller blocks gets the same bytes, in writes of
// that size (no smaller than 16 KiB, no larger than 1 MiB), from a
// conversion's sections and plain runs and from the way back.
TEST(Conversion, WritesInTheBlocksTheSinkAsks) {
  std::string dense, prose, greek;
  while (dense.size() < 300000)
    dense += "$m^hnin >/aeide qe\\a Phlh=i/adew >Acil^hos$ ";
  while (prose.size() < 3000000)
    prose += "Some English prose.\n";
  while (greek.size() < 3000000)
    greek += "\u03bc\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5, ";
  struct {
    std::size_t asked, written;
  } blocks[] = {{0, 1 << 20},       {1, 1 << 14},       {20000, 20000},
                {1 << 16, 1 << 16}, {1 << 20, 1 << 20}, {4 << 20, 1 << 20}};
  auto run = [](const std::string& input, bool back, std::size_t block) {
    polytag::Converter converter;
    MemorySource in{input};
    MemorySink out;
    out.block = block;
    if (back) {
      EXPECT_TRUE(converter.reverse(in.source("in.html"), out.sink("out.txt")));
    } else {
      EXPECT_TRUE(converter.convert(in.source("in.txt"), out.sink("out.html")));
    }
    return out;
  };
  for (const auto& [input, back] : {std::pair{dense, false}, {prose, false}, {greek, true}}) {
    std::string whole = run(input, back, 0).bytes;
    for (auto [asked, written] : blocks) {
      MemorySink out = run(input, back, asked);
      EXPECT_EQ(out.bytes, whole) << asked;
      EXPECT_LE(out.largest, written + 32) << asked;
      EXPECT_GE(out.largest, written - 2048) << asked;
    }
  }
}

// The way back, too: a sink that refuses a write stops it wherever it
// stands, in a run of Greek longer than the output block or in the page's
// own bytes; what the sink took is the beginning of the whole output, and
// the next document of the run comes back as usual.
TEST(WayBack, WriteErrorStopsWithItsReport) {
  std::string greek, page;
  while (greek.size() < 3000000)
    greek += "\u03bc\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5, ";
  while (page.size() < 3000000)
    page += "<p title=\"x\">Some English prose.</p>\n";
  struct {
    std::string input;
    std::size_t refuse_after;
  } cases[] = {{greek, 0}, {greek, std::size_t(1) << 20}, {page, std::size_t(1) << 20}};
  auto reverse = [](polytag::Converter& converter, std::string_view input, std::size_t chunk,
                    MemorySink& out) {
    MemorySource in{input, chunk};
    return converter.reverse(in.source("in.html"), out.sink("out.txt"));
  };
  for (const auto& c : cases) {
    for (std::size_t chunk : {std::size_t(-1), std::size_t(4093)}) {
      polytag::Converter converter;
      MemorySink out;
      out.refuse_after = c.refuse_after;
      EXPECT_FALSE(reverse(converter, c.input, chunk, out));
      EXPECT_EQ(converter.report().kind, ReportKind::write_failed);
      EXPECT_EQ(converter.report().value, "out.txt");
      EXPECT_EQ(out.refused, 1);
      polytag::Converter reference;
      MemorySink whole;
      EXPECT_TRUE(reverse(reference, c.input, chunk, whole));
      EXPECT_GT(whole.bytes.size(), out.bytes.size());
      EXPECT_EQ(whole.bytes.compare(0, out.bytes.size(), out.bytes), 0);
      MemorySink next;
      EXPECT_TRUE(reverse(converter, "\u03b1", chunk, next));
      EXPECT_EQ(next.bytes, "$a$");
    }
  }
}

}  // namespace
