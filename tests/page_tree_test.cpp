// The tree's tags taken at once (start_known, end_known), against start_tag
// and end_tag_of, in the trees that tags of every kind build: the same
// elements open, in the same spaces, with the same ids, and the same
// formatting elements listed.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/page_tree.h"

using namespace polytag;

namespace {

FoldedName name_of(std::string_view word) {
  FoldedName name;
  for (char c : word)
    fold_into(name, c);
  return name;
}

bool same_element(const OpenElement& a, const OpenElement& b) {
  return is_named(a.name, {b.name.bytes, b.name.size}) && a.name.size == b.name.size &&
         a.space == b.space && a.html_point == b.html_point && a.text_point == b.text_point &&
         a.id == b.id && a.special == b.special && a.ends_scope == b.ends_scope &&
         a.sets_mode == b.sets_mode && a.has_lang == b.has_lang && a.says_grc == b.says_grc &&
         a.plain_end == b.plain_end;
}

::testing::AssertionResult same_tree(const PageTree& a, const PageTree& b) {
  if (a.depth != b.depth || a.too_deep != b.too_deep || a.last_id != b.last_id ||
      a.formatting_size != b.formatting_size) {
    return ::testing::AssertionFailure() << "depth " << a.depth << " and " << b.depth;
  }
  for (std::size_t i = 0; i < a.depth; ++i) {
    if (!same_element(a.open[i], b.open[i])) return ::testing::AssertionFailure() << "at " << i;
  }
  for (std::size_t i = 0; i < a.formatting_size; ++i) {
    const FormattingEntry &x = a.formatting[i], &y = b.formatting[i];
    if (x.id != y.id || x.marker != y.marker || !is_named(x.name, {y.name.bytes, y.name.size})) {
      return ::testing::AssertionFailure() << "entry " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

// Tags of every kind the tree tells apart: plain ones, formatting elements,
// lists, tables, SVG and MathML and their points of HTML, a breakout.
const char* const names[] = {
    // clang-format off
    "p", "div", "span", "b", "i", "a", "li", "ul", "dd", "dt", "table", "caption", "colgroup",
    "col", "tbody", "tr", "td", "th", "svg", "math", "mi", "desc", "foreignobject",
    "annotation-xml", "font", "em", "button", "h1", "blockquote", "section", "x-y", "template",
    "body", "img",
    // clang-format on
};

TEST(PageTree, ATagTakenAtOnceDoesWhatTheRulesDo) {
  std::mt19937 random(34);
  auto tree = std::make_unique<PageTree>();
  auto at_once = std::make_unique<PageTree>();
  auto general = std::make_unique<PageTree>();
  int known = 0, known_ends = 0, compared = 0;
  for (int round = 0; round < 300; ++round) {
    *tree = {};
    for (int step = 0; step < 60; ++step) {
      FoldedName name = name_of(names[random() % std::size(names)]);
      // Every start tag, tried both ways from the tree as it stands.
      for (const char* probe : names) {
        FoldedName start = name_of(probe);
        *at_once = *tree;
        if (!start_known(*at_once, known_start(start))) {
          EXPECT_TRUE(same_tree(*tree, *at_once)) << probe << " left at round " << round;
          continue;
        }
        *general = *tree;
        EXPECT_EQ(start_tag(*general, start, {}), TextKind::data) << probe;
        EXPECT_TRUE(same_tree(*general, *at_once)) << probe << " at round " << round;
        ++known;
      }
      // And every end tag.
      for (const char* probe : names) {
        FoldedName end = name_of(probe);
        *at_once = *tree;
        if (!end_known(*at_once, end, known_end(end))) {
          EXPECT_TRUE(same_tree(*tree, *at_once)) << "/" << probe << " left at round " << round;
          continue;
        }
        *general = *tree;
        end_tag_of(*general, end);
        EXPECT_TRUE(same_tree(*general, *at_once)) << "/" << probe << " at round " << round;
        ++known_ends;
      }
      ++compared;
      if (random() % 3 == 0) {
        end_tag_of(*tree, name);
      } else {
        start_tag(*tree, name, {});
      }
    }
  }
  EXPECT_GT(known, compared);  // most of the probes were taken at once
  EXPECT_GT(known_ends, compared);
}

// Where HTML's rules do not hold, or hold with rules of the tag's own,
// start_known declines and leaves the tree as it was.
TEST(PageTree, AStartTagNotTakenAtOnceLeavesTheTree) {
  auto tree = std::make_unique<PageTree>();
  start_tag(*tree, name_of("svg"), {});
  auto copy = std::make_unique<PageTree>(*tree);
  EXPECT_FALSE(start_known(*tree, known_start(name_of("span"))));  // SVG's own span
  EXPECT_TRUE(same_tree(*tree, *copy));
  start_tag(*tree, name_of("desc"), {});
  EXPECT_TRUE(start_known(*tree, known_start(name_of("span"))));  // HTML's again
  for (const char* name : {"b", "a", "svg", "h1", "table", "img", "textarea"}) {
    *copy = *tree;
    EXPECT_FALSE(start_known(*tree, known_start(name_of(name)))) << name;
    EXPECT_TRUE(same_tree(*tree, *copy)) << name;
  }
  // In a table, its parts go by its rules.
  start_tag(*tree, name_of("table"), {});
  *copy = *tree;
  EXPECT_FALSE(start_known(*tree, known_start(name_of("td"))));
  EXPECT_TRUE(same_tree(*tree, *copy));
}

}  // namespace
