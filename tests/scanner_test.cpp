// The per-file pass: plain text, escape characters, and the source position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/scanner.h"
#include "shell/diagnostics.h"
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
  EXPECT_EQ(result.output, expected + expected);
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
    s.source = bytes.source("reads.txt");
    s.in_next = s.in_end = s.in_block;
    set_position(s, "reads.txt", 1, 1);
  }
  void expect_at(std::int64_t line, std::int64_t column) {
    EXPECT_EQ(current_line(s), line);
    EXPECT_EQ(current_column(s), column);
  }
  MemorySource bytes{"ab\nc", 1};  // one byte a read: every read refills
  std::unique_ptr<ConverterState> state = new_state();
  ConverterState& s = *state;
};

TEST_F(CountedReads, AdvanceOncePerCharacter) {
  EXPECT_EQ(read_counted(s), 'a');
  expect_at(1, 2);
  push_back(s, 'a');
  expect_at(1, 1);
  EXPECT_EQ(read_counted(s), 'a');
  EXPECT_EQ(read_counted(s), 'b');
  expect_at(1, 3);
  EXPECT_EQ(read_counted(s), '\n');
  expect_at(2, 1);
  push_back(s, '\n');
  expect_at(1, 3);
  EXPECT_EQ(read_counted(s), '\n');
  EXPECT_EQ(read_counted(s), 'c');
  expect_at(2, 2);
}

TEST_F(CountedReads, EndOfInputStaysAndCountsNothing) {
  for (int i = 0; i < 4; ++i)
    read_counted(s);
  EXPECT_EQ(read_counted(s), end_of_input);
  push_back(s, end_of_input);
  expect_at(2, 2);
  EXPECT_EQ(read_counted(s), end_of_input);
  expect_at(2, 2);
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
  auto s = new_state();
  int reads = 0;
  MemorySink out;
  EXPECT_FALSE(convert_document(*s, {failing_read, &reads, "in.txt"}, out.sink("in.html")));
  EXPECT_EQ(report_text(s->report), "in.txt:2:4 Cannot read file in.txt");
  EXPECT_EQ(out.bytes, "one\n&alpha;&beta;");
  EXPECT_EQ(reads, 2);  // not asked again
}

// Takes the first block it is given and refuses the next.
struct OneBlockSink {
  std::string bytes;
  int refused = 0;
};

bool write_one_block(void* context, const char* bytes, std::size_t size) {
  auto& sink = *static_cast<OneBlockSink*>(context);
  if (!sink.bytes.empty()) return ++sink.refused, false;
  sink.bytes.append(bytes, size);
  return true;
}

TEST(Conversion, WriteErrorStopsWithItsReport) {
  // Enough output for several blocks, and a sink that takes only the first.
  std::string input = "$" + std::string(40000, 'w') + "$\n$<>a$";
  MemorySource in{input};
  OneBlockSink out;
  auto s = new_state();
  EXPECT_FALSE(convert_document(*s, in.source("in.txt"), {write_one_block, &out, "out.html"}));
  EXPECT_EQ(s->report.message, std::string_view("Cannot write file %s"));
  EXPECT_EQ(s->report.value, "out.html");
  EXPECT_EQ(s->report.line, 1);
  EXPECT_EQ(out.refused, 1);
  std::string omegas;
  for (std::size_t i = 0; i < out.bytes.size() / 7; ++i)
    omegas += "&omega;";
  EXPECT_GT(out.bytes.size(), block_size / 2);
  EXPECT_TRUE(out.bytes == omegas) << out.bytes.size() << " bytes are not all omegas";
  // The next document of the run converts as usual.
  EXPECT_EQ(convert_text("$a$", *s).output, "&alpha;");
}

}  // namespace
