// The way back: a page whose Greek is UTF-8 or character references,
// written again with each run of Greek in the notation between '$' signs.
// This is its view of the page, read as HTML's tokenizer reads it (and of
// the tree builder, what decides the tokenizer's states): where a browser
// decodes references, the text's runs are written in the notation
// (greek_runs.h); where it decodes none, the bytes are copied as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/greek_runs.h"
#include "engine/page_scan.h"
#include "engine/page_tree.h"

namespace polytag {

// A tag that the page's text read whole lately (page_tokenizer.cpp's
// quick_tag), kept with what it told: the same bytes at a later '<' are the
// same tag, taken with no byte read again. Kept only where its one '>' is
// its last byte, so that bytes which match it end where it ends.
struct SeenTag {
  static constexpr std::size_t most = 32, words = most / 8;
  // Its bytes from '<' to '>' as words, the first byte the lowest, and
  // which bytes of each are its own; none kept: a first word that no tag
  // has, since a tag's first byte is not 0.
  std::uint64_t word[words] = {};
  std::uint64_t mask[words] = {0xff};
  std::size_t size = 0;
  bool end_tag = false, self_closing = false;
  FoldedName name;   // its tables known, as the tree looked them up
  KnownStart start;  // for a start tag
  KnownEnd end;      // for an end tag
};

struct ReverseState {
  ReverseText runs;  // the runs of Greek, and what they know of the input
  // Where in the page, as HTML's tokenizer has it: text and the values of
  // attributes are decoded, the rest is not.
  enum Context {
    text,
    comment,
    raw_text,       // up to the end tag of raw_name, nothing decoded
    rcdata,         // up to the end tag of raw_name, references decoded, no tags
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
  FoldedName tag, attribute, raw_name;
  bool is_end_tag = false;     // the tag being read is an end tag
  TagFacts facts;              // what its attributes tell the tree
  bool value_decoded = false;  // the attribute's value is not a URL
  bool script = false;         // the raw text is a script's
  // A noscript holds markup that a browser without scripts (a sandboxed
  // frame, DOMParser) reads otherwise: past it, nothing can be told.
  bool unclear_noscript = false;
  // The value of annotation-xml's encoding, folded, while it is read: its
  // first bytes, and whether a reference stands in it.
  bool reading_encoding = false, encoding_reference = false;
  char encoding[24] = {};
  std::size_t encoding_size = 0;  // also beyond its bytes
  // In a script's text, HTML's escapes: after "<!--", and "<script" inside it.
  enum Escape : std::uint8_t { script_data, script_escaped, script_double_escaped };
  Escape escape = script_data;
  int dashes = 0;                           // the '-' just before, up to two
  PageTree tree;                            // what the tags have opened, as a browser builds it
  bool slash = false, after_slash = false;  // a tag's '/' just read, and before this byte
  FindStop find = nullptr;  // the scan of the page's stretches; none: a byte at a time
  static constexpr std::size_t seen_slots = 16;  // by the tag's second and third bytes
  SeenTag seen[seen_slots];
};

// Converts the document on the stream back; the report says why it stopped,
// if it did. The quotation mark parity carries from one document of the run
// to the next.
void reverse_document(ConverterState& s, ReverseState& r, const NoteSink* notes);

}  // namespace polytag
