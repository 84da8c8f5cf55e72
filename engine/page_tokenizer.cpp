#include "engine/page_tokenizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/char_classes.h"
#include "engine/page_scan.h"
#include "engine/tables/page_parsing.h"

namespace polytag {

namespace {

constexpr TextStops every_byte() {
  TextStops t;
  for (bool& stop : t.stop)
    stop = true;
  return t;
}

// By ReverseState::Context; the attribute values take theirs from below.
constexpr ScanStops context_stops[] = {
    scan_stops(text_stops("<&", true)),    // text
    scan_stops(text_stops("-", false)),    // comment
    scan_stops(text_stops("<->", false)),  // raw_text: a script's escapes too
    scan_stops(text_stops("<&", true)),    // rcdata
    scan_stops(text_stops("", false)),     // plain_text
    scan_stops(text_stops(">", false)),    // bogus_comment
    scan_stops(text_stops("]", false)),    // cdata
    scan_stops(every_byte()),              // tag_name
    scan_stops(every_byte()),              // before_attribute
    scan_stops(every_byte()),              // attribute_name
    scan_stops(every_byte()),              // after_attribute_name
    scan_stops(every_byte()),              // before_value
    scan_stops(every_byte()),              // value_double
    scan_stops(every_byte()),              // value_single
    scan_stops(every_byte()),              // value_unquoted
    scan_stops(every_byte()),              // after_value
};
static_assert(std::size(context_stops) == ReverseState::after_value + 1);
constexpr ScanStops every_stop = scan_stops(every_byte());
constexpr ScanStops decoded_double = scan_stops(text_stops("\"&", true));
constexpr ScanStops copied_double = scan_stops(text_stops("\"", false));
constexpr ScanStops decoded_single = scan_stops(text_stops("'&", true));
constexpr ScanStops copied_single = scan_stops(text_stops("'", false));
constexpr ScanStops decoded_unquoted = scan_stops(text_stops(" \t\n\r\f>&", true));
constexpr ScanStops copied_unquoted = scan_stops(text_stops(" \t\n\r\f>", false));
constexpr TextStops tag_starts = text_stops("<", false);  // where the text's runs give way

// ---- the page: where a browser decodes references, and where not

// Whether the unread bytes at `offset` are `word`, in any case.
bool ahead_is(const ConverterState& s, std::size_t offset, std::string_view word) {
  if (unread(s) < offset + word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    int c = s.in_next[offset + i];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != word[i]) return false;
  }
  return true;
}

// Copies `size` bytes of the page's structure as they are.
void pass(ConverterState& s, std::size_t size) { write_raw(s, take_input(s, size), size); }

// Copies the next byte, the escape character doubled.
void pass_byte(ConverterState& s) { put_outside(s, *take_input(s, 1)); }

void clear_name(FoldedName& name) {
  name.size = 0;
  name.known = false;
}

// The next byte of a name, folded and copied.
void pass_name_byte(FoldedName& name, ConverterState& s) {
  fold_into(name, *s.in_next);
  pass_byte(s);
}

// Where a tag's or an attribute's name ends, and the escape character,
// which is copied doubled one byte at a time.
constexpr TextStops tag_name_ends = text_stops(" \t\n\r\f/>", false);
constexpr TextStops attribute_name_ends = text_stops(" \t\n\r\f/>=", false);

// The rest of a name in the block, folded and copied at once.
void pass_name(FoldedName& name, ConverterState& s, const TextStops& ends) {
  const unsigned char* p = s.in_next;
  for (; p < s.in_end && !ends.stop[*p]; ++p)
    fold_into(name, *p);
  if (p == s.in_next) return pass_name_byte(name, s);
  pass(s, static_cast<std::size_t>(p - s.in_next));
}

// Whether `opening` ("</", "<") and `name` stand next, and then the end of a tag's name.
bool tag_ahead(ReverseState& r, ConverterState& s, std::string_view opening,
               std::string_view name) {
  std::size_t size = opening.size() + name.size();
  std::size_t available = look_ahead(r.runs, s, size + 1);
  if (!ahead_is(s, 0, opening) || !ahead_is(s, opening.size(), name)) return false;
  if (available == size) return true;
  int after = s.in_next[size];
  return is_space(after) || after == '/' || after == '>';
}

// Whether the end tag of the element whose raw text or RCDATA this is stands next.
bool end_tag_ahead(ReverseState& r, ConverterState& s) {
  return tag_ahead(r, s, "</", {r.raw_name.bytes, r.raw_name.size});
}

// A script's text: inside "<!--", "<script" begins a part in which
// "</script" ends nothing but that part, and "-->" ends the escape.
void in_script(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  if (r.escape == ReverseState::script_data) {
    if (c == '<' && end_tag_ahead(r, s)) {
      r.context = ReverseState::text;
      return;
    }
    if (c == '<' && (look_ahead(r.runs, s, 4), ahead_is(s, 0, "<!--"))) {
      r.escape = ReverseState::script_escaped;
      r.dashes = 2;
      return pass(s, 4);
    }
    return pass_byte(s);
  }
  if (c == '-') {
    r.dashes = r.dashes < 2 ? r.dashes + 1 : 2;
    return pass_byte(s);
  }
  bool dashes = r.dashes == 2;
  r.dashes = 0;
  if (c == '>' && dashes) {
    r.escape = ReverseState::script_data;
  } else if (r.escape == ReverseState::script_escaped && c == '<') {
    if (end_tag_ahead(r, s)) {
      r.escape = ReverseState::script_data;
      r.context = ReverseState::text;
      return;
    }
    if (tag_ahead(r, s, "<", "script")) {
      r.escape = ReverseState::script_double_escaped;
      return pass(s, 7);
    }
  } else if (c == '<' && tag_ahead(r, s, "</", "script")) {
    r.escape = ReverseState::script_escaped;
    return pass(s, 8);
  }
  pass_byte(s);
}

// The tree has more open than it follows: the rest of the document is
// copied as it is, since what a browser does with it cannot be told.
void give_up(ReverseState& r, ConverterState& s, const char* why) {
  note_here(r.runs, s, NoteKind::page_unclear, why);
  r.context = ReverseState::plain_text;
}

constexpr char too_deep[] = "more than 1024 elements are open here";

// The tree takes the tag whose '>' was just read, and a start tag of raw
// text, RCDATA or plain text begins it where HTML's rules hold; the reason
// why the rest of the document must be given up, or none.
const char* tree_takes_tag(ReverseState& r) {
  r.context = ReverseState::text;
  if (r.tree.too_deep) return too_deep;
  if (r.unclear_noscript && r.is_end_tag) {
    return "a browser without scripts reads this noscript's markup otherwise";
  }
  r.facts.self_closing = r.after_slash;
  if (r.is_end_tag) {
    end_tag_of(r.tree, r.tag);
    return nullptr;
  }
  TextKind kind = start_tag(r.tree, r.tag, r.facts);
  if (r.tree.too_deep) return too_deep;
  if (kind == TextKind::data) return nullptr;
  r.raw_name = r.tag;
  r.script = kind == TextKind::script;
  if (kind == TextKind::raw_text || kind == TextKind::script) r.context = ReverseState::raw_text;
  if (kind == TextKind::rcdata) r.context = ReverseState::rcdata;
  if (kind == TextKind::plain_text) r.context = ReverseState::plain_text;
  return nullptr;
}

// The '>' that ends a tag.
void close_tag(ReverseState& r, ConverterState& s) {
  pass(s, 1);
  if (const char* why = tree_takes_tag(r)) give_up(r, s, why);
}

void begin_tag(ReverseState& r, ConverterState& s, std::size_t size, bool end) {
  pass(s, size);
  clear_name(r.tag);
  r.is_end_tag = end;
  r.facts = {};
  r.context = ReverseState::tag_name;
}

// A '<' in the page's text: a tag, a comment, or a '<' of the text.
void tag_open(ReverseState& r, ConverterState& s) {
  end_run(r.runs, s);
  std::size_t available = look_ahead(r.runs, s, 9);
  int next = available > 1 ? s.in_next[1] : -1;
  int after = available > 2 ? s.in_next[2] : -1;
  if (is_ascii_letter(next)) return begin_tag(r, s, 1, false);
  if (next == '/' && is_ascii_letter(after)) return begin_tag(r, s, 2, true);
  if (next == '/' && after == '>') return pass(s, 3);  // "</>" is nothing at all
  if (next == '!' && ahead_is(s, 2, "--")) {
    r.context = ReverseState::comment;  // from its first '-': "<!-->" is a whole comment
    return pass(s, 2);
  }
  if (next == '!' && in_foreign_content(r.tree) && available >= 9 &&
      std::memcmp(s.in_next, "<![CDATA[", 9) == 0) {
    r.context = ReverseState::cdata;
    return pass(s, 9);
  }
  if (next == '!' || next == '?' || (next == '/' && after != -1)) {
    r.context = ReverseState::bogus_comment;
    return pass(s, next == '?' ? 1 : 2);
  }
  pass_byte(s);
}

// Copied up to and with `end`, where the text comes back.
void until_end(ReverseState& r, ConverterState& s, std::string_view end) {
  look_ahead(r.runs, s, end.size());
  if (ahead_is(s, 0, end)) {
    r.context = ReverseState::text;
    return pass(s, end.size());
  }
  pass_byte(s);
}

// Markup in a noscript that, read as HTML, may hold more than the noscript:
// a comment, CDATA, or the start tag of what holds text or foreign content.
void note_noscript_markup(ReverseState& r, ConverterState& s) {
  look_ahead(r.runs, s, 12);
  for (std::string_view opening : noscript_unclear_openings) {
    if (ahead_is(s, 1, opening)) r.unclear_noscript = true;
  }
}

// RCDATA: text, its references decoded, in which no tag begins but the
// element's end tag.
void in_rcdata(ReverseState& r, ConverterState& s) {
  if (*s.in_next != '<') return take_text(r.runs, s, tag_starts);
  end_run(r.runs, s);
  if (end_tag_ahead(r, s)) {
    r.context = ReverseState::text;
    return;
  }
  pass_byte(s);
}

void in_cdata(ReverseState& r, ConverterState& s) { until_end(r, s, "]]>"); }

void in_comment(ReverseState& r, ConverterState& s) { until_end(r, s, "-->"); }

// A tag's whitespace, '/' and '>'; false for any other byte.
bool tag_punctuation(ReverseState& r, ConverterState& s, int c) {
  if (c == '>') {
    close_tag(r, s);
  } else if (is_space(c) || c == '/') {
    r.context = ReverseState::before_attribute;
    r.slash = c == '/';
    pass(s, 1);
  } else {
    return false;
  }
  return true;
}

void in_tag_name(ReverseState& r, ConverterState& s) {
  if (!tag_punctuation(r, s, *s.in_next)) pass_name(r.tag, s, tag_name_ends);
}

void begin_attribute(ReverseState& r) {
  clear_name(r.attribute);
  r.context = ReverseState::attribute_name;
}

void before_attribute(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  if (c == '/' || is_space(c)) {
    r.slash = c == '/';  // "<svg />" closes itself as "<svg/>" does
    return pass(s, 1);
  }
  if (tag_punctuation(r, s, c)) return;
  begin_attribute(r);
  if (c == '=') pass_name_byte(r.attribute, s);  // the first byte of a name, even '='
}

void in_attribute_name(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  bool ends = c == '=' || c == '/' || c == '>' || is_space(c);
  // A font with a color, a face or a size ends foreign content as well.
  if (ends && is_named(r.tag, "font") && is_one_of(r.attribute, font_breakout_attributes)) {
    r.facts.font_breakout = true;
  }
  if (c == '=') {
    r.context = ReverseState::before_value;
    return pass(s, 1);
  }
  if (is_space(c)) {
    r.context = ReverseState::after_attribute_name;
    return pass(s, 1);
  }
  if (!tag_punctuation(r, s, c)) pass_name(r.attribute, s, attribute_name_ends);
}

void after_attribute_name(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  if (is_space(c)) return pass(s, 1);
  if (c == '=') {
    r.context = ReverseState::before_value;
    return pass(s, 1);
  }
  if (!tag_punctuation(r, s, c)) begin_attribute(r);
}

// A value is converted unless it is a URL: a link's bytes are what it points to.
void begin_value(ReverseState& r, ReverseState::Context context) {
  r.value_decoded = !is_one_of(r.attribute, url_attributes);
  r.context = context;
  r.reading_encoding = is_named(r.tag, "annotation-xml") && is_named(r.attribute, "encoding");
  r.encoding_size = 0;
  r.encoding_reference = false;
}

// A byte of annotation-xml's encoding, folded. With a reference in it, the
// value cannot be told here: it is taken for HTML's, which copies more.
void read_encoding(ReverseState& r, int c) {
  if (c == '&') r.encoding_reference = true;
  if (r.encoding_size < sizeof r.encoding) {
    r.encoding[r.encoding_size] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  ++r.encoding_size;
}

void end_encoding(ReverseState& r) {
  if (!r.reading_encoding) return;
  r.reading_encoding = false;
  std::string_view value(r.encoding, std::min(r.encoding_size, sizeof r.encoding));
  bool html = r.encoding_reference;
  for (std::string_view encoding : html_encodings)
    html = html || (r.encoding_size == encoding.size() && value == encoding);
  r.facts.html_encoding = r.facts.html_encoding || html;
}

void before_value(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  if (is_space(c)) return pass(s, 1);
  if (c == '>') return close_tag(r, s);
  if (c == '"' || c == '\'') {
    begin_value(r, c == '"' ? ReverseState::value_double : ReverseState::value_single);
    return pass(s, 1);
  }
  begin_value(r, ReverseState::value_unquoted);
}

// Where a value's runs give way to the tag: its end, or every byte of an encoding read.
const TextStops& value_ends(const ReverseState& r) {
  if (r.reading_encoding) return every_stop.table;
  if (r.context == ReverseState::value_double) return copied_double.table;
  return r.context == ReverseState::value_single ? copied_single.table : copied_unquoted.table;
}

void in_value(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  bool unquoted = r.context == ReverseState::value_unquoted;
  int quote = r.context == ReverseState::value_double ? '"' : '\'';
  if (unquoted ? (is_space(c) || c == '>') : c == quote) {
    end_run(r.runs, s);
    end_encoding(r);
    if (unquoted) return static_cast<void>(tag_punctuation(r, s, c));
    r.context = ReverseState::after_value;
    return pass(s, 1);
  }
  if (r.reading_encoding) read_encoding(r, c);
  if (r.value_decoded) return take_text(r.runs, s, value_ends(r));
  pass_byte(s);
}

void after_value(ReverseState& r, ConverterState& s) {
  if (!tag_punctuation(r, s, *s.in_next)) r.context = ReverseState::before_attribute;
}

// One step of the page, at a byte that the context's stops hold.
void step(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  r.after_slash = r.slash;
  r.slash = false;
  switch (r.context) {
    case ReverseState::text:
      if (c == '<') return tag_open(r, s);
      return take_text(r.runs, s, tag_starts);
    case ReverseState::comment:
      return in_comment(r, s);
    case ReverseState::raw_text:
      if (r.script) return in_script(r, s);
      if (c == '<' && end_tag_ahead(r, s)) {
        r.context = ReverseState::text;
        return;
      }
      if (c == '<' && is_named(r.raw_name, "noscript")) note_noscript_markup(r, s);
      return pass_byte(s);
    case ReverseState::rcdata:
      return in_rcdata(r, s);
    case ReverseState::plain_text:
      return pass_byte(s);
    case ReverseState::bogus_comment:
      if (c == '>') r.context = ReverseState::text;
      return pass_byte(s);
    case ReverseState::cdata:
      return in_cdata(r, s);
    case ReverseState::tag_name:
      return in_tag_name(r, s);
    case ReverseState::before_attribute:
      return before_attribute(r, s);
    case ReverseState::attribute_name:
      return in_attribute_name(r, s);
    case ReverseState::after_attribute_name:
      return after_attribute_name(r, s);
    case ReverseState::before_value:
      return before_value(r, s);
    case ReverseState::value_double:
    case ReverseState::value_single:
    case ReverseState::value_unquoted:
      return in_value(r, s);
    case ReverseState::after_value:
      return after_value(r, s);
  }
}

// The bytes up to the next one that matters here are copied at once.
void copy_plain(ReverseState& r, ConverterState& s, const ScanStops& stops) {
  const unsigned char* p = s.in_next;
  if (r.find) {
    p = r.find(p, s.in_end, stops);
  } else {
    while (p < s.in_end && !stops.table.stop[*p])
      ++p;
  }
  std::size_t size = static_cast<std::size_t>(p - s.in_next);
  if (size == 0) return;
  write_raw(s, take_input(s, size), size);
  r.dashes = 0;
}

const ScanStops& stops_for(const ReverseState& r) {
  switch (r.context) {
    case ReverseState::value_double:
      if (r.reading_encoding) return every_stop;
      return r.value_decoded ? decoded_double : copied_double;
    case ReverseState::value_single:
      if (r.reading_encoding) return every_stop;
      return r.value_decoded ? decoded_single : copied_single;
    case ReverseState::value_unquoted:
      if (r.reading_encoding) return every_stop;
      return r.value_decoded ? decoded_unquoted : copied_unquoted;
    default:
      return context_stops[r.context];
  }
}

// ---- the page's text read at once

// What a byte is to a tag read whole (quick_tag).
namespace tag_byte {
enum : std::uint8_t {
  space = 1,           // HTML's white space
  ends_name = 2,       // a tag's name: white space, '/', '>'
  ends_attribute = 4,  // an attribute's name: those and '='
  ends_unquoted = 8,   // an unquoted value: white space, '>'
  unclear = 16,        // '$', '&' and the bytes from 0x80: the tokenizer's own
  escape = 32,         // '$' alone
};
}  // namespace tag_byte

constexpr std::array<std::uint8_t, 256> make_tag_bytes() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t k = 0;
    if (is_space(c))
      k |= tag_byte::space | tag_byte::ends_name | tag_byte::ends_attribute |
           tag_byte::ends_unquoted;
    if (c == '/') k |= tag_byte::ends_name | tag_byte::ends_attribute;
    if (c == '>') k |= tag_byte::ends_name | tag_byte::ends_attribute | tag_byte::ends_unquoted;
    if (c == '=') k |= tag_byte::ends_attribute;
    if (c == default_escape_char || c == '&' || c >= 0x80) k |= tag_byte::unclear;
    if (c == default_escape_char) k |= tag_byte::escape;
    t[static_cast<std::size_t>(c)] = k;
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> tag_bytes = make_tag_bytes();

// A byte of a tag's name folded; where the name ends, name_end; the escape
// character, name_escape.
constexpr int name_end = -1, name_escape = -2;
constexpr std::array<std::int16_t, 256> make_name_folds() {
  std::array<std::int16_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    int f = lowercase(c);
    if (tag_bytes[static_cast<std::size_t>(c)] & tag_byte::ends_name) f = name_end;
    if (c == default_escape_char) f = name_escape;
    t[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(f);
  }
  return t;
}
constexpr std::array<std::int16_t, 256> name_folds = make_name_folds();

// Moves p over the bytes that have none of `kinds`.
inline const unsigned char* skip(const unsigned char* p, const unsigned char* end,
                                 std::uint8_t kinds) {
  while (p < end && !(tag_bytes[*p] & kinds))
    ++p;
  return p;
}

inline const unsigned char* skip_spaces(const unsigned char* p, const unsigned char* end) {
  while (p < end && (tag_bytes[*p] & tag_byte::space))
    ++p;
  return p;
}

// A start or end tag at the '<' at p, read whole from the block, when the
// page's bytes are all that it writes and its name is all that it tells
// the tree: the tag is taken (r.tag, r.is_end_tag, r.facts and the slash
// before its '>') and the byte after its '>' returned. Null for a tag that
// the tokenizer reads byte by byte: one that the block cuts, with a '$' in
// it, a value holding a reference or a byte from 0x80 (decoded, unless it
// is a URL), a '/' other than just before its '>', an attribute named from
// '=', or the attributes of a font or annotation-xml, which tell the tree
// more.
const unsigned char* quick_tag(ReverseState& r, const unsigned char* p, const unsigned char* end) {
  bool end_tag = end - p > 1 && p[1] == '/';
  p += end_tag ? 2 : 1;
  if (p == end || !is_ascii_letter(*p)) return nullptr;
  // The name, folded as it is read (r.tag, which the tokenizer reads again
  // from the start if it must).
  FoldedName& tag = r.tag;
  const unsigned char* name = p;
  const unsigned char* kept = p + std::min<std::ptrdiff_t>(end - p, FoldedName::capacity);
  int folded = 0;
  for (; p < kept && (folded = name_folds[*p]) >= 0; ++p)
    tag.bytes[p - name] = static_cast<char>(folded);
  if (p == kept) {
    for (; p < end && (folded = name_folds[*p]) >= 0; ++p) {}
  }
  if (p == end || folded == name_escape) return nullptr;
  tag.size = static_cast<std::size_t>(p - name);
  tag.known = false;
  bool attributes = false, self_closing = false;
  for (;;) {
    p = skip_spaces(p, end);
    if (p == end || *p == '=' || *p == default_escape_char) return nullptr;
    if (*p == '>') break;
    if (*p == '/') {
      if (end - p < 2 || p[1] != '>') return nullptr;
      self_closing = true;
      ++p;
      break;
    }
    attributes = true;
    p = skip(p, end, tag_byte::ends_attribute | tag_byte::escape);
    if (p == end || *p == default_escape_char) return nullptr;
    p = skip_spaces(p, end);
    if (p == end || *p != '=') continue;
    p = skip_spaces(p + 1, end);
    if (p == end) return nullptr;
    if (*p == '>') break;
    if (*p == '"' || *p == '\'') {
      int quote = *p++;
      while (p < end && *p != quote && !(tag_bytes[*p] & tag_byte::unclear))
        ++p;
      if (p == end || *p != quote) return nullptr;
      ++p;
      continue;
    }
    p = skip(p, end, tag_byte::ends_unquoted | tag_byte::unclear);
    if (p == end || (tag_bytes[*p] & tag_byte::unclear)) return nullptr;
  }
  if (attributes && (is_named(tag, "font") || is_named(tag, "annotation-xml"))) return nullptr;
  r.is_end_tag = end_tag;
  r.facts = {};
  r.after_slash = self_closing;
  r.slash = false;
  return p + 1;
}

// Eight bytes as a word, the first the lowest (the engine's words are
// little-endian: greek_runs.cpp).
inline std::uint64_t word_at(const void* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Whether the page's bytes at p are the name's, none of them '$', read a
// word at a time where the block holds two words from p (a name has room for
// three, FoldedName::capacity).
bool same_bytes(const unsigned char* p, const unsigned char* end, const FoldedName& name) {
  static_assert(FoldedName::capacity >= 16);
  std::size_t size = name.size;
  if (size > 16 || end - p < 16) {
    for (std::size_t i = 0; i < size; ++i) {
      if (p[i] != static_cast<unsigned char>(name.bytes[i]) || p[i] == default_escape_char) {
        return false;
      }
    }
    return true;
  }
  constexpr std::uint64_t ones = 0x0101010101010101u, escapes = ones * default_escape_char;
  for (std::size_t at = 0; at < size; at += 8) {
    std::size_t n = std::min<std::size_t>(size - at, 8);
    std::uint64_t mask = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    std::uint64_t page = word_at(p + at);
    if ((page ^ word_at(name.bytes + at)) & mask) return false;
    // A zero byte of page ^ escapes is a '$'; the first such shows in its
    // byte's high bit (those above it may show falsely, not below).
    std::uint64_t x = page ^ escapes;
    if ((x - ones) & ~x & (ones << 7) & mask) return false;
  }
  return true;
}

// The end tag at the '<' at p when it is the current element's, as the tree
// keeps its name (in lower case, no '$' in it), straight to its '>', and
// does no more than end it (plainly_ended): the byte after its '>', with
// the element ended, or null. Most end tags, taken with no name folded.
const unsigned char* quick_end_tag(ReverseState& r, const unsigned char* p,
                                   const unsigned char* end) {
  const FoldedName* name = plainly_ended(r.tree);
  if (!name || r.unclear_noscript || name->size > FoldedName::capacity) return nullptr;
  std::size_t size = name->size;
  if (static_cast<std::size_t>(end - p) < size + 3 || p[1] != '/' || p[size + 2] != '>') {
    return nullptr;
  }
  if (!same_bytes(p + 2, end, *name)) return nullptr;
  end_current(r.tree);
  r.is_end_tag = true;
  r.after_slash = r.slash = false;
  return p + size + 3;
}

// ---- tags seen before (SeenTag)

inline std::size_t seen_slot(const unsigned char* p) {
  return (p[1] * 5u + p[2]) % ReverseState::seen_slots;
}

// The tag kept that the bytes at p are, compared a word at a time, or null.
// The block holds SeenTag::most bytes from p.
inline const SeenTag* seen_at(const ReverseState& r, const unsigned char* p) {
  const SeenTag& t = r.seen[seen_slot(p)];
  std::uint64_t differ = 0;
  for (std::size_t i = 0; i < SeenTag::words; ++i)
    differ |= (word_at(p + 8 * i) ^ t.word[i]) & t.mask[i];
  return differ ? nullptr : &t;
}

// The tag kept taken again, as quick_tag took it but for its name, which
// only the tree reads (scan_text sets it where start_known does not take
// the tag): the byte after its '>'.
inline const unsigned char* take_seen(ReverseState& r, const SeenTag& t, const unsigned char* p) {
  r.is_end_tag = t.end_tag;
  r.facts = {};
  r.facts.self_closing = r.after_slash = t.self_closing;
  r.slash = false;
  return p + t.size;
}

// The tag that quick_tag took from p to after kept, in place of the one in
// its slot, when it fits and no '>' stands in it before its last byte.
void keep_seen(ReverseState& r, const unsigned char* p, const unsigned char* after) {
  std::size_t size = static_cast<std::size_t>(after - p);
  if (size > SeenTag::most || std::memchr(p, '>', size - 1)) return;
  SeenTag& t = r.seen[seen_slot(p)];
  unsigned char bytes[SeenTag::most] = {};
  std::memcpy(bytes, p, size);
  for (std::size_t i = 0; i < SeenTag::words; ++i) {
    std::size_t n = std::min(size - std::min(size, 8 * i), std::size_t{8});
    t.word[i] = word_at(bytes + 8 * i);
    t.mask[i] = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
  }
  t.size = size;
  t.end_tag = r.is_end_tag;
  t.self_closing = r.after_slash;
  t.name = r.tag;
  t.start = r.is_end_tag ? KnownStart{} : known_start(r.tag);
  t.end = r.is_end_tag ? known_end(r.tag) : KnownEnd{};
}

// The next stop: the first two bytes looked up in the table, since a tag
// often stands a byte or two after the last (a line's end between them),
// nearer than a call of the scan is worth; the scan beyond them.
inline const unsigned char* find_near(const ReverseState& r, const unsigned char* p,
                                      const unsigned char* end, const ScanStops& stops) {
  for (int i = 0; i < 2; ++i, ++p) {
    if (p == end || stops.table.stop[*p]) return p;
  }
  return r.find(p, end, stops);
}

// The page's text while no run is open, read at once: its stretches found
// by the scan, its '$' doubled, and the tags that quick_tag takes, written
// as one run. It stops at a byte that the steps must take (true), or at the
// end of the block or where the context changes (false).
bool scan_text(ReverseState& r, ConverterState& s) {
  const ScanStops& stops = context_stops[ReverseState::text];
  const unsigned char* from = s.in_next;  // the bytes from here on are copied as they are
  const unsigned char* p = s.in_next;
  const unsigned char* end = s.in_end;
  const char* why = nullptr;
  for (;;) {
    p = find_near(r, p, end, stops);
    if (p == end) break;
    if (*p == default_escape_char) {
      // Copied up to it, and from it again.
      s.in_next = p + 1;
      write_raw(s, from, static_cast<std::size_t>(s.in_next - from));
      from = p++;
      end = s.in_end;
      continue;
    }
    if (*p != '<') break;
    // Most end tags are the current element's, ended with no name folded.
    const unsigned char* after = end - p > 1 && p[1] == '/' ? quick_end_tag(r, p, end) : nullptr;
    if (after) {
      p = after;
      continue;
    }
    const SeenTag* seen = end - p >= std::ptrdiff_t{SeenTag::most} ? seen_at(r, p) : nullptr;
    if (seen) {
      after = take_seen(r, *seen, p);
      // What tree_takes_tag does with it, where the tree takes it at once.
      if (!r.is_end_tag && start_known(r.tree, seen->start)) {
        p = after;
        if ((why = r.tree.too_deep ? too_deep : nullptr)) break;
        continue;
      }
      if (r.is_end_tag && !r.tree.too_deep && !r.unclear_noscript &&
          end_known(r.tree, seen->name, seen->end)) {
        p = after;
        continue;
      }
      r.tag = seen->name;
    } else if (!(after = quick_tag(r, p, end))) {
      break;
    }
    why = tree_takes_tag(r);
    if (!seen) keep_seen(r, p, after);
    p = after;
    if (why || r.context != ReverseState::text) break;
  }
  s.in_next = p;
  if (p != from) {
    write_raw(s, from, static_cast<std::size_t>(p - from));
    r.dashes = 0;
  }
  if (why) give_up(r, s, why);
  return p != s.in_end && r.context == ReverseState::text && !why;
}

void start_document(ReverseState& r, const NoteSink* notes) {
  ReverseText runs = r.runs;
  r = {};
  r.runs = runs;
  start_text(r.runs, notes);
}

}  // namespace

void reverse_document(ConverterState& s, ReverseState& r, const NoteSink* notes) {
  start_document(r, notes);
  r.find = choose_page_scan(s.section_path);
  for (;;) {
    if (s.in_next == s.in_end && !refill(r.runs, s)) break;
    if (s.report) break;
    if (!r.runs.run.active) {
      if (r.find && r.context == ReverseState::text) {
        if (!scan_text(r, s)) continue;
      } else {
        copy_plain(r, s, stops_for(r));
      }
    }
    if (s.in_next != s.in_end) step(r, s);
  }
  end_run(r.runs, s);
  flush_output(s);
}

}  // namespace polytag
