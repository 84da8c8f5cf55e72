// The way back's view of a page's structure: where a browser decodes
// character references, so that only there Greek is written in the
// notation, and where it decodes none (raw text, comments, CDATA, names,
// URLs), which is copied as it is. It follows HTML's tokenizer state by
// state, and of the tree builder what decides those states: the element
// that a start tag opens, and the open elements of foreign (SVG and
// MathML) content, in a stack of fixed depth.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/reverse_text.h"

namespace polytag {

// A tag or attribute name as the tokenizer folds it: its first bytes in
// lower case, and a hash of all of them.
struct FoldedName {
  static constexpr std::size_t capacity = 16;
  char bytes[capacity];
  std::size_t size = 0;  // of the whole name, also beyond capacity
  std::uint32_t hash = 0;
};

enum class Namespace : std::uint8_t { html, svg, mathml };

struct OpenElement {
  std::uint32_t hash;
  Namespace ns;
  bool html_point;         // its content is HTML again
  bool mathml_text_point;  // its start tags are HTML again, but for glyphs
  bool annotation_xml;
};

// The open elements from the outermost svg or math element in; HTML
// elements outside it are not kept. Deeper than `capacity`, elements are
// counted as being like the deepest one kept.
struct ForeignStack {
  static constexpr std::size_t capacity = 32;
  OpenElement open[capacity];
  std::size_t depth = 0;   // kept
  std::size_t beyond = 0;  // counted only
};

enum class Where : std::uint8_t {
  text,             // references decoded
  escapable_text,   // title and textarea: decoded, up to the end tag
  raw_text,         // nothing decoded up to the end tag
  script,           // and the script's escaped states below
  script_escaped,
  script_double_escaped,
  plain_text,       // nothing decoded, to the end
  comment_start,    // just after "<!--"
  comment,
  bogus_comment,    // also <!DOCTYPE>, up to '>'
  cdata,
  tag_name,
  before_attribute_name,
  attribute_name,
  after_attribute_name,
  before_attribute_value,
  attribute_value_double,
  attribute_value_single,
  attribute_value_unquoted,
  after_attribute_value,
  self_closing,
};

struct PageState {
  Where where = Where::text;
  // The tag being read.
  FoldedName tag, attribute;
  bool end_tag = false, self_closing = false;
  bool font_attribute = false;  // color, face or size on a font tag
  bool value_decoded = false;   // the attribute's value is converted
  bool capture_value = false;   // the value is an annotation-xml's encoding
  FoldedName value;             // the captured value
  bool html_encoding = false;   // annotation-xml's encoding says HTML
  // The element whose end tag ends the raw, escapable or script text.
  FoldedName text_element;
  int dashes = 0;  // in a script's escaped states, the '-' just before
  ForeignStack foreign;
};

// Reads one document to its end, and writes it back with its Greek in the
// notation wherever a browser would decode it.
void reverse_page(ReverseText& t, PageState& p, ConverterState& s);

}  // namespace polytag
