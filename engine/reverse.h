// The way back: a page whose Greek is UTF-8 or character references,
// written again with each run of Greek in the notation between '$' signs.
// It reads and writes through the converter's byte stream and writes each
// run as it goes: nothing is kept but what the next decision needs (the
// last letter, the marks after it, and the spaces and signs after the last
// Greek character), each in a buffer of fixed size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/converter_state.h"

namespace polytag {

struct ReverseRun {
  bool active = false;  // Greek read since the run began
  bool open = false;    // a '$' written whose section is not closed
  // The last letter, written once the key after it is known.
  bool letter = false;
  char key = 0;
  MarkSet marks = 0;
  // The marks it did not take, as written: they follow it outside the section.
  static constexpr std::size_t capacity = 256;
  char left[capacity] = {};
  std::size_t left_size = 0;
  // The spaces and signs after the last Greek character, as written and as
  // keys: the run's own only if more Greek follows. Should more come than
  // fit, the run ends before them.
  char after_raw[capacity] = {}, after_keys[capacity] = {};
  std::size_t after_raw_size = 0, after_keys_size = 0;
};

// A tag or attribute name as a browser's tokenizer folds it: its first
// bytes in lower case, and its length.
struct FoldedName {
  static constexpr std::size_t capacity = 16;
  char bytes[capacity] = {};
  std::size_t size = 0;  // also beyond capacity
};

struct ReverseState {
  const NoteSink* notes = nullptr;  // the warnings, [no-notation]
  bool notes_failed = false;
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
  int quote_parity = 0;                       // as polytag will count the quotation keys written
  // Whether the input before the block ends like the start of a character
  // reference, so that a ';' after it could end one.
  bool reference_tail = false;
  ReverseRun run;
};

// Converts the document on the stream back; the report says why it stopped,
// if it did. The quotation mark parity carries from one document of the run
// to the next.
void reverse_document(ConverterState& s, ReverseState& r, const NoteSink* notes);

}  // namespace polytag
