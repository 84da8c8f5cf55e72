// The way back's scan of a page on each path this processor has, against
// the one-byte path, which reads the page a byte at a time: the scan finds
// the same stop in every place of a chunk, and the way back writes the
// same bytes, notes and report, with the blocks cut anywhere, inside every
// construct whose reading depends on what came before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/page_scan.h"
#include "engine/test_hooks.h"
#include "tests/memory_io.h"

using namespace polytag;

namespace {

std::vector<SectionPath> scan_paths() {
  std::vector<SectionPath> paths;
  for (SectionPath path : {SectionPath::scalar, SectionPath::sse2, SectionPath::avx2}) {
    if (section_path_available(path)) paths.push_back(path);
  }
  return paths;
}

constexpr TextStops all_bytes() {
  TextStops t;
  for (bool& stop : t.stop)
    stop = true;
  return t;
}

// The kinds of set the tokenizer scans for: few bytes, with and without the
// bytes from 0x80, as many as fit, and one that does not fit.
const ScanStops stop_sets[] = {
    scan_stops(text_stops("<&", true)),
    scan_stops(text_stops("-", false)),
    scan_stops(text_stops("", false)),
    scan_stops(text_stops(" \t\n\r\f>&", true)),
    scan_stops(text_stops(" \t\n\r\f>&=", true)),
    scan_stops(all_bytes()),
};

TEST(PageScan, FindsTheStopOfEverySetInEveryPlace) {
  std::vector<SectionPath> paths = scan_paths();
  FindStop table = choose_page_scan(SectionPath::scalar);
  int checked = 0;
  for (const ScanStops& stops : stop_sets) {
    for (int byte = 0; byte < 256; ++byte) {
      // A chunk of bytes that stop nowhere, but for `byte` at `at`, read
      // from `from` to `end`: every place in two vectors and their tails.
      unsigned char chunk[70];
      for (unsigned char& c : chunk)
        c = 'a';
      for (std::size_t at = 0; at < sizeof chunk; ++at) {
        chunk[at] = static_cast<unsigned char>(byte);
        for (std::size_t from : {std::size_t{0}, std::size_t{1}, at}) {
          for (std::size_t end : {sizeof chunk, at + 1, at, std::size_t{33}}) {
            if (from > end || end > sizeof chunk) continue;
            const unsigned char* expected = table(chunk + from, chunk + end, stops);
            for (SectionPath path : paths) {
              const unsigned char* found = choose_page_scan(path)(chunk + from, chunk + end, stops);
              ASSERT_EQ(found - chunk, expected - chunk)
                  << "path " << int(path) << " byte " << byte << " at " << at;
              ++checked;
            }
          }
        }
        chunk[at] = 'a';
      }
    }
  }
  EXPECT_GT(checked, 6 * 256 * 70 * 3);
}

TEST(PageScan, ATableSetThatDoesNotFitIsReadThroughItsTable) {
  EXPECT_TRUE(stop_sets[0].fits);
  EXPECT_TRUE(stop_sets[3].fits);
  EXPECT_FALSE(stop_sets[4].fits);
  EXPECT_FALSE(stop_sets[5].fits);
}

struct Outcome {
  bool done;
  std::string output, notes;
  Report report;
};

Outcome reverse(std::string_view page, SectionPath path, std::size_t chunk) {
  Converter converter{Options{}};
  set_section_path(converter, path);
  MemorySource in{page, chunk};
  MemorySink out;
  MemoryNotes notes;
  NoteSink sink = notes.sink();
  bool done = converter.reverse(in.source("in.html"), out.sink("out.txt"), &sink);
  return {done, out.bytes, notes.lines, converter.report()};
}

std::string deep(int elements) {
  std::string page;
  for (int i = 0; i < elements; ++i)
    page += "<div>";
  return page + "&alpha;";
}

// Pages whose reading turns on what came before: comments, a script's
// escapes, CDATA, raw text and RCDATA, references and UTF-8 in text and in
// values, the escape character, tags of every shape, the points where HTML
// comes back in SVG and MathML, a noscript's markup, tables, and a tree too
// deep to follow.
const std::string pages[] = {
    "<p class=\"t\">Some english words.</p>\n<li>&alpha; and $ and $$</li>\n",
    "<!-- &alpha; --> &beta; <!--> &gamma; <!---> x --> &delta;",
    "<script>a<b &alpha; </script> &beta;",
    "<script><!--<script>&alpha;</script>&beta;--></script>&gamma;</script>&delta;",
    "<svg><![CDATA[&alpha;]]>&beta;</svg><![CDATA[&gamma;]]>&delta;",
    "<math><mi>&alpha;</mi><annotation-xml encoding=\"text/html\"><style>&beta;</style>"
    "</annotation-xml></math><style>&gamma;</style>",
    "<svg><foreignObject><p>&alpha;</p></foreignObject><font color=red>&beta;</font>&gamma;",
    "<textarea>&alpha;<b>&beta;</textarea><title>&gamma;</title><xmp>&delta;</xmp>",
    "<noscript><p>&alpha;</p></noscript>&beta;<noscript><style></noscript>&gamma;",
    "<table><td>&alpha;<tr><td>&beta;</table><caption>&gamma;",
    "ἄνδρα μοι ἔννεπε, \xce\xb1\xff\xe1\xbc\x84 &#x1f04;&#945;&sigmaf;",
    "<p title=\"&alpha;\" data-x='&beta;' alt=&gamma; href=\"&delta;\" src=&epsilon;>",
    "<p title=\"\xce\xb1\" class=t id= x lang =grc>&zeta;</p>",
    "<svg /><style>&alpha;</style><svg a=\"1\" /><style>&beta;</style>",
    "<svg a=1/><style>&alpha;</style></svg><svg //><style>&beta;</style>",
    "<svg / ><style>&alpha;</style></svg><svg a= /><style>&beta;</style>",
    "<p =x><p a\"b='c'><p a=b=c><br/><br//><a/b>&alpha;</p foo=\"x\">",
    "<P CLASS=\"T\">&Alpha;</P><SCRIPT>&beta;</SCRIPT>&gamma;<Svg><Title>&delta;",
    "<plaintext>&alpha;</plaintext>&beta;",
    "<p$ x>&alpha;<p x$=y>&beta;<p x=\"$\">&gamma;<p x=$>&delta;",
    // The escape character in each part of a tag read whole, after plain text.
    "x<p$ x>x<p x$=y>x<p x$y=z>x<p x=\"$\">x<p x='a$'>x<p x=a$b>x<p x$>x<p x $>x</p$>x",
    "<?php &alpha; ?>&beta;<!x &gamma;>&delta;</1 &epsilon;>&zeta;</>&eta;<",
    "<verylongelementnamethatgoesonandon>&alpha;</verylongelementnamethatgoesonandon>",
    // End tags of the current element after plain text (no run open): its
    // name with '$', in another case, with more before its '>', of a
    // formatting element, one word long and more, and beside names it begins.
    "<xy$>x</xy$>&beta;<div$ a>x</div$>&delta;<p>x</p$>&epsilon;<q$>&zeta; x</q$>&eta;",
    "<p>x</P>&beta;<p>x</p >&delta;<p>x</p/>&epsilon;<b>x</b>&eta;</b>x</b>&theta;",
    "<abcdefgh>x</abcdefgh><abcdefghi>x</abcdefghi>x</abcdefgh>&delta;",
    "<abcdefghijklmnop>x</abcdefghijklmnop><abcdefghijklmnopq>x</abcdefghijklmnopq>&beta;",
    "<abcdefghijklmnop$>x</abcdefghijklmnop$>&beta;<abcdefgh$>x</abcdefgh$>&gamma;",
    "<pre>x</p>&beta;x</pr>&gamma;x</pre>&delta;<p>x</pa>&zeta;x</html>&eta;",
    "<td>x</td>&beta;<br>x</br>&delta;<body>x</body>&zeta;<svg>x</svg>&eta;",
    deep(1030),
    // Tags again after they were read whole: the same bytes, more or fewer
    // of them, a '>' in a value, another case, a '/' before the '>', a name
    // longer than is kept, an end tag that ended nothing and then ends a
    // cell, and two tags that share a place; each with more bytes after it
    // than a kept tag holds.
    "<p class=\"t\">a</p><p class=\"t\">b</p><p class=\"tt\">c</p><p class=\"t\"x>d</p>"
    "<p class=\"t\">&alpha;</p><p class=\"t\"> &beta;</p> <p class=\"t\"/>&gamma;</p>"
    "                                                                           &delta;",
    "<p a=b>x<p a=b>c=\"d\">&alpha;<p title=\"a>b\">x<p title=\"a>b\">&beta;<p title=\"a\">"
    "<P CLASS=\"T\">x</P><P CLASS=\"T\">&gamma;</P><p title=\"a\">&delta;"
    "                                                                           &epsilon;",
    "<svg/><style>&alpha;</style><svg/><style>&beta;</style><br/>x<br/>x</br>x</br>&gamma;"
    "<abcdefghijklmnopqrstuvwxyz>x<abcdefghijklmnopqrstuvwxyz>&delta;"
    "</abcdefghijklmnopqrstuvwxyz>x</abcdefghijklmnopqrstuvwxyz>&epsilon;"
    "                                                                           &zeta;",
    "</td>x</td><table><tr><td>x</td>&alpha;<td>y</td>&beta;</table></td>&gamma;"
    "<p class=\"t\"><ak>x<p class=\"t\"><ak>&delta;</ak>x</ak>&epsilon;<font color=red>"
    "x<font color=red>&zeta;<svg><font color=red>&eta;</svg><font color=red>&theta;"
    "                                                                           &iota;",
    // Start tags met again where the tree takes them at once, and where it
    // does not: in SVG and MathML and at their points of HTML, after
    // formatting elements closed, in a p, and too deep to follow.
    "<div class=\"t\">x<div class=\"t\">x<svg><div class=\"t\">&alpha;</svg>&beta;"
    "<math><mi><div class=\"t\">&gamma;<style>&delta;</style></mi></math>"
    "<svg><desc><div class=\"t\"><style>&epsilon;</style></desc><style>&zeta;</style></svg>"
    "<b>x<p class=\"t\">x</b><p class=\"t\">&eta;</p><p class=\"t\">&theta;<p class=\"t\">"
    "<table><p class=\"t\">&iota;<td><p class=\"t\">&kappa;</table>"
    "                                                                           &lambda;",
    // List items and a table's parts met again, outside and inside what they belong to.
    "<td>x<td>y<li>a<li>b<dd>c<dt>d<dd>e<ul><li>f<li>g<div><li>h</div></ul><li><p>x<li>y"
    "<table><td>h<td>&alpha;<col><col><caption><td>&beta;</table><td>&gamma;<tr>&delta;"
    "<svg><li><td>&epsilon;</svg><math><mi><li><td>&zeta;</mi></math><li><td>&eta;"
    "                                                                           &theta;",
    // End tags met again that end what is open below, nothing, or what a
    // table holds, and after a noscript that cannot be told.
    "</td>x</td><div><span>x</td>y</span>&alpha;</div></x-y>x</x-y><x-y><b>x</x-y>&beta;"
    "<table><tr><td>x</td></td>&gamma;</tr></td></table></td></x-y><svg></td></x-y>&delta;"
    "</svg></td><noscript><style></noscript>x</td>&epsilon;"
    "                                                                           &zeta;",
    [] {
      std::string page;
      for (int i = 0; i < 1030; ++i)
        page += "<div class=\"t\">x";
      return page + "&alpha;                                  &beta;";
    }(),
};

TEST(PageScan, TheWayBackWritesWhatTheOneBytePathWrites) {
  std::vector<SectionPath> paths = scan_paths();
  paths.push_back(SectionPath::fastest);
  int compared = 0;
  for (const std::string& page : pages) {
    // The page after a few bytes, so that the blocks end in every place of it.
    for (std::size_t before = 0; before < 8; ++before) {
      std::string shifted = std::string(before, 'x') + page;
      for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                std::size_t{31}, static_cast<std::size_t>(-1)}) {
        Outcome one_byte = reverse(shifted, SectionPath::one_byte, chunk);
        for (SectionPath path : paths) {
          Outcome o = reverse(shifted, path, chunk);
          ASSERT_EQ(o.output, one_byte.output) << shifted << " path " << int(path);
          EXPECT_EQ(o.notes, one_byte.notes) << shifted;
          EXPECT_EQ(o.done, one_byte.done);
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, static_cast<int>(std::size(pages) * 8 * 6 * paths.size()));
}

// A '/' before a tag's '>' closes it itself after white space as well: SVG
// ends there, and the style after it is HTML's raw text.
TEST(PageScan, ASlashAfterWhiteSpaceClosesTheTagItself) {
  struct Case {
    const char* page;
    const char* back;
  } cases[] = {
      {"<svg /><style>&alpha;</style>", "<svg /><style>&alpha;</style>"},
      {"<svg a=\"1\" /><style>&alpha;</style>", "<svg a=\"1\" /><style>&alpha;</style>"},
      {"<svg //><style>&alpha;</style>", "<svg //><style>&alpha;</style>"},
      {"<svg / ><style>&alpha;</style>", "<svg / ><style>$a$</style>"},
      {"<svg a=1/><style>&alpha;</style>", "<svg a=1/><style>$a$</style>"},
  };
  std::vector<SectionPath> paths = scan_paths();
  paths.push_back(SectionPath::one_byte);
  for (const Case& c : cases) {
    for (SectionPath path : paths)
      EXPECT_EQ(reverse(c.page, path, std::size_t(-1)).output, c.back) << c.page;
  }
}

}  // namespace
