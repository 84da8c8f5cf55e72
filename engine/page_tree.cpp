#include "engine/page_tree.h"

#include <algorithm>
#include <iterator>

#include "engine/tables/page_parsing.h"

namespace polytag {

bool is_named(const FoldedName& name, std::string_view word) {
  return name.size == word.size() && std::string_view(name.bytes, name.size) == word;
}

namespace {

template <std::size_t n>
bool is_one_of(const FoldedName& name, const std::string_view (&words)[n]) {
  return std::any_of(std::begin(words), std::end(words),
                     [&](std::string_view word) { return is_named(name, word); });
}

bool same_name(const FoldedName& a, const FoldedName& b) {
  return a.size == b.size && std::string_view(a.bytes, std::min(a.size, FoldedName::capacity)) ==
                                 std::string_view(b.bytes, std::min(b.size, FoldedName::capacity));
}

const OpenElement* current(const PageTree& tree) {
  return tree.depth ? &tree.open[tree.depth - 1] : nullptr;
}

bool is_html(const OpenElement& e, std::string_view name) {
  return e.space == Space::html && is_named(e.name, name);
}

bool is_special(const OpenElement& e) {
  if (e.space == Space::html) return is_one_of(e.name, special_elements);
  return e.html_point || e.text_point || is_named(e.name, "annotation-xml");
}

bool ends_scope(const OpenElement& e, bool button) {
  if (e.space != Space::html) return is_special(e);
  return is_one_of(e.name, scope_boundaries) || (button && is_named(e.name, "button"));
}

// Where HTML's rules hold again: an HTML element, or a point of SVG or MathML.
bool html_again(const OpenElement& e) {
  return e.space == Space::html || e.html_point || e.text_point;
}

// The deepest open HTML element named `name` within scope, or depth for none.
std::size_t in_scope(const PageTree& tree, std::string_view name, bool button = false) {
  for (std::size_t i = tree.depth; i-- > 0;) {
    if (is_html(tree.open[i], name)) return i;
    if (ends_scope(tree.open[i], button)) break;
  }
  return tree.depth;
}

void pop_to(PageTree& tree, std::size_t index) { tree.depth = std::min(tree.depth, index); }

void push(PageTree& tree, const FoldedName& name, Space space, const TagFacts& facts) {
  if (tree.depth == PageTree::most_open) {
    tree.too_deep = true;
    return;
  }
  OpenElement& e = tree.open[tree.depth++];
  e = {name, space, false, false};
  if (space == Space::svg) e.html_point = is_one_of(name, svg_html_points);
  if (space == Space::math) {
    e.text_point = is_one_of(name, math_text_points);
    e.html_point = is_named(name, "annotation-xml") && facts.html_encoding;
  }
}

// HTML's "any other end tag": the deepest element of that name ends, unless
// a special element stands before it.
void any_other_end_tag(PageTree& tree, const FoldedName& name) {
  for (std::size_t i = tree.depth; i-- > 0;) {
    const OpenElement& e = tree.open[i];
    if (e.space == Space::html && same_name(e.name, name)) return pop_to(tree, i);
    if (is_special(e)) return;
  }
}

// A formatting element's end tag, the adoption agency as far as the open
// elements go: with a special element after it, that element and what is in
// it stay open, and only the formatting element leaves.
void formatting_end_tag(PageTree& tree, const FoldedName& name) {
  std::size_t at = tree.depth;
  for (std::size_t i = tree.depth; i-- > 0;) {
    if (tree.open[i].space == Space::html && same_name(tree.open[i].name, name)) {
      at = i;
      break;
    }
    if (ends_scope(tree.open[i], false)) return;
  }
  if (at == tree.depth) return;
  bool special_after = std::any_of(tree.open + at + 1, tree.open + tree.depth, is_special);
  if (!special_after) return pop_to(tree, at);
  std::copy(tree.open + at + 1, tree.open + tree.depth, tree.open + at);
  --tree.depth;
}

// An end tag by HTML's rules (in a page's body).
void html_end_tag(PageTree& tree, const FoldedName& name) {
  if (is_named(name, "p")) {
    std::size_t p = in_scope(tree, "p", true);
    if (p < tree.depth) pop_to(tree, p);
    return;
  }
  if (is_named(name, "br") || is_named(name, "body") || is_named(name, "html")) return;
  if (is_one_of(name, headings)) {
    for (std::size_t i = tree.depth; i-- > 0;) {
      const OpenElement& e = tree.open[i];
      if (e.space == Space::html && is_one_of(e.name, headings)) return pop_to(tree, i);
      if (ends_scope(e, false)) return;
    }
    return;
  }
  if (is_one_of(name, scoped_end_tags)) {
    return pop_to(tree, in_scope(tree, {name.bytes, name.size}, is_named(name, "button")));
  }
  if (is_named(name, "template")) {
    for (std::size_t i = tree.depth; i-- > 0;) {
      if (is_html(tree.open[i], "template")) return pop_to(tree, i);
    }
    return;
  }
  if (is_one_of(name, formatting_elements)) return formatting_end_tag(tree, name);
  any_other_end_tag(tree, name);
}

// A start tag by HTML's rules: the elements it ends, the one it opens, and
// how the text after it is read.
TextKind html_start_tag(PageTree& tree, const FoldedName& name, const TagFacts& facts) {
  if (is_named(name, "svg") || is_named(name, "math")) {
    if (!facts.self_closing)
      push(tree, name, is_named(name, "svg") ? Space::svg : Space::math, facts);
    return TextKind::data;
  }
  if (is_one_of(name, unopened_start_tags)) return TextKind::data;
  if (is_one_of(name, closing_p)) {
    std::size_t p = in_scope(tree, "p", true);
    if (p < tree.depth) pop_to(tree, p);
  }
  if (is_one_of(name, headings) && current(tree) && current(tree)->space == Space::html &&
      is_one_of(current(tree)->name, headings)) {
    --tree.depth;
  }
  if (is_named(name, "li") || is_named(name, "dd") || is_named(name, "dt")) {
    for (std::size_t i = tree.depth; i-- > 0;) {
      const OpenElement& e = tree.open[i];
      bool kin = is_named(name, "li") ? is_html(e, "li") : (is_html(e, "dd") || is_html(e, "dt"));
      if (kin) {
        pop_to(tree, i);
        break;
      }
      if (is_special(e) && !is_html(e, "address") && !is_html(e, "div") && !is_html(e, "p")) break;
    }
  }
  if (is_one_of(name, void_elements)) return TextKind::data;
  push(tree, name, Space::html, facts);
  if (is_named(name, "script")) return TextKind::script;
  if (is_one_of(name, raw_text_elements)) return TextKind::raw_text;
  if (is_one_of(name, rcdata_elements)) return TextKind::rcdata;
  if (is_named(name, plain_text_element)) return TextKind::plain_text;
  return TextKind::data;
}

// Whether a start tag goes by HTML's rules where the tree is now.
bool by_html_rules(const PageTree& tree, const FoldedName& name) {
  const OpenElement* e = current(tree);
  if (!e || e->space == Space::html || e->html_point) return true;
  if (e->text_point) return !is_named(name, "mglyph") && !is_named(name, "malignmark");
  return e->space == Space::math && is_named(e->name, "annotation-xml") && is_named(name, "svg");
}

// Foreign content is left up to where HTML's rules hold again.
void leave_foreign(PageTree& tree) {
  while (tree.depth && !html_again(tree.open[tree.depth - 1]))
    --tree.depth;
}

}  // namespace

bool in_foreign_content(const PageTree& tree) {
  const OpenElement* e = current(tree);
  return e && e->space != Space::html;
}

TextKind start_tag(PageTree& tree, const FoldedName& name, const TagFacts& facts) {
  if (by_html_rules(tree, name)) return html_start_tag(tree, name, facts);
  if (facts.font_breakout || is_one_of(name, foreign_breakout_elements)) {
    leave_foreign(tree);
    return html_start_tag(tree, name, facts);
  }
  if (!facts.self_closing) push(tree, name, current(tree)->space, facts);
  return TextKind::data;
}

void end_tag_of(PageTree& tree, const FoldedName& name) {
  if (!in_foreign_content(tree)) return html_end_tag(tree, name);
  if (is_named(name, "br") || is_named(name, "p")) {
    leave_foreign(tree);
    return html_end_tag(tree, name);
  }
  // The deepest foreign element of that name ends; an HTML element met on
  // the way down takes the tag by HTML's rules.
  // Below them all stand the page's html and body.
  for (std::size_t i = tree.depth; i-- > 0;) {
    const OpenElement& e = tree.open[i];
    if (e.space == Space::html) break;
    if (same_name(e.name, name)) return pop_to(tree, i);
  }
  html_end_tag(tree, name);
}

}  // namespace polytag
