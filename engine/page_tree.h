// The tree of a page as a browser builds it, as far as it decides how the
// page's text is read: which elements are open, each in its namespace (HTML,
// SVG or MathML), and where HTML's rules hold again inside SVG and MathML.
// The page's tokenizer (page_tokenizer.cpp) feeds it each tag; a forward
// pass may feed it too. It answers what the tag makes of the text after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace polytag {

// A tag or attribute name as a browser's tokenizer folds it: its first
// bytes in lower case, and its length.
struct FoldedName {
  static constexpr std::size_t capacity = 24;  // the longest name that matters, and more
  char bytes[capacity] = {};
  std::size_t size = 0;  // also beyond capacity
  // Which of the tree's tables hold it, looked up once (the tree asks a
  // tag's name many times); whoever changes the name clears `known`.
  mutable std::uint32_t tables = 0;
  mutable bool known = false;
};

// Asked of many names at every tag, so said where the compiler sees it;
// names are short, shorter than a call to compare them.
inline bool is_named(const FoldedName& name, std::string_view word) {
  if (name.size != word.size() || word.size() > FoldedName::capacity) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (name.bytes[i] != word[i]) return false;
  }
  return true;
}
template <std::size_t n>
bool is_one_of(const FoldedName& name, const std::string_view (&words)[n]) {
  for (std::string_view word : words) {
    if (is_named(name, word)) return true;
  }
  return false;
}
// A name's next byte, folded.
void fold_into(FoldedName& name, int c);

enum class Space : std::uint8_t { html, svg, math };

struct OpenElement {
  FoldedName name;
  Space space = Space::html;
  bool html_point = false;  // where HTML comes back: SVG's foreignObject, desc, title, ...
  bool text_point = false;  // MathML's mi, mo, mn, ms, mtext
  std::uint32_t id = 0;     // which element this is, for the formatting elements' list
  // Whether it is special, and whether an element's scope ends at it: asked
  // of every element on the way down the stack, so found once.
  bool special = false, ends_scope = false;
  // For an HTML element, the tables' insertion mode that it sets (one more
  // than the mode), or 0: asked of the open elements at every end tag.
  std::uint8_t sets_mode = 0;
  // Whether its tag says a language (lang or xml:lang), and whether that is
  // grc: for a pass that marks the language of the text in it.
  bool has_lang = false, says_grc = false;
  // Whether its end tag does no more than end it (an HTML element, none of
  // the formatting elements, br, body or html): set with the rest.
  bool plain_end = false;
};

// An entry of the list of active formatting elements: a formatting element
// that a later start tag opens again if it has been closed meanwhile, or a
// marker (a cell, a caption, an object...) that the list stops at.
struct FormattingEntry {
  FoldedName name;
  std::uint32_t id = 0;  // the open element's, or for a marker its element's
  bool marker = false;
};

struct PageTree {
  static constexpr std::size_t most_open = 1024;
  OpenElement open[most_open];
  std::size_t depth = 0;
  static constexpr std::size_t most_formatting = 256;
  FormattingEntry formatting[most_formatting];
  std::size_t formatting_size = 0;
  std::uint32_t last_id = 0;
  bool too_deep = false;  // more open than kept: nothing more can be told
};

// What a tag's attributes tell the tree.
struct TagFacts {
  bool self_closing = false;
  bool font_breakout = false;  // a font with a color, face or size
  bool html_encoding = false;  // annotation-xml's encoding is text/html or application/xhtml+xml
  bool has_lang = false, says_grc = false;  // kept with the element (OpenElement)
};

// How the tokenizer reads what follows a start tag.
enum class TextKind : std::uint8_t { data, raw_text, rcdata, plain_text, script };

// A start tag: the elements it opens and closes; how the text after it is read.
TextKind start_tag(PageTree& tree, const FoldedName& name, const TagFacts& facts);
// A start tag's name with no attributes that tell the tree anything, looked
// up once for a reader that meets it again (page_tokenizer.cpp's SeenTag):
// whether HTML's rules take it at once, as they take most, and how.
struct KnownStart {
  enum Way : std::uint8_t {
    by_start_tag,   // none of those below
    at_once,        // a name in none of the rules' tables but the common ones
    list_item,      // li, dd, dt, which end the item open
    outside_table,  // a table's part, nothing where no table's rules hold
  } way = by_start_tag;
  bool reconstructs = false, closes_p = false;  // the formatting elements reopened, a p closed
  bool li = false;                              // a list item: li, not dd or dt
  OpenElement element;                          // what it opens, but for its id
};
KnownStart known_start(const FoldedName& name);
// start_tag for such a name where HTML's rules hold and take it at once
// (its text is data); false, with the tree as it was, where start_tag must
// decide.
bool start_known(PageTree& tree, const KnownStart& start);
// An end tag: the elements it closes.
void end_tag_of(PageTree& tree, const FoldedName& name);
// An end tag's name looked up once likewise: whether HTML's rules give it
// none but that of any other end tag (the deepest element of that name
// ends, unless a special element stands before it), and whether a table's
// rules take it first where they hold.
struct KnownEnd {
  bool any_other = false, table_part = false;
};
KnownEnd known_end(const FoldedName& name);
// end_tag_of for such a name where HTML's rules hold and no table's do;
// false, with the tree as it was, where end_tag_of must decide.
bool end_known(PageTree& tree, const FoldedName& name, const KnownEnd& end);
// The name of the current element if its end tag would do no more than end
// it, or null: a reader that finds that name in the page's end tag can end
// it at once (end_current), with no name folded and no rules asked.
inline const FoldedName* plainly_ended(const PageTree& tree) {
  if (!tree.depth || tree.too_deep) return nullptr;
  const OpenElement& e = tree.open[tree.depth - 1];
  return e.plain_end ? &e.name : nullptr;
}
// The current element's end tag, where plainly_ended gave its name.
void end_current(PageTree& tree);
// Whether "<![CDATA[" opens a CDATA section here: in SVG or MathML's own content.
bool in_foreign_content(const PageTree& tree);
// Whether text here is HTML's own: the current element is HTML's or a point
// where HTML comes back in SVG or MathML, whose own text points (mi, mo...)
// hold MathML's text.
bool in_html_text(const PageTree& tree);

}  // namespace polytag
