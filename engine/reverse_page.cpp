/*
 * Runs a page through a state machine that writes bytes out as it reads them, so no tag or text
 * has to be held whole. reverse_page clears the PageState and then calls step, which picks a
 * handler by p.where; the handler takes bytes up to one that its TextStops table marks and sets
 * the next state. While a tag is read, its name and attributes are folded into PageState, and at
 * '>' emit_tag uses them to update the foreign stack and to choose the state for what follows.
 * Handlers that look ahead call more_input before ahead_is, which sees buffered bytes only.
 */
#include "engine/reverse_page.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/reverse_table.h"
#include "engine/tables/page_parsing.h"

namespace polytag {

namespace {

using reverse_detail::name_hash;

// HTML's whitespace in a tag; a CR is a line end to the tokenizer.
constexpr std::string_view spaces = " \t\n\r\f";

// Takes an int so that -1, used for a byte beyond the end of the input, can be tested without
// matching anything.
constexpr bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
constexpr bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char lower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// ---- the bytes each state stops at

constexpr TextStops stops(std::string_view at, bool decoded) {
  TextStops t{};
  if (decoded) {
    // Every byte of a character outside ASCII is 0x80 or above, so UTF-8 Greek and '&' are both
    // caught where references are decoded.
    for (int c = 0x80; c < 256; ++c)
      t.byte[c] = text_own;
    t.byte['&'] = text_own;
  }
  // Marked in the copied tables too, not just in the decoded ones.
  t.byte[default_escape_char] = text_own;
  // The stop bytes are marked last, so a byte that is in both groups ends the state.
  for (char c : at)
    t.byte[static_cast<unsigned char>(c)] = text_stop;
  return t;
}

// One table for each place that has a decoded and a copied form; the handler picks by
// p.value_decoded or by its state.
template <bool decoded>
struct StateStops {
  TextStops in_text = stops("<", decoded);
  TextStops double_quoted = stops("\"", decoded);
  TextStops single_quoted = stops("'", decoded);
  // '/' is not a stop here: in href=a/b the slash belongs to the value.
  TextStops unquoted = stops(" \t\n\r\f>", decoded);
};
constexpr StateStops<true> decoded_stops{};
constexpr StateStops<false> copied_stops{};
constexpr TextStops at_less_than = stops("<", false);
// Besides '<', the dashes and '>' must be seen one by one, because "-->" ends the escape.
constexpr TextStops in_escaped_script = stops("<->", false);
constexpr TextStops in_comment = stops("-", false);
constexpr TextStops in_bogus_comment = stops(">", false);
constexpr TextStops in_cdata = stops("]", false);
constexpr TextStops to_the_end = stops("", false);
constexpr TextStops in_tag_name = stops(" \t\n\r\f/>", false);
constexpr TextStops in_attribute_name = stops(" \t\n\r\f/>=", false);

// ---- names

// Names by their hash, in open addressing: 1 + their place in the list.
template <std::size_t slots>
struct NameIndex {
  // Zero marks an empty slot, which is why places are stored plus one.
  std::uint8_t slot[slots] = {};
};

constexpr std::string_view name_of(std::string_view name) { return name; }
constexpr std::string_view name_of(const PageElement& element) { return element.name; }

template <std::size_t slots, class Row, std::size_t n>
constexpr NameIndex<slots> index_names(const Row (&rows)[n]) {
  // Over half of the slots stay empty, so a search for an unknown name always reaches an empty
  // slot and ends. The second bound keeps place + 1 within a byte.
  static_assert(n < slots / 2 && n < 255);
  NameIndex<slots> index;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t slot = name_hash(name_of(rows[i])) % slots;
    // On a collision the next free slot is taken, wrapping at the end; find_name has to probe in
    // the same order.
    while (index.slot[slot] != 0)
      slot = (slot + 1) % slots;
    index.slot[slot] = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}

constexpr auto element_index = index_names<256>(page_elements);
constexpr auto url_index = index_names<64>(url_attributes);
constexpr auto font_index = index_names<8>(font_breakout_attributes);

// Gives at most the first 16 bytes, so a caller must also compare name.size before taking two
// names as equal.
std::string_view text_of(const FoldedName& name) {
  return {name.bytes, std::min(name.size, FoldedName::capacity)};
}

// 1 + the place of `name` in `rows`, or 0.
template <std::size_t slots, class Row, std::size_t n>
std::size_t find_name(const NameIndex<slots>& index, const Row (&rows)[n],
                      const FoldedName& name) {
  // Only 16 bytes of a longer name are kept, and these alone could equal a listed name.
  if (name.size > FoldedName::capacity) return 0;
  std::string_view text = text_of(name);
  // Works only while append_to_name builds the same hash as name_hash, with which the index was
  // filled.
  for (std::size_t slot = name.hash % slots; index.slot[slot] != 0; slot = (slot + 1) % slots) {
    // Different names can share a slot or a probe path, so the text decides, not the hash.
    if (name_of(rows[index.slot[slot] - 1]) == text) return index.slot[slot];
  }
  return 0;
}

std::uint16_t roles_of(const FoldedName& name) {
  std::size_t found = find_name(element_index, page_elements, name);
  return found ? page_elements[found - 1].roles : 0;
}

bool is_named(const FoldedName& name, std::string_view word) {
  return name.size == word.size() && text_of(name) == word;
}

// The old bytes stay in place; size says how many of them count. The hash restarts from that of
// the empty name.
void clear_name(FoldedName& name) {
  name.size = 0;
  name.hash = name_hash({});
}

// Can be called repeatedly for one name, as when it is split between input blocks: size and hash
// carry on from the bytes before.
void append_to_name(FoldedName& name, const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    char c = lower(bytes[i]);
    // Past capacity bytes are no longer stored but still counted and hashed, so long element names
    // can still be told apart on the foreign stack.
    if (name.size < FoldedName::capacity) name.bytes[name.size] = c;
    ++name.size;
    name.hash = (name.hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
}

// ---- reading and writing

// The next byte, taken and written as it is.
void pass_byte(ConverterState& s) { write_byte(s, *take_input(s, 1)); }

// The caller must have made sure that `size` bytes are buffered, usually by a successful ahead_is.
void pass_bytes(ConverterState& s, std::size_t size) {
  write_page_bytes(s, take_input(s, size), size);
}

// Whether the unread bytes at `offset` are `word`, in any case.
bool ahead_is(const ConverterState& s, std::size_t offset, std::string_view word) {
  // Reads no further input, so too few buffered bytes give false. `word` must be in lower case,
  // since only the input is folded.
  std::size_t left = static_cast<std::size_t>(s.in_end - s.in_next);
  if (left < offset + word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(s.in_next[offset + i]) != word[i]) return false;
  }
  return true;
}

// Whether the byte at `offset` ends a tag's name: whitespace, '/' or '>'.
bool name_ends_at(const ConverterState& s, std::size_t offset) {
  // A name cut off by the end of the input does not count as ended, so a final "</title" without
  // '>' stays text.
  if (static_cast<std::size_t>(s.in_end - s.in_next) <= offset) return false;
  int c = s.in_next[offset];
  return is_space(c) || c == '/' || c == '>';
}

// Copies a name up to its end, folding it as it goes.
void copy_name(ReverseText& t, ConverterState& s, const TextStops& at, FoldedName& name) {
  for (;;) {
    // Remembered before copying, because copy_text moves in_next and may replace the block.
    const unsigned char* from = s.in_next;
    copy_text(t, s, at);
    // The block may have moved on: the name takes what this stretch copied.
    if (s.in_next >= from && s.in_next - from <= s.in_end - s.in_block) {
      append_to_name(name, from, static_cast<std::size_t>(s.in_next - from));
    }
    if (s.in_next == s.in_end && more_input(t, s, 1) == 0) return;
    // Only a stop byte or the end of the input ends the name; if copy_text returns anywhere else,
    // the next round goes on and appends to the same name. The stop byte is left unread for the
    // caller.
    if (at.byte[*s.in_next] == text_stop) return;
  }
}

// ---- the tree builder's part

bool foreign_open(const PageState& p) { return p.foreign.depth != 0; }

// Needs a non-empty stack: with depth 0 the index would wrap around. Callers test foreign_open
// first or have just seen an open element.
const OpenElement& current(const PageState& p) { return p.foreign.open[p.foreign.depth - 1]; }

void push(PageState& p, const OpenElement& element) {
  ForeignStack& f = p.foreign;
  // When the stack is full, current() stays at the deepest kept element, and the counter keeps
  // later end tags in balance.
  if (f.depth == ForeignStack::capacity) {
    ++f.beyond;
    return;
  }
  f.open[f.depth++] = element;
}

void pop(PageState& p) {
  ForeignStack& f = p.foreign;
  // The counted elements are the innermost ones, so they close before any kept one. On an empty
  // stack nothing happens.
  if (f.beyond) {
    --f.beyond;
  } else if (f.depth) {
    --f.depth;
  }
}

// Whether the current node is SVG or MathML: then CDATA sections are read.
bool in_foreign_node(const PageState& p) { return foreign_open(p) && current(p).ns != Namespace::html; }

// Whether a start tag is read by HTML's rules rather than foreign content's.
bool html_rules(const PageState& p, std::uint16_t roles) {
  // Outside svg and math there is no foreign content, so the remaining tests may rely on
  // current().
  if (!foreign_open(p)) return true;
  const OpenElement& node = current(p);
  if (node.ns == Namespace::html || node.html_point) return true;
  // In a MathML text point start tags are HTML's, except the glyph elements, which stay MathML.
  if (node.mathml_text_point && !(roles & mathml_glyph)) return true;
  // An svg inside annotation-xml goes by HTML's rules even without an HTML encoding, so that it
  // opens in the SVG namespace and not in its parent's.
  return node.annotation_xml && is_named(p.tag, "svg");
}

void start_html_element(PageState& p, std::uint16_t roles) {
  if (roles & foreign_root) {
    Namespace ns = is_named(p.tag, "svg") ? Namespace::svg : Namespace::mathml;
    // A self-closed svg or math has no content, so it must not stay on the stack.
    if (!p.self_closing) push(p, {p.tag.hash, ns, false, false, false});
    return;
  }
  // Inside foreign content the HTML elements are kept, to be closed again.
  if (foreign_open(p) && !(roles & void_element)) push(p, {p.tag.hash, Namespace::html});
  // Kept apart from p.tag, because end_tag_ahead compares with it while the element's text is
  // read.
  if (roles & (raw_text | escapable_text | script_text)) p.text_element = p.tag;
  if (roles & raw_text) p.where = Where::raw_text;
  if (roles & escapable_text) p.where = Where::escapable_text;
  if (roles & script_text) p.where = Where::script;
  if (roles & plain_text) p.where = Where::plain_text;
}

void start_foreign_element(PageState& p, std::uint16_t roles) {
  Namespace ns = current(p).ns;
  bool annotation = ns == Namespace::mathml && (roles & annotation_xml);
  OpenElement element{p.tag.hash, ns, false, false, annotation};
  // These flags decide how the element's children are read: html_rules looks at them once it is
  // the current node.
  element.html_point = (ns == Namespace::svg && (roles & svg_html_point)) ||
                       (annotation && p.html_encoding);
  element.mathml_text_point = ns == Namespace::mathml && (roles & mathml_text_point);
  if (!p.self_closing) push(p, element);
}

void start_tag(PageState& p) {
  std::uint16_t roles = roles_of(p.tag);
  // Runs again after a breakout, as the tag must then be judged by the node that has become
  // current. With svg and g open, a tag with the breakout role pops both; the stack is then empty,
  // html_rules is true, and the element starts as plain HTML.
  for (;;) {
    if (html_rules(p, roles)) return start_html_element(p, roles);
    bool breaks_out = (roles & breakout) || ((roles & font_element) && p.font_attribute);
    if (!breaks_out) return start_foreign_element(p, roles);
    // An HTML element ends the foreign content it stands in.
    while (foreign_open(p) && current(p).ns != Namespace::html && !current(p).html_point &&
           !current(p).mathml_text_point) {
      pop(p);
    }
  }
}

// The elements that an HTML end tag may not reach across, so that a </p> inside one of them cannot
// close a p outside it.
bool special(const OpenElement& e) { return e.html_point || e.mathml_text_point || e.annotation_xml; }

// HTML's end tag: closes the innermost open HTML element of its name, unless
// a special element stands in between.
void end_html_element(PageState& p) {
  ForeignStack& f = p.foreign;
  // Goes from the innermost element outwards; testing i before the decrement keeps the unsigned
  // index from wrapping.
  for (std::size_t i = f.depth; i-- > 0;) {
    const OpenElement& e = f.open[i];
    if (e.ns == Namespace::html && e.hash == p.tag.hash) {
      // Drops the element and everything opened inside it. If no element matches, the end tag is
      // ignored.
      f.depth = i;
      return;
    }
    if (special(e)) return;
  }
}

void end_tag(PageState& p) {
  ForeignStack& f = p.foreign;
  // No names are kept for elements beyond the capacity, so there any end tag closes one of them.
  if (f.beyond) return pop(p);
  if (f.depth == 0) return;
  if (current(p).ns == Namespace::html) return end_html_element(p);
  // Foreign content's: the innermost element of its name, up to where HTML begins.
  for (std::size_t i = f.depth; i-- > 0;) {
    if (f.open[i].hash == p.tag.hash) {
      f.depth = i;
      return;
    }
    // Once an HTML element lies just below, HTML's rules take over, searching again from the top.
    // With svg, foreignObject, div, svg, g open, </div> matches neither g nor the inner svg; then
    // end_html_element finds the div at index 2 and sets the depth to 2, closing all three.
    if (i > 0 && f.open[i - 1].ns == Namespace::html) return end_html_element(p);
  }
}

void emit_tag(PageState& p) {
  // Set before start_tag, which may replace it with a raw, escapable, script or plain text state.
  p.where = Where::text;
  if (p.end_tag) return end_tag(p);
  start_tag(p);
}

// ---- the tokenizer's states

void begin_tag(PageState& p, bool end) {
  // Everything learnt about the previous tag goes here, as its attributes would otherwise count
  // for this one.
  clear_name(p.tag);
  p.end_tag = end;
  p.self_closing = false;
  p.font_attribute = false;
  p.html_encoding = false;
  p.where = Where::tag_name;
}

void begin_attribute(PageState& p) {
  clear_name(p.attribute);
  p.where = Where::attribute_name;
}

void end_attribute_name(PageState& p) {
  // Must run before the next attribute clears the name; start_tag reads the flag only at the '>',
  // when all attributes are known.
  if ((roles_of(p.tag) & font_element) && find_name(font_index, font_breakout_attributes, p.attribute))
    p.font_attribute = true;
}

void begin_value(PageState& p, Where where) {
  bool url = find_name(url_index, url_attributes, p.attribute) != 0;
  // Captured values are copied unconverted, so the name and attribute are judged before
  // value_decoded is set.
  p.capture_value = (roles_of(p.tag) & annotation_xml) && is_named(p.attribute, "encoding");
  // Attributes of an end tag are dropped by a browser, so their values are not converted either.
  p.value_decoded = !url && !p.end_tag && !p.capture_value;
  if (p.capture_value) clear_name(p.value);
  p.where = where;
}

void end_value(PageState& p) {
  if (!p.capture_value) return;
  for (std::string_view encoding : annotation_html_encodings) {
    if (p.value.size == encoding.size() && text_of(p.value) == encoding) p.html_encoding = true;
  }
  p.capture_value = false;
}

// The end tag of the element whose text this is, if it stands next.
bool end_tag_ahead(ReverseText& t, PageState& p, ConverterState& s) {
  std::string_view name = text_of(p.text_element);
  // Two bytes for "</", the name, and one for the byte that must end it: 11 for textarea. Without
  // the last, "</textareas>" would be taken for the end tag.
  more_input(t, s, name.size() + 3);
  return ahead_is(s, 0, "</") && ahead_is(s, 2, name) && name_ends_at(s, 2 + name.size());
}

void take_end_tag(PageState& p, ConverterState& s) {
  std::size_t size = 2 + text_of(p.text_element).size();
  begin_tag(p, true);
  // Has to follow begin_tag, which clears p.tag. The name is already known, so the tag_name state
  // finds no more of it and goes straight to the byte that ends it.
  p.tag = p.text_element;
  pass_bytes(s, size);
}

void markup_declaration(ReverseText& t, PageState& p, ConverterState& s) {
  // Nine bytes are the length of "<![CDATA[", the longest opening looked for. That one counts only
  // when the current node is SVG or MathML and in upper case: ahead_is checks that the bytes are
  // there but folds case, so memcmp compares them exactly.
  more_input(t, s, 9);
  if (ahead_is(s, 2, "--")) {
    pass_bytes(s, 4);
    p.where = Where::comment_start;
  } else if (in_foreign_node(p) && ahead_is(s, 0, "<![cdata[") &&
             std::memcmp(s.in_next + 2, "[CDATA[", 7) == 0) {
    pass_bytes(s, 9);
    p.where = Where::cdata;
  } else {
    pass_bytes(s, 2);
    p.where = Where::bogus_comment;
  }
}

// A '<' in the page's text.
void tag_open(ReverseText& t, PageState& p, ConverterState& s) {
  // Three bytes tell all the cases apart; -1 stands for one that the input does not have.
  std::size_t left = more_input(t, s, 3);
  int next = left > 1 ? s.in_next[1] : -1;
  int after = left > 2 ? s.in_next[2] : -1;
  if (is_alpha(next)) {
    // Only the '<' is passed, so that the name's first letter is still there for in_tag_name to
    // fold.
    pass_bytes(s, 1);
    return begin_tag(p, false);
  }
  if (next == '/' && is_alpha(after)) {
    pass_bytes(s, 2);
    return begin_tag(p, true);
  }
  if (next == '/' && after == '>') return pass_bytes(s, 3);  // "</>" is nothing at all
  if (next == '/' && after != -1) {
    pass_bytes(s, 2);
    p.where = Where::bogus_comment;
    return;
  }
  if (next == '!') return markup_declaration(t, p, s);
  // The '?' is left for the bogus comment to copy. Any other '<', as in "a < b" or at the end of
  // the input, is passed as text.
  if (next == '?') p.where = Where::bogus_comment;
  pass_bytes(s, 1);
}

void in_text(ReverseText& t, PageState& p, ConverterState& s) {
  take_text(t, s, decoded_stops.in_text);
  // tag_open expects to stand at the '<', which it leaves unwritten until it knows what follows.
  if (s.in_next < s.in_end) tag_open(t, p, s);
}

// Title, textarea and the raw text elements end at their own end tag only.
void in_element_text(ReverseText& t, PageState& p, ConverterState& s) {
  if (p.where == Where::escapable_text) {
    take_text(t, s, decoded_stops.in_text);
  } else {
    copy_text(t, s, at_less_than);
  }
  if (s.in_next == s.in_end) return;
  if (end_tag_ahead(t, p, s)) return take_end_tag(p, s);
  // A '<' that does not begin the end tag is passed alone; otherwise the next step would stop at
  // it again.
  pass_byte(s);
}

bool script_tag_ahead(ReverseText& t, ConverterState& s, std::size_t offset) {
  // Six letters and the byte after them, which name_ends_at needs to tell "script" from "scripts".
  more_input(t, s, offset + 7);
  return ahead_is(s, offset, "script") && name_ends_at(s, offset + 6);
}

void in_script(ReverseText& t, PageState& p, ConverterState& s) {
  copy_text(t, s, at_less_than);
  if (s.in_next == s.in_end) return;
  if (end_tag_ahead(t, p, s)) return take_end_tag(p, s);
  more_input(t, s, 4);
  if (ahead_is(s, 0, "<!--")) {
    pass_bytes(s, 4);
    p.where = Where::script_escaped;
    // The dashes of "<!--" count towards the closing "-->", so "<!-->" opens the escape and ends
    // it at once.
    p.dashes = 2;
    return;
  }
  pass_byte(s);
}

// Inside "<!--" in a script, "<script" begins a part where "</script"
// ends nothing but that part; "-->" ends the escape.
void in_escaped_script(ReverseText& t, PageState& p, ConverterState& s) {
  // Compared as an offset in the input, since a pointer would mean nothing after the block is
  // replaced. Any byte copied in between breaks the row of dashes.
  std::int64_t from = next_offset(s);
  copy_text(t, s, in_escaped_script);
  if (next_offset(s) != from) p.dashes = 0;
  if (s.in_next == s.in_end) return;
  int c = *s.in_next;
  bool doubled = p.where == Where::script_double_escaped;
  if (c == '-') {
    // Capped at two because more dashes change nothing: "--->" ends the escape just as "-->" does.
    p.dashes = std::min(p.dashes + 1, 2);
    return pass_byte(s);
  }
  if (c == '>') {
    if (p.dashes == 2) p.where = Where::script;
    p.dashes = 0;
    return pass_byte(s);
  }
  p.dashes = 0;
  if (!doubled && end_tag_ahead(t, p, s)) return take_end_tag(p, s);
  if (!doubled && script_tag_ahead(t, s, 1)) {
    p.where = Where::script_double_escaped;
    // Passes "<script" without the byte that ends the name; the next step reads that as script
    // text.
    return pass_bytes(s, 7);
  }
  if (doubled && ahead_is(s, 0, "</") && script_tag_ahead(t, s, 2)) {
    p.where = Where::script_escaped;
    return pass_bytes(s, 8);
  }
  pass_byte(s);
}

void in_comment(ReverseText& t, PageState& p, ConverterState& s) {
  // Only directly after "<!--" do ">" and "->" close a comment, as in "<!-->" and "<!--->".
  // Otherwise nothing is taken, and the next step reads the same bytes as comment text.
  if (p.where == Where::comment_start) {
    more_input(t, s, 2);
    p.where = Where::comment;
    if (ahead_is(s, 0, ">")) {
      p.where = Where::text;
      return pass_bytes(s, 1);
    }
    if (ahead_is(s, 0, "->")) {
      p.where = Where::text;
      return pass_bytes(s, 2);
    }
    return;
  }
  copy_text(t, s, in_comment);
  if (s.in_next == s.in_end) return;
  more_input(t, s, 4);
  std::size_t end = ahead_is(s, 0, "-->") ? 3 : ahead_is(s, 0, "--!>") ? 4 : 0;
  if (end) p.where = Where::text;
  // Without an ending only one '-' is passed, because the next may begin it: of "--->" the first
  // dash goes alone, and then "-->" matches.
  pass_bytes(s, end ? end : 1);
}

void in_bogus_comment(ReverseText& t, PageState& p, ConverterState& s) {
  copy_text(t, s, in_bogus_comment);
  if (s.in_next == s.in_end) return;
  p.where = Where::text;
  pass_byte(s);
}

void in_cdata(ReverseText& t, PageState& p, ConverterState& s) {
  copy_text(t, s, in_cdata);
  if (s.in_next == s.in_end) return;
  more_input(t, s, 3);
  if (ahead_is(s, 0, "]]>")) {
    p.where = Where::text;
    return pass_bytes(s, 3);
  }
  // One ']' at a time, so that "]]]>" still ends the section after its first bracket.
  pass_byte(s);
}

// ---- inside a tag

// What a tag's '/', '>' or whitespace does; false for any other byte.
bool tag_punctuation(PageState& p, ConverterState& s, int c) {
  // The space, '/' or '>' is written here after the state has changed; for any other byte nothing
  // is read or changed, and the caller decides.
  if (is_space(c)) {
    p.where = Where::before_attribute_name;
  } else if (c == '/') {
    p.where = Where::self_closing;
  } else if (c == '>') {
    emit_tag(p);
  } else {
    return false;
  }
  pass_byte(s);
  return true;
}

void in_tag_name(ReverseText& t, PageState& p, ConverterState& s) {
  copy_name(t, s, in_tag_name, p.tag);
  if (s.in_next < s.in_end) tag_punctuation(p, s, *s.in_next);
}

void before_attribute_name(PageState& p, ConverterState& s) {
  int c = *s.in_next;
  if (is_space(c)) return pass_byte(s);
  if (c == '/' || c == '>') {
    tag_punctuation(p, s, c);
    return;
  }
  begin_attribute(p);
  // A '=' where a name should begin is part of the name, so <a =x> has an attribute "=x". It is
  // taken here because in_attribute_name would stop at it.
  if (c == '=') {
    append_to_name(p.attribute, s.in_next, 1);
    pass_byte(s);
  }
}

void in_attribute_name(ReverseText& t, PageState& p, ConverterState& s) {
  copy_name(t, s, in_attribute_name, p.attribute);
  if (s.in_next == s.in_end) return;
  // Done before looking at what follows, so that an attribute without a value counts too, as in
  // <font color>.
  end_attribute_name(p);
  int c = *s.in_next;
  if (c == '=') {
    p.where = Where::before_attribute_value;
    return pass_byte(s);
  }
  if (is_space(c)) {
    p.where = Where::after_attribute_name;
    return pass_byte(s);
  }
  tag_punctuation(p, s, c);
}

void after_attribute_name(PageState& p, ConverterState& s) {
  int c = *s.in_next;
  if (is_space(c)) return pass_byte(s);
  if (c == '=') {
    p.where = Where::before_attribute_value;
    return pass_byte(s);
  }
  if (c == '/' || c == '>') {
    tag_punctuation(p, s, c);
    return;
  }
  // The byte begins another attribute, as after "checked " in <input checked disabled>, and is
  // left for in_attribute_name. It cannot be '=', which was handled above.
  begin_attribute(p);
}

void before_attribute_value(PageState& p, ConverterState& s) {
  int c = *s.in_next;
  if (is_space(c)) return pass_byte(s);
  // In <a href=> the tag ends without a value, so begin_value is not called.
  if (c == '>') {
    tag_punctuation(p, s, c);
    return;
  }
  if (c == '"' || c == '\'') {
    begin_value(p, c == '"' ? Where::attribute_value_double : Where::attribute_value_single);
    return pass_byte(s);
  }
  // The byte just seen is the value's first and stays unread, so that it is converted or copied
  // with the rest.
  begin_value(p, Where::attribute_value_unquoted);
}

void in_attribute_value(ReverseText& t, PageState& p, ConverterState& s) {
  const StateStops<true>& decoded = decoded_stops;
  const StateStops<false>& copied = copied_stops;
  bool unquoted = p.where == Where::attribute_value_unquoted;
  bool single = p.where == Where::attribute_value_single;
  const TextStops& at = unquoted ? (p.value_decoded ? decoded.unquoted : copied.unquoted)
                        : single ? (p.value_decoded ? decoded.single_quoted : copied.single_quoted)
                                 : (p.value_decoded ? decoded.double_quoted : copied.double_quoted);
  // Three ways through the same stop bytes: converted by take_text, copied and folded into
  // p.value, or just copied.
  if (p.value_decoded) {
    take_text(t, s, at);
  } else if (p.capture_value) {
    copy_name(t, s, at, p.value);
  } else {
    copy_text(t, s, at);
  }
  if (s.in_next == s.in_end) return;
  end_value(p);
  if (unquoted) {
    // An unquoted value ends at whitespace or '>', which also acts on the tag; a closing quote
    // only ends the value.
    tag_punctuation(p, s, *s.in_next);
    return;
  }
  p.where = Where::after_attribute_value;
  pass_byte(s);
}

void after_attribute_value(PageState& p, ConverterState& s) {
  // Attributes need no space between them: in a="1"b="2" the 'b' is left unread and starts the
  // next one.
  if (!tag_punctuation(p, s, *s.in_next)) p.where = Where::before_attribute_name;
}

void self_closing(PageState& p, ConverterState& s) {
  // The '/' is already written. Without a '>' right after it, it means nothing and the tag goes
  // on, as in <a / href="x">.
  if (*s.in_next != '>') {
    p.where = Where::before_attribute_name;
    return;
  }
  // Set before tag_punctuation, because emit_tag reads it to decide whether a foreign element
  // stays open.
  p.self_closing = true;
  tag_punctuation(p, s, '>');
}

// One step of the page: at least one byte, or a change of state.
void step(ReverseText& t, PageState& p, ConverterState& s) {
  // The handlers read *s.in_next without a test, so at least one byte must be buffered. A step
  // that takes none leads to a state that takes the byte, directly or by way of
  // before_attribute_name, so the loop in reverse_page always gets on.
  switch (p.where) {
    case Where::text:
      return in_text(t, p, s);
    case Where::escapable_text:
    case Where::raw_text:
      return in_element_text(t, p, s);
    case Where::script:
      return in_script(t, p, s);
    case Where::script_escaped:
    case Where::script_double_escaped:
      return in_escaped_script(t, p, s);
    case Where::plain_text:
      return copy_text(t, s, to_the_end);
    case Where::comment_start:
    case Where::comment:
      return in_comment(t, p, s);
    case Where::bogus_comment:
      return in_bogus_comment(t, p, s);
    case Where::cdata:
      return in_cdata(t, p, s);
    case Where::tag_name:
      return in_tag_name(t, p, s);
    case Where::before_attribute_name:
      return before_attribute_name(p, s);
    case Where::attribute_name:
      return in_attribute_name(t, p, s);
    case Where::after_attribute_name:
      return after_attribute_name(p, s);
    case Where::before_attribute_value:
      return before_attribute_value(p, s);
    case Where::attribute_value_double:
    case Where::attribute_value_single:
    case Where::attribute_value_unquoted:
      return in_attribute_value(t, p, s);
    case Where::after_attribute_value:
      return after_attribute_value(p, s);
    case Where::self_closing:
      return self_closing(p, s);
  }
}

}  // namespace

void reverse_page(ReverseText& t, PageState& p, ConverterState& s) {
  // Each document starts in the text state with no foreign element open; `t` is left as the caller
  // passed it.
  p = {};
  for (;;) {
    // The input may end in any state. A tag cut off there is never emitted, but the bytes taken
    // from it have already been passed on.
    if (s.in_next == s.in_end && more_input(t, s, 1) == 0) return;
    step(t, p, s);
  }
}

}  // namespace polytag
