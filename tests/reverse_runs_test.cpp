// The way back's runs taken at once against the same runs taken a
// character at a time (the one-byte path, a test hook): on pages written
// by hand at the edges of what is taken at once, and on polytag's own
// outputs of every form, in both notations, cut into reads of every size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/test_hooks.h"
#include "tests/conversion.h"

using namespace polytag;

namespace {

struct Back {
  bool done = false;
  std::string output, notes;
  ReportKind report = ReportKind::none;
};

Back reverse(std::string_view page, const Options& options, bool one_at_a_time, std::size_t chunk,
             std::size_t refuse_after = static_cast<std::size_t>(-1)) {
  Converter converter(options);
  set_one_byte_path(converter, one_at_a_time);
  MemorySource in{page, chunk};
  MemorySink out;
  out.refuse_after = refuse_after;
  MemoryNotes notes;
  NoteSink sink = notes.sink();
  Back b;
  b.done = converter.reverse(in.source("page.html"), out.sink("page.txt"), &sink);
  b.output = out.bytes;
  b.notes = notes.lines;
  b.report = converter.report().kind;
  return b;
}

// Both ways alike, for every size of read in `chunks`; how many were compared.
int expect_alike(std::string_view page, const Options& options,
                 const std::vector<std::size_t>& chunks) {
  int compared = 0;
  Back reference = reverse(page, options, true, static_cast<std::size_t>(-1));
  for (std::size_t chunk : chunks) {
    Back fast = reverse(page, options, false, chunk);
    EXPECT_EQ(fast.output, reference.output) << "page: " << page << "\nreads of " << chunk;
    EXPECT_EQ(fast.notes, reference.notes) << "page: " << page << "\nreads of " << chunk;
    EXPECT_EQ(fast.done, reference.done);
    EXPECT_EQ(fast.report, reference.report);
    ++compared;
  }
  return compared;
}

std::vector<std::size_t> every_read_size() {
  std::vector<std::size_t> chunks = {static_cast<std::size_t>(-1)};
  for (std::size_t chunk = 1; chunk <= 17; ++chunk)
    chunks.push_back(chunk);
  return chunks;
}

Options in(NotationKind notation, Elision elision = Elision::psili) {
  Options options;
  options.notation = notation;
  options.elision = elision;
  return options;
}

TEST(ReverseRuns, PagesAtTheEdgesAsOneAtATime) {
  const std::string many_spaces(300, ' ');
  std::string many_marks;
  for (int i = 0; i < 200; ++i)
    many_marks += "\u0301";
  // clang-format off
  const std::string pages[] = {
      "ἄνδρα μοι ἔννεπε, μοῦσα, πολύτροπον, ὃς μάλα πολλὰ\nπλάγχθη",
      "<p>μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος</p>",
      // s before a space, a sign and the end; ς before a letter; capitals.
      "λόγοσ λόγος σ ς σα ςα σ. ς, λόγοσ\nΣΟΦΙΑ ἔστ’ ὦ",
      // Marks that combine, that do not, and more than a run keeps.
      "α\u0301 ε\u0313\u0301 ο\u0301\u0301 ά\u0301 ᾳ\u0345 α" + many_marks + " β",
      "ω\u0308\u0301\u0342 ι\u0314\u0300 α\u0323 ο\u0485",
      // References, whole and broken, and at a block's end.
      "&alpha;&beta;&#x1f04;&#945;&#X3b1; &sigmaf;&sigma;&amp;&lt; &alpha &#x1f04 &; &#;",
      "&tau;&omicron;&#x1f7B;&tau;&omicron;&iota;&sigmaf; &#x1f10;&pi;&alpha;&upsilon;&chi;",
      // Elision, signs, quotation marks and the escape character.
      "ἀλλʼ ὑπʼ ἐλπίδων δ’ ἔφη κἀγώ οὗτος· τί; “λόγος” \"α\" α$β α $ β $$",
      "α·β α\u0387β α\u037eβ α;β α&#x37e;β &amp;&#x37e; α᾿ α῾ ᾽α",
      // s before a line's end, a sign or a space, with letters after them.
      "λόγοσ\nα λόγος\nα λόγοσ\tα λόγοσ·α λόγος· α λόγοσ ʼα λόγοσ, α λόγοσ\n\nα σ\nς\nα",
      // Signs and spaces, then a byte that ends the run, then a letter: a
      // full stop at a line's end; signs as references; more than are
      // taken at once; a tag, the escape character.
      "λόγοσ·\nα λόγος.\nα λόγοσ, \nβ σ;\tγ ς·\rδ λόγοσ&#x387;\nε λόγοσ·&#x387;·\nζ "
      "λόγοσ· <b>η λόγοσ·$θ α. . . . . . . . . \nβ α. . . . . . . .\nβ αʼ\nβ α€\nβ",
      // A line's end, then what stands outside between two runs (signs,
      // spaces, lines, characters that are no Greek), then a letter; and
      // what does not stand so: the escape character, a reference, a tag,
      // a quotation mark, a mark, Greek, a byte that is not UTF-8, more
      // than are taken at once.
      "λόγος\nʼ \nλόγοσ\n· \nα σ\nʼ, \nβ ς\n᾽ \nγ λόγοσ·\nʼ \nʼ \nδ α\nʼ\nβ α\n\n\nβ α\n€ é\tβ "
      "α\nab c\nβ α\n$ \nβ α\n&amp; \nβ α\n&#x301; β α\n&#x37e; β α\n&middot; β "
      "α\n<b> β α\n“ β α\n\u0301 β α\nά β α\n\xce \nβ "
      "α\n\u037e \nβ α\n            β α\nʼʼʼʼʼʼ β α\nʼʼʼʼ β α\n\u0387 β α\n— β",
      // Spaces and signs after a run's last letter: kept, then more than fit.
      "α  ,  . β α" + many_spaces + "β α\t\tβ α é β α € β",
      // Bytes that are not UTF-8, and text at the page's structure.
      "α\xce β α\xe1\xbc γ α\xff δ \xce\xb1\xce",
      "<p title=\"ἄνδρα μοι\">λόγος</p><p title='λόγοσ'>x</p><p title=λόγος>y</p>"
      "<textarea>λόγος &alpha;</textarea><title>ἄ</title><a href=\"ἄ\">ἄ</a>"
      "<script>ἄ</script><!-- ἄ --><style>β</style>α<br/>β",
      "<math><annotation-xml encoding=\"text/html\">α</annotation-xml></math>β",
      // Greek without a notation, and the extended notation's characters.
      "ϲ ϛ ϙ ͵α ᾱ ᾰ Ϟ ϡ ͱ ϻ \u0374 \u02b9 ⟨α⟩ ⸢β⸣ 〚γ〛",
  };
  // clang-format on
  // Runs are taken at once only with room before the block's end: each page
  // stands alone, and inside a longer run.
  const std::string around = "ἄνδρα μοι ἔννεπε μοῦσα πολύτροπον ὃς μάλα πολλὰ σ ς λόγοσ\nλόγος\n";
  int compared = 0;
  for (const std::string& alone : pages) {
    for (const std::string& page : {alone, around + alone + around + around}) {
      for (NotationKind notation : {NotationKind::standard, NotationKind::extended}) {
        for (Elision elision :
             {Elision::psili, Elision::apostrophe, Elision::koronis, Elision::modifier})
          compared += expect_alike(page, in(notation, elision), every_read_size());
      }
    }
  }
  EXPECT_EQ(compared, 17 * 2 * 2 * 4 * 18);
}

// More references than the letter loop keeps, in every form that names a
// character of the Greek blocks (and some that name another or nothing),
// so that each place it keeps them in is taken by many: each must still be
// read as the one at a time reads it.
TEST(ReverseRuns, ManyReferencesAsOneAtATime) {
  const char* forms[] = {"&#x%x;", "&#X%X;", "&#x0%x;", "&#%u;", "&#x%x", "&#x%xg;"};
  std::string page = "<p>";
  char reference[32];
  for (const char* form : forms) {
    for (unsigned c : {0x370u, 0x1f00u}) {
      for (unsigned end = c + (c == 0x370u ? 0x90u : 0x100u); c < end; ++c) {
        std::snprintf(reference, sizeof reference, form, c);
        page += reference;
        // A word's end now and then, and characters beside the blocks'.
        if (c % 7 == 0) page += c % 3 ? " " : ", ";
        if (c % 61 == 0) page += "&#x1f0;&#x1f000;&alphaa;&alpha;&nu; &#xb7;";
      }
    }
  }
  page += "</p>";
  int compared = 0;
  for (NotationKind notation : {NotationKind::standard, NotationKind::extended})
    compared += expect_alike(page, in(notation), {std::size_t(-1), 7, 4093});
  EXPECT_EQ(compared, 2 * 3);
}

// A document of words of the notation, from a fixed sequence: letters with
// the marks each can take, s in every place, signs, quotation keys, spaces
// and lines.
std::string words_of_the_notation(std::size_t words) {
  struct Letters {
    std::string_view letters;
    std::vector<std::string_view> marks;
  };
  const Letters kinds[] = {
      {"bgdzqklmnxptfcyBGDQKLMNXPTFCY", {""}},
      {"ahw", {"", "/", "\\", "^", ">", "<", "</", ">^", "|", "^|", "<\\|", "/|"}},
      {"iu", {"", "/", "\\", "^", ">", "<", "</", ">^", "=", "=/", "=\\"}},
      {"eo", {"", "/", "\\", ">", "<", "</", ">\\"}},
      {"r", {"", "<"}},
      {"AEIOW", {"", ">", "<"}},
  };
  const std::string_view between[] = {" ",  " ",   " ",  ", ",    ". ", "; ",  ": ", "' ",
                                      "\"", " - ", "\n", "$ x $", "s ", "s, ", "j"};
  std::string text = "$";
  std::uint32_t seed = 1;
  auto next = [&seed](std::size_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (std::size_t w = 0; w < words; ++w) {
    std::size_t length = 1 + next(7);
    for (std::size_t i = 0; i < length; ++i) {
      const Letters& kind = kinds[next(std::size(kinds))];
      text += kind.marks[next(kind.marks.size())];
      text += kind.letters[next(kind.letters.size())];
      if (next(5) == 0) text += "s";
    }
    text += between[next(std::size(between))];
  }
  return text + "$\n";
}

TEST(ReverseRuns, OwnOutputsAsOneAtATime) {
  const std::string document = words_of_the_notation(3000);
  OutputForm utf8, nfd, xml;
  utf8.utf8 = true;
  nfd.utf8 = nfd.nfd = true;
  xml.xml = true;
  int compared = 0;
  for (NotationKind notation : {NotationKind::standard, NotationKind::extended}) {
    for (OutputForm form : {OutputForm{}, utf8, nfd, xml}) {
      Options options = in(notation);
      options.form = form;
      Conversion page = convert_text(document, options);
      ASSERT_GT(page.output.size(), document.size()) << page.report;
      compared += expect_alike(page.output, in(notation), {std::size_t(-1), 13, 4093});
      // A sink that refuses stops both at the same bytes.
      for (std::size_t refuse_after : {std::size_t(0), std::size_t(7777)}) {
        Back fast = reverse(page.output, in(notation), false, 4093, refuse_after);
        Back one = reverse(page.output, in(notation), true, 4093, refuse_after);
        EXPECT_FALSE(fast.done);
        EXPECT_EQ(fast.report, ReportKind::write_failed);
        EXPECT_EQ(fast.output, one.output);
        EXPECT_EQ(fast.notes, one.notes);
      }
    }
  }
  EXPECT_EQ(compared, 2 * 4 * 3);
}

}  // namespace
