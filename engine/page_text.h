// Where a page's text stands, read forward through the bytes that a
// conversion copies, for --mark-lang: a section is wrapped in a span only
// where it is certain that a browser puts it in the page's text. Its tags
// feed the tree that the way back builds (page_tree.h), which says what is
// open, where foreign content begins and ends and how the text after a tag
// is read. Where the reading cannot tell, it says no: a section left
// unwrapped shows the same, only without its language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/page_tree.h"

namespace polytag {

struct PageText {
  enum class State : std::uint8_t {
    data,
    tag_open,      // after '<'
    end_tag_open,  // after "</"
    tag_name,
    before_attribute,
    attribute_name,
    after_attribute_name,
    before_value,
    value_double,
    value_single,
    value_unquoted,
    self_closing,  // after '/' in a tag
    markup_open,   // after "<!"
    comment,
    bogus_comment,  // up to the next '>'
    raw_text,       // script, style, title, textarea ...: up to its end tag
    cdata,          // in foreign content, up to "]]>"
    no_more_text,   // plaintext, or a reading lost: nothing further is certain
  };
  State state = State::data;

  // The tag being read: its name and the attribute's, folded as a browser
  // folds them, the attribute's value likewise, and what they tell the tree.
  FoldedName name, attribute, value;
  bool end_tag = false;
  TagFacts facts;

  // Only white space since a start tag that says lang="grc".
  bool after_grc = false;
  // The elements open, as a browser builds its tree (page_tree.h), each
  // with the language its tag says.
  PageTree tree;
  // After "<!", in CDATA and in raw text, the bytes of the opening (one of
  // `markup`), of "]]>" or of the end tag "</name" matched so far; in a
  // comment, where it stands.
  std::uint8_t matched = 0;
  std::string_view markup;
  // In a script, its last bytes, folded, and whether it stands after "<!--":
  // there a "<script" hides the script's end tag in a browser, which this
  // reading does not follow, so nothing further is certain.
  bool script = false, escaped = false;
  char last[8] = {};
  enum : std::uint8_t {
    in_comment,
    comment_start,
    comment_start_dash,
    end_dash,
    end,
    end_bang,
    closed
  };
};

// Reads bytes of the page that are copied as they are.
void read_page_text(PageText& p, const unsigned char* bytes, std::size_t size);
void read_page_byte(PageText& p, int c);

// At a section's opening '$': whether the section stands in the page's
// text, follows no start tag that says lang="grc" and stands in no span
// whose language is grc (as the way back leaves a wrapped section); the
// reading then
// takes the section's Greek as the bytes it stands among.
bool wrap_section(PageText& p);

}  // namespace polytag
