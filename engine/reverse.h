// The way back: a page whose Greek is UTF-8 or character references,
// written again with each run of Greek in the notation between '$' signs.
// This is its view of the page, read as HTML's tokenizer reads it (and of
// the tree builder, what decides the tokenizer's states): where a browser
// decodes references, the text's runs are written in the notation
// (reverse_text.h); where it decodes none, the bytes are copied as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/reverse_text.h"

namespace polytag {

// A tag or attribute name as a browser's tokenizer folds it: its first
// bytes in lower case, and its length.
struct FoldedName {
  static constexpr std::size_t capacity = 16;
  char bytes[capacity] = {};
  std::size_t size = 0;  // also beyond capacity
};

struct ReverseState {
  ReverseText runs;  // the runs of Greek, and what they know of the input
  // Where in the page, as HTML's tokenizer has it: text and the values of
  // attributes are decoded, the rest is not.
  enum Context {
    text,
    comment,
    raw_text,       // up to the end tag of raw_text_elements[raw_element]
    plain_text,     // to the end
    bogus_comment,  // "<!x", "<?", "</1", a doctype: up to '>'
    cdata,          // in SVG and MathML: up to "]]>"
    tag_name,
    before_attribute,
    attribute_name,
    after_attribute_name,
    before_value,
    value_double,
    value_single,
    value_unquoted,
    after_value,
  } context = text;
  FoldedName tag, attribute;
  bool end_tag = false;
  bool font_breakout = false;  // a font tag with a color, face or size
  bool value_decoded = false;  // the attribute's value is not a URL
  std::uint8_t raw_element = 0;
  // In a script's text, HTML's escapes: after "<!--", and "<script" inside it.
  enum Script : std::uint8_t { script_data, script_escaped, script_double_escaped };
  Script script = script_data;
  int dashes = 0;  // the '-' just before, up to two
  // How many elements are open from the outermost svg or math in (0 outside
  // foreign content), and from which of them on HTML's rules are back (0
  // for none). Elements are taken to close in the order they opened.
  std::int64_t foreign_depth = 0, html_again_at = 0;
  static constexpr std::size_t kept_names = 32;
  std::uint32_t open_names[kept_names] = {};  // a hash of each open element's name
  bool slash = false, after_slash = false;    // a tag's '/' just read, and before this byte
};

// Converts the document on the stream back; the report says why it stopped,
// if it did. The quotation mark parity carries from one document of the run
// to the next.
void reverse_document(ConverterState& s, ReverseState& r, const NoteSink* notes);

}  // namespace polytag
