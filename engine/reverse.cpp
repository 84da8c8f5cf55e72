#include "engine/reverse.h"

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
constexpr TextStops decoded_double = text_stops("\"&", true);
constexpr TextStops copied_double = text_stops("\"", false);
constexpr TextStops decoded_single = text_stops("'&", true);
constexpr TextStops copied_single = text_stops("'", false);
constexpr TextStops decoded_unquoted = text_stops(" \t\n\r\f>&", true);
constexpr TextStops copied_unquoted = text_stops(" \t\n\r\f>", false);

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

void clear_name(FoldedName& name) { name.size = 0; }

void fold_into(FoldedName& name, int c) {
  if (name.size < FoldedName::capacity) {
    name.bytes[name.size] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  ++name.size;
}

bool is_named(const FoldedName& name, std::string_view word) {
  return name.size == word.size() && std::string_view(name.bytes, name.size) == word;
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

// Whether the end tag of the element whose raw text this is stands next.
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

bool end_tag_ahead(ReverseState& r, ConverterState& s) {
  return tag_ahead(r, s, "</", raw_text_elements[r.raw_element]);
}

// A script's text: inside "<!--", "<script" begins a part in which
// "</script" ends nothing but that part, and "-->" ends the escape.
void in_script(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  if (r.script == ReverseState::script_data) {
    if (c == '<' && end_tag_ahead(r, s)) {
      r.context = ReverseState::text;
      return;
    }
    if (c == '<' && (look_ahead(r.runs, s, 4), ahead_is(s, 0, "<!--"))) {
      r.script = ReverseState::script_escaped;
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
    r.script = ReverseState::script_data;
  } else if (r.script == ReverseState::script_escaped && c == '<') {
    if (end_tag_ahead(r, s)) {
      r.script = ReverseState::script_data;
      r.context = ReverseState::text;
      return;
    }
    if (tag_ahead(r, s, "<", "script")) {
      r.script = ReverseState::script_double_escaped;
      return pass(s, 7);
    }
  } else if (c == '<' && tag_ahead(r, s, "</", "script")) {
    r.script = ReverseState::script_escaped;
    return pass(s, 8);
  }
  pass_byte(s);
}

std::uint32_t hash_of(const FoldedName& name) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < std::min(name.size, FoldedName::capacity); ++i)
    h = (h ^ static_cast<unsigned char>(name.bytes[i])) * 16777619u;
  return h ^ static_cast<std::uint32_t>(name.size);
}

bool is_one_of(const FoldedName& name, const std::string_view* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (is_named(name, words[i])) return true;
  }
  return false;
}

template <std::size_t n>
bool is_one_of(const FoldedName& name, const std::string_view (&words)[n]) {
  return is_one_of(name, words, n);
}

// What a tag does to foreign content, whose elements are counted from the
// outermost svg or math in: an HTML element that a browser lets end it
// ends it; inside it, where HTML comes back (foreignObject, mtext and the
// like), the elements are HTML's again until that element ends.
void follow_foreign(ReverseState& r) {
  bool root = is_named(r.tag, "svg") || is_named(r.tag, "math");
  if (r.foreign_depth == 0) {
    if (!root || r.end_tag || r.after_slash) return;
    r.open_names[0] = hash_of(r.tag);
    r.foreign_depth = 1;
    return;
  }
  if (r.end_tag) {
    // The innermost open element of its name ends, and those inside it; a
    // name that none has ends nothing. Deeper than the names kept, the
    // innermost is taken to be it.
    std::size_t kept =
        std::min<std::size_t>(static_cast<std::size_t>(r.foreign_depth), ReverseState::kept_names);
    if (static_cast<std::size_t>(r.foreign_depth) > kept) {
      --r.foreign_depth;
    } else {
      for (std::size_t i = kept; i-- > 0;) {
        if (r.open_names[i] == hash_of(r.tag)) {
          r.foreign_depth = static_cast<std::int64_t>(i);
          break;
        }
      }
    }
    if (r.foreign_depth < r.html_again_at) r.html_again_at = 0;
    return;
  }
  bool html = r.html_again_at != 0;
  if (!html && (r.font_breakout || is_one_of(r.tag, foreign_breakout_elements))) {
    r.foreign_depth = 0;
    return;
  }
  if (r.after_slash || (html && is_one_of(r.tag, void_elements))) return;
  if (static_cast<std::size_t>(r.foreign_depth) < ReverseState::kept_names) {
    r.open_names[r.foreign_depth] = hash_of(r.tag);
  }
  ++r.foreign_depth;
  if (!html && is_one_of(r.tag, html_integration_points)) r.html_again_at = r.foreign_depth;
}

// The '>' that ends a tag: a start tag of raw or plain text begins it, as
// HTML reads it; in foreign content such elements hold text like any other.
void end_tag(ReverseState& r, ConverterState& s) {
  pass(s, 1);
  r.context = ReverseState::text;
  follow_foreign(r);
  bool foreign = r.foreign_depth != 0 && r.html_again_at == 0;
  if (r.end_tag || foreign) return;
  for (std::size_t i = 0; i < std::size(raw_text_elements); ++i) {
    if (is_named(r.tag, raw_text_elements[i])) {
      r.context = ReverseState::raw_text;
      r.raw_element = static_cast<std::uint8_t>(i);
    }
  }
  if (is_named(r.tag, plain_text_element)) r.context = ReverseState::plain_text;
}

void begin_tag(ReverseState& r, ConverterState& s, std::size_t size, bool end) {
  pass(s, size);
  clear_name(r.tag);
  r.end_tag = end;
  r.font_breakout = false;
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
  if (next == '!' && r.foreign_depth > 0 && r.html_again_at == 0 && available >= 9 &&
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

void in_cdata(ReverseState& r, ConverterState& s) { until_end(r, s, "]]>"); }

void in_comment(ReverseState& r, ConverterState& s) { until_end(r, s, "-->"); }

// A tag's whitespace, '/' and '>'; false for any other byte.
bool tag_punctuation(ReverseState& r, ConverterState& s, int c) {
  if (c == '>') {
    end_tag(r, s);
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
    r.font_breakout = true;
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
  r.value_decoded = true;
  for (std::string_view url : url_attributes) {
    if (is_named(r.attribute, url)) r.value_decoded = false;
  }
  r.context = context;
}

void before_value(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  if (is_space(c)) return pass(s, 1);
  if (c == '>') return end_tag(r, s);
  if (c == '"' || c == '\'') {
    begin_value(r, c == '"' ? ReverseState::value_double : ReverseState::value_single);
    return pass(s, 1);
  }
  begin_value(r, ReverseState::value_unquoted);
}

void in_value(ReverseState& r, ConverterState& s) {
  int c = *s.in_next;
  bool unquoted = r.context == ReverseState::value_unquoted;
  int quote = r.context == ReverseState::value_double ? '"' : '\'';
  if (unquoted ? (is_space(c) || c == '>') : c == quote) {
    end_run(r.runs, s);
    if (unquoted) return static_cast<void>(tag_punctuation(r, s, c));
    r.context = ReverseState::after_value;
    return pass(s, 1);
  }
  if (r.value_decoded) return take_character(r.runs, s);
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
      return take_character(r.runs, s);
    case ReverseState::comment:
      return in_comment(r, s);
    case ReverseState::raw_text:
      if (raw_text_elements[r.raw_element] == "script") return in_script(r, s);
      if (c == '<' && end_tag_ahead(r, s)) {
        r.context = ReverseState::text;
        return;
      }
      return pass_byte(s);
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
      return r.value_decoded ? decoded_double : copied_double;
    case ReverseState::value_single:
      return r.value_decoded ? decoded_single : copied_single;
    case ReverseState::value_unquoted:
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
