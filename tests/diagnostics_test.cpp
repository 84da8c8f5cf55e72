// Reports: the words for the marks, and the report as polytag prints it.
#include <gtest/gtest.h>

#include "engine/polytag.h"
#include "shell/diagnostics.h"

using namespace std::string_literals;
using namespace polytag;

namespace {

// The value comes as a std::string, so a zero byte inside it, as in the mixed breathings case
// below, reaches the report with its full length.
Report report(ReportKind kind, const char* path, std::int64_t line, std::int64_t column,
              std::string value) {
  Report r;
  r.kind = kind;
  r.path = path;
  r.line = line;
  r.column = column;
  r.value = std::move(value);
  return r;
}

TEST(DescribeMarks, NamesTheCharacterAndTheMarksInTheirOrder) {
  EXPECT_EQ(describe_marks('a', 0), "a with ");
  // Rough comes before smooth whatever the order of the flags. Each mark's word brings its own
  // trailing space, except iota subscript, which ends the text without one.
  EXPECT_EQ(describe_marks('a', SMOOTH | ROUGH), "a with rough smooth ");
  EXPECT_EQ(describe_marks('/', CIRCUMFLEX | GRAVE | ACUTE), "/ with acute grave circumflex ");
  EXPECT_EQ(describe_marks('w', IOTA_SUBSCRIPT | DIAERESIS), "w with diaeresis iota subscript");
  // 127 sets all seven mark bits: 7 bytes for "x with ", 46 for the six words with their spaces
  // and 14 for "iota subscript" make the 67 checked below.
  std::string all = describe_marks('x', 127);
  EXPECT_EQ(all, "x with rough smooth acute grave circumflex diaeresis iota subscript");
  EXPECT_EQ(all.size(), 67u);
}

TEST(DescribeMarks, WritesTheCharacterAsItsRawByte) {
  // Without the s suffix the expected text would end at its leading zero byte and compare as
  // empty.
  EXPECT_EQ(describe_marks(0, ACUTE), "\0 with acute "s);
  EXPECT_EQ(describe_marks(255, ACUTE), "\xff with acute ");
  EXPECT_EQ(describe_marks('\n', ACUTE), "\n with acute ");
  EXPECT_EQ(describe_marks('%', ACUTE), "% with acute ");
}

TEST(ReportText, WritesPrefixAndMessageByteForByte) {
  // The percent signs in path and value must come out unchanged, which fails if either is ever
  // used as a format string.
  EXPECT_EQ(report_text(report(ReportKind::open_for_reading, "sub/50%s.txt", 7, 9, "a%sb%%")),
            "sub/50%s.txt:7:9 Cannot open file a%sb%% for reading");
  EXPECT_EQ(report_text(report(ReportKind::mixed_breathings, "sub/50%s.txt", 7, 9,
                               "\0 with rough smooth "s)),
            "sub/50%s.txt:7:9 Cannot mix different breathings: \0 with rough smooth "s);
}

TEST(ReportText, PrintsPositionsBeyondThirtyTwoBits) {
  // 3000000000 is above 2147483647, so a column narrowed to a signed 32-bit integer would print as
  // negative.
  EXPECT_EQ(report_text(report(ReportKind::read_failed, "big.txt", 1, 3000000000, "big.txt")),
            "big.txt:1:3000000000 Cannot read file big.txt");
}

// The line of a note, as polytag-filter prints it and the packages and the
// page give it: the place, the severity's word, and a warning's name.
TEST(DiagnosticLine, SaysPlaceSeverityMessageAndAWarningsName) {
  EXPECT_EQ(diagnostic_line("a.txt", {3, 7}, Severity::error, nullptr,
                            "Invalid diacritic combination: \\xc3 with acute"),
            "a.txt:3:7: error: Invalid diacritic combination: \\xc3 with acute");
  // An empty path drops its colon too, so the line starts with the place.
  EXPECT_EQ(diagnostic_line("", {1, 2}, Severity::warning, "no-notation", "no notation: ': '"),
            "1:2: warning: no notation: ': ' [no-notation]");
  // A name is passed here as well, but only a warning shows it in brackets.
  EXPECT_EQ(diagnostic_line("-", {2, 1}, Severity::note, "section-opened", "opened here"),
            "-:2:1: note: opened here");
  EXPECT_EQ(diagnostic_line("", {}, Severity::error, nullptr, "too large"),
            "0:0: error: too large");
  Note note{NoteKind::digit_section, report(ReportKind::none, "p.html", 1, 7, "")};
  EXPECT_EQ(diagnostic_line(note),
            "p.html:1:7: warning: " + shown_message(note) + " [digit-section]");
  // An error note takes its message from the report's kind and value, and no bracketed name
  // follows.
  Note error{NoteKind::error, report(ReportKind::read_failed, "p.html", 4, 3000000000, "p.html")};
  EXPECT_EQ(diagnostic_line(error), "p.html:4:3000000000: error: Cannot read file p.html");
}

}  // namespace
