#include "engine/page_text.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/tables/page_parsing.h"

namespace polytag {

namespace {

using State = PageText::State;

constexpr std::string_view lang_attributes[] = {"lang", "xml:lang"};
constexpr std::string_view greek_tag = "grc";
constexpr std::string_view comment_open = "--";
constexpr std::string_view cdata_open = "[CDATA[";

constexpr bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
constexpr bool is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

void clear(FoldedName& name) {
  name.size = 0;
  name.known = false;
}

// A name with Greek in it, which matches none.
void spoil(FoldedName& name) {
  name.size = FoldedName::capacity + 1;
  name.known = false;
}

void start_tag_name(PageText& p, bool end_tag, int c) {
  p.end_tag = end_tag;
  p.facts = {};
  clear(p.name);
  fold_into(p.name, c);
  p.state = State::tag_name;
}

void start_attribute(PageText& p, int c) {
  clear(p.attribute);
  clear(p.value);
  fold_into(p.attribute, c);
  p.state = State::attribute_name;
}

// An attribute read to its end: what it tells the tree, and whether it is
// a lang or xml:lang that says grc.
void end_attribute(PageText& p) {
  TagFacts& f = p.facts;
  if (is_one_of(p.attribute, lang_attributes)) {
    f.has_lang = true;
    f.says_grc = f.says_grc || is_named(p.value, greek_tag);
  }
  if (is_named(p.name, "font") && is_one_of(p.attribute, font_breakout_attributes)) {
    f.font_breakout = true;
  }
  if (is_named(p.name, "annotation-xml") && is_named(p.attribute, "encoding")) {
    f.html_encoding = f.html_encoding || is_one_of(p.value, html_encodings);
  }
  clear(p.attribute);
  clear(p.value);
}

// A byte of a value. A reference in annotation-xml's encoding may name
// text/html: past it, nothing is certain.
void value_byte(PageText& p, int c) {
  fold_into(p.value, c);
  if (c == '&' && is_named(p.name, "annotation-xml") && is_named(p.attribute, "encoding")) {
    p.state = State::no_more_text;
  }
}

void read_in_tag(PageText& p, int c);

// The innermost open element that says a language is a span that says
// grc, as a wrapped section's is: a section in it needs no span of its own.
// (A section elsewhere in an element that says grc, such as a page's
// <html lang="grc">, is wrapped: only its first is certain to need none.)
bool in_greek_span(const PageText& p) {
  for (std::size_t depth = p.tree.depth; depth > 0; --depth) {
    const OpenElement& e = p.tree.open[depth - 1];
    if (e.has_lang) return e.says_grc && e.space == Space::html && is_named(e.name, "span");
  }
  return false;
}

// A whole tag: what the tree makes of it, and of the text after it.
void end_tag(PageText& p, bool self_closing) {
  end_attribute(p);
  if (p.state == State::no_more_text) return;
  p.state = State::data;
  p.after_grc = false;
  p.matched = 0;
  if (p.end_tag) return end_tag_of(p.tree, p.name);
  p.facts.self_closing = self_closing;
  TextKind kind = start_tag(p.tree, p.name, p.facts);
  if (p.tree.too_deep || kind == TextKind::plain_text) {
    p.state = State::no_more_text;
  } else if (kind != TextKind::data) {
    p.state = State::raw_text;
    p.script = kind == TextKind::script;
    p.escaped = false;
    std::memset(p.last, 0, sizeof p.last);
  } else {
    p.after_grc = p.facts.says_grc && in_html_text(p.tree);
  }
}

// Raw text ends at "</" and its element's name, then a space, '/' or '>'.
void read_raw_text(PageText& p, int c) {
  std::string_view name(p.name.bytes, p.name.size);  // a raw-text element's, short
  std::size_t at = p.matched;
  if (at < 2 + name.size()) {
    bool same = at == 0 ? c == '<' : at == 1 ? c == '/' : lower(c) == name[at - 2];
    p.matched = static_cast<std::uint8_t>(same ? at + 1 : c == '<');
  } else if (is_space(c) || c == '/' || c == '>') {
    p.end_tag = true;
    p.facts = {};
    p.state = State::before_attribute;
    read_in_tag(p, c);
  } else {
    p.matched = c == '<';
  }
}

bool ends_with(const PageText& p, std::string_view tail) {
  return std::string_view(p.last, sizeof p.last).substr(sizeof p.last - tail.size()) == tail;
}

// Whether a script's next bytes may open or close its "<!--".
bool in_script_markup(const PageText& p) {
  char c = p.last[sizeof p.last - 1];
  return p.script && (p.escaped || c == '<' || c == '!' || c == '-');
}

void read_script_byte(PageText& p, int c) {
  std::memmove(p.last, p.last + 1, sizeof p.last - 1);
  p.last[sizeof p.last - 1] = lower(c);
  if (!p.escaped) {
    p.escaped = ends_with(p, "<!--");
  } else if (ends_with(p, "-->")) {
    p.escaped = false;
  } else if (std::string_view(p.last, 7) == "<script" && (is_space(c) || c == '/' || c == '>')) {
    p.state = State::no_more_text;
  }
}

// After "<!": a comment, CDATA in foreign content, or up to the next '>'.
// `markup` is the opening being matched, `matched` its bytes so far.
void read_markup_open(PageText& p, int c) {
  if (p.matched == 0)
    p.markup = c == '-' ? comment_open : in_foreign_content(p.tree) ? cdata_open : "";
  if (p.matched < p.markup.size() && c == p.markup[p.matched]) {
    if (++p.matched < p.markup.size()) return;
    p.state = p.markup == comment_open ? State::comment : State::cdata;
    p.matched = p.markup == comment_open ? PageText::comment_start : 0;
    return;
  }
  p.state = c == '>' ? State::data : State::bogus_comment;
}

// A comment's states as a browser has them: where "-->", "--!>" and, just
// after its opening, "->" and ">" close it.
void read_comment(PageText& p, int c) {
  using C = PageText;
  std::uint8_t next = C::in_comment;
  switch (p.matched) {
    case C::comment_start:
    case C::comment_start_dash:
      if (c == '>') next = C::closed;
      if (c == '-') next = p.matched == C::comment_start ? C::comment_start_dash : C::end;
      break;
    case C::in_comment:
      if (c == '-') next = C::end_dash;
      break;
    case C::end_dash:
      if (c == '-') next = C::end;
      break;
    case C::end:
      if (c == '>') next = C::closed;
      if (c == '!') next = C::end_bang;
      if (c == '-') next = C::end;
      break;
    case C::end_bang:
      if (c == '>') next = C::closed;
      if (c == '-') next = C::end_dash;
      break;
  }
  p.matched = next;
  if (next == C::closed) p.state = State::data;
}

void read_cdata(PageText& p, int c) {
  if (c == '>' && p.matched >= 2) {
    p.state = State::data;
  } else {
    p.matched = c == ']' ? static_cast<std::uint8_t>(p.matched < 2 ? p.matched + 1 : 2) : 0;
  }
}

void read_in_tag(PageText& p, int c) {
  switch (p.state) {
    case State::tag_name:
      if (is_space(c)) {
        p.state = State::before_attribute;
      } else if (c == '/') {
        p.state = State::self_closing;
      } else if (c == '>') {
        end_tag(p, false);
      } else {
        fold_into(p.name, c);
      }
      return;
    case State::self_closing:
      if (c == '>') return end_tag(p, true);
      p.state = State::before_attribute;
      [[fallthrough]];
    case State::before_attribute:
    case State::after_attribute_name:
      if (is_space(c)) return;
      if (c == '/') {
        p.state = State::self_closing;
      } else if (c == '>') {
        end_tag(p, false);
      } else if (c == '=' && p.state == State::after_attribute_name) {
        p.state = State::before_value;
      } else {
        end_attribute(p);
        start_attribute(p, c);
      }
      return;
    case State::attribute_name:
      if (is_space(c)) {
        p.state = State::after_attribute_name;
      } else if (c == '/' || c == '>') {
        p.state = State::before_attribute;
        read_in_tag(p, c);
      } else if (c == '=') {
        p.state = State::before_value;
      } else {
        fold_into(p.attribute, c);
      }
      return;
    case State::before_value:
      if (is_space(c)) return;
      if (c == '"' || c == '\'') {
        p.state = c == '"' ? State::value_double : State::value_single;
      } else if (c == '>') {
        end_tag(p, false);
      } else {
        p.state = State::value_unquoted;
        value_byte(p, c);
      }
      return;
    case State::value_double:
    case State::value_single:
      if (c == (p.state == State::value_double ? '"' : '\'')) {
        end_attribute(p);
        p.state = State::before_attribute;
      } else {
        value_byte(p, c);
      }
      return;
    case State::value_unquoted:
      if (is_space(c)) {
        end_attribute(p);
        p.state = State::before_attribute;
      } else if (c == '>') {
        end_tag(p, false);
      } else {
        value_byte(p, c);
      }
      return;
    default:
      return;
  }
}

void read_byte(PageText& p, int c) {
  switch (p.state) {
    case State::data:
      if (c == '<') {
        p.state = State::tag_open;
        p.after_grc = false;
      } else if (!is_space(c)) {
        p.after_grc = false;
      }
      return;
    case State::tag_open:
      if (is_ascii_letter(c)) return start_tag_name(p, false, c);
      if (c == '/') {
        p.state = State::end_tag_open;
      } else if (c == '!') {
        p.state = State::markup_open;
        p.matched = 0;
      } else if (c == '?') {
        p.state = State::bogus_comment;
      } else {
        p.state = State::data;  // the '<' was text
        read_byte(p, c);
      }
      return;
    case State::end_tag_open:
      if (is_ascii_letter(c)) return start_tag_name(p, true, c);
      p.state = c == '>' ? State::data : State::bogus_comment;
      return;
    case State::markup_open:
      return read_markup_open(p, c);
    case State::comment:
      return read_comment(p, c);
    case State::bogus_comment:
      if (c == '>') p.state = State::data;
      return;
    case State::raw_text:
      if (p.script) read_script_byte(p, c);
      return read_raw_text(p, c);
    case State::cdata:
      return read_cdata(p, c);
    case State::no_more_text:
      return;
    default:
      return read_in_tag(p, c);
  }
}

}  // namespace

void read_page_byte(PageText& p, int c) { read_byte(p, c); }

// The byte before which nothing changes the reading, where there is one:
// in text (after its white space) and in raw text only a '<' can, in a
// comment a '-', in a bogus one its '>'. 0 for none.
int next_that_matters(const PageText& p) {
  switch (p.state) {
    case State::data:
      return p.after_grc ? 0 : '<';
    case State::raw_text:
      return p.matched == 0 && !in_script_markup(p) ? '<' : 0;
    case State::comment:
      return p.matched == PageText::in_comment ? '-' : 0;
    case State::bogus_comment:
      return '>';
    default:
      return 0;
  }
}

void read_page_text(PageText& p, const unsigned char* bytes, std::size_t size) {
  const unsigned char* end = bytes + size;
  while (bytes < end) {
    if (int stop = next_that_matters(p)) {
      const void* found = std::memchr(bytes, stop, static_cast<std::size_t>(end - bytes));
      if (!found) return;
      bytes = static_cast<const unsigned char*>(found);
    }
    read_byte(p, *bytes++);
  }
}

// The Greek of a section is letters, marks and punctuation, with no '<',
// '>', '=', quotation mark or apostrophe of ASCII: a quoted value, a
// comment or raw text goes on around it as it was; in a tag it is a name.
bool wrap_section(PageText& p) {
  switch (p.state) {
    case State::tag_open:
      p.state = State::data;  // '<' before a '$' is text
      [[fallthrough]];
    case State::data: {
      bool wrap = in_html_text(p.tree) && !p.after_grc && !in_greek_span(p);
      p.after_grc = false;
      return wrap;
    }
    case State::tag_name:
      spoil(p.name);
      return false;
    case State::before_attribute:
    case State::after_attribute_name:
    case State::self_closing:
      end_attribute(p);
      spoil(p.attribute);
      p.state = State::attribute_name;
      return false;
    case State::attribute_name:
      spoil(p.attribute);
      return false;
    case State::value_double:
    case State::value_single:
      spoil(p.value);
      return false;
    case State::before_value:
    case State::value_unquoted:
      // Its spaces would end the value where this reading cannot see.
      p.state = State::no_more_text;
      return false;
    case State::end_tag_open:
    case State::markup_open:
      p.state = State::bogus_comment;
      return false;
    case State::comment:
      p.matched = PageText::in_comment;
      return false;
    case State::cdata:
    case State::raw_text:
      p.matched = 0;
      return false;
    case State::bogus_comment:
    case State::no_more_text:
      return false;
  }
  return false;
}

}  // namespace polytag
