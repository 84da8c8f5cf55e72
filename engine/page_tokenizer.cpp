#include "engine/page_tokenizer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/char_classes.h"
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
constexpr TextStops context_stops[] = {
    text_stops("<&", true),    // text
    text_stops("-", false),    // comment
    text_stops("<->", false),  // raw_text: a script's escapes too
    text_stops("<&", true),    // rcdata
    text_stops("", false),     // plain_text
    text_stops(">", false),    // bogus_comment
    text_stops("]", false),    // cdata
    every_byte(),              // tag_name
    every_byte(),              // before_attribute
    every_byte(),              // attribute_name
    every_byte(),              // after_attribute_name
    every_byte(),              // before_value
    every_byte(),              // value_double
    every_byte(),              // value_single
    every_byte(),              // value_unquoted
    every_byte(),              // after_value
};
static_assert(std::size(context_stops) == ReverseState::after_value + 1);
constexpr TextStops every_stop = every_byte();
constexpr TextStops decoded_double = text_stops("\"&", true);
constexpr TextStops copied_double = text_stops("\"", false);
constexpr TextStops decoded_single = text_stops("'&", true);
constexpr TextStops copied_single = text_stops("'", false);
constexpr TextStops decoded_unquoted = text_stops(" \t\n\r\f>&", true);
constexpr TextStops copied_unquoted = text_stops(" \t\n\r\f>", false);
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

// The '>' that ends a tag: the tree takes it, and a start tag of raw text,
// RCDATA or plain text begins it where HTML's rules hold.
void close_tag(ReverseState& r, ConverterState& s) {
  pass(s, 1);
  r.context = ReverseState::text;
  if (r.tree.too_deep) return give_up(r, s, too_deep);
  if (r.unclear_noscript && r.is_end_tag) {
    return give_up(r, s, "a browser without scripts reads this noscript's markup otherwise");
  }
  r.facts.self_closing = r.after_slash;
  if (r.is_end_tag) return end_tag_of(r.tree, r.tag);
  TextKind kind = start_tag(r.tree, r.tag, r.facts);
  if (r.tree.too_deep) return give_up(r, s, too_deep);
  r.raw_name = r.tag;
  r.script = kind == TextKind::script;
  if (kind == TextKind::raw_text || kind == TextKind::script) r.context = ReverseState::raw_text;
  if (kind == TextKind::rcdata) r.context = ReverseState::rcdata;
  if (kind == TextKind::plain_text) r.context = ReverseState::plain_text;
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
  if (c == '/' || is_space(c)) return pass(s, 1);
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
  if (r.reading_encoding) return every_stop;
  if (r.context == ReverseState::value_double) return copied_double;
  return r.context == ReverseState::value_single ? copied_single : copied_unquoted;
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
void copy_plain(ReverseState& r, ConverterState& s, const TextStops& stops) {
  const unsigned char* p = s.in_next;
  while (p < s.in_end && !stops.stop[*p])
    ++p;
  std::size_t size = static_cast<std::size_t>(p - s.in_next);
  if (size == 0) return;
  write_raw(s, take_input(s, size), size);
  r.dashes = 0;
}

const TextStops& stops_for(const ReverseState& r) {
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

void start_document(ReverseState& r, const NoteSink* notes) {
  ReverseText runs = r.runs;
  r = {};
  r.runs = runs;
  start_text(r.runs, notes);
}

}  // namespace

void reverse_document(ConverterState& s, ReverseState& r, const NoteSink* notes) {
  start_document(r, notes);
  for (;;) {
    if (s.in_next == s.in_end && !refill(r.runs, s)) break;
    if (s.report) break;
    if (!r.runs.run.active) copy_plain(r, s, stops_for(r));
    if (s.in_next != s.in_end) step(r, s);
  }
  end_run(r.runs, s);
  flush_output(s);
}

}  // namespace polytag
