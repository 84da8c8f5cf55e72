#include "engine/checks.h"

#include <cstdint>

#include "engine/note_order.h"
#include "engine/section_steps.h"
#include "engine/tables/html_elements.h"

namespace polytag {

namespace {

struct Place {
  std::int64_t line, column;
};

// The character just read: it stands one column before the position.
Place here(ConverterState& s) {
  std::int64_t column = current_column(s) - 1;
  return {s.position.line, column};
}

void warn(ConverterState& s, NoteKind kind, std::int64_t line, std::int64_t column) {
  Note note{kind, {}};
  note.report.path = s.position.path;
  note.report.line = line;
  note.report.column = column;
  add_note(s.notes, std::move(note));
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_element(const CheckState& k) {
  std::string_view name(k.tag_name, static_cast<std::size_t>(k.tag_name_size));
  for (std::string_view element : html_elements) {
    if (element == name) return true;
  }
  return false;
}

// The shapes of a tag: <name>, </name>, <name/>, and <name attr="value"
// (or 'value'), with `name` an element's name, letters in any case.
enum Tag {
  no_tag,
  after_lt,
  after_slash,
  open_name,
  close_name,
  self_closing,
  after_name,
  attribute,
  after_equals,
  in_value
};

bool add_to_name(CheckState& k, int c) {
  if (k.tag_name_size == static_cast<int>(sizeof k.tag_name)) return false;
  k.tag_name[k.tag_name_size++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return true;
}

// The state after `c`; `found` when it completes a tag.
int next_tag_state(CheckState& k, int c, bool& found) {
  switch (k.tag) {
    case after_lt:
      if (is_letter(c)) return add_to_name(k, c), open_name;
      return c == '/' ? after_slash : no_tag;
    case after_slash:
      return is_letter(c) && add_to_name(k, c) ? close_name : no_tag;
    case open_name:
      if ((is_letter(c) || is_digit(c)) && add_to_name(k, c)) return open_name;
      if (!is_element(k)) return no_tag;
      if (c == '>') return found = true, no_tag;
      if (c == '/') return self_closing;
      return is_space(c) ? after_name : no_tag;
    case close_name:
      if ((is_letter(c) || is_digit(c)) && add_to_name(k, c)) return close_name;
      found = c == '>' && is_element(k);
      return no_tag;
    case self_closing:
      found = c == '>';
      return no_tag;
    case after_name:
      if (is_space(c)) return after_name;
      return is_letter(c) ? attribute : no_tag;
    case attribute:
      if (is_letter(c) || is_digit(c) || c == '-' || c == ':') return attribute;
      return c == '=' ? after_equals : no_tag;
    case after_equals:
      if (c != '"' && c != '\'') return no_tag;
      k.tag_quote = c;
      k.tag_name_size = 0;  // from here on, the length of the value
      return in_value;
    case in_value:
      if (c == k.tag_quote) return found = true, no_tag;
      return ++k.tag_name_size < 256 ? in_value : no_tag;
  }
  return no_tag;
}

void check_tag(ConverterState& s, int c) {
  CheckState& k = s.check;
  if (c == '<' && k.tag != in_value) {
    Place at = here(s);
    k.tag = after_lt;
    k.tag_line = at.line;
    k.tag_column = at.column;
    k.tag_name_size = 0;
    return;
  }
  if (k.tag == no_tag) return;
  bool found = false;
  k.tag = next_tag_state(k, c, found);
  if (found) warn(s, NoteKind::tag_in_section, k.tag_line, k.tag_column);
}

// The shapes of a character reference: &name; &#digits; &#xhex;
enum Entity { no_entity, after_amp, in_name, after_hash, in_decimal, after_x, in_hex };

int next_entity_state(int state, int c, bool& found) {
  switch (state) {
    case after_amp:
      if (is_letter(c)) return in_name;
      return c == '#' ? after_hash : no_entity;
    case in_name:
      if (is_letter(c) || is_digit(c)) return in_name;
      return found = c == ';', no_entity;
    case after_hash:
      if (is_digit(c)) return in_decimal;
      return c == 'x' || c == 'X' ? after_x : no_entity;
    case in_decimal:
      if (is_digit(c)) return in_decimal;
      return found = c == ';', no_entity;
    case after_x:
      return is_hex_digit(c) ? in_hex : no_entity;
    case in_hex:
      if (is_hex_digit(c)) return in_hex;
      return found = c == ';', no_entity;
  }
  return no_entity;
}

void check_entity(ConverterState& s, int c) {
  CheckState& k = s.check;
  if (c == '&') {
    Place at = here(s);
    k.entity = after_amp;
    k.entity_line = at.line;
    k.entity_column = at.column;
    return;
  }
  if (k.entity == no_entity) return;
  bool found = false;
  k.entity = next_entity_state(k.entity, c, found);
  if (found) warn(s, NoteKind::entity_in_section, k.entity_line, k.entity_column);
}

// Mark keys and where they land: a letter takes them, a character that is
// neither a letter nor a mark key carries them further.
void check_marks(ConverterState& s, const SectionSteps& steps, int c) {
  CheckState& k = s.check;
  bool mark = steps.step[c].kind == StepKind::add_mark;
  if (s.marks == 0 && !mark) return;
  if (k.mark_keys == 0) {
    Place at = here(s);
    k.before_marks = k.previous;
    k.mark_line = at.line;
    k.mark_column = at.column;
    k.carried = false;
  }
  if (mark) {
    ++k.mark_keys;
  } else if (is_letter(c)) {
    if (k.carried) warn(s, NoteKind::carried_marks, k.mark_line, k.mark_column);
  } else {
    k.carried = true;
  }
}

}  // namespace

void start_check(ConverterState& s) { s.check.quotes = 0; }

// The notes found last stand after the others: an open section and an odd
// quotation mark are known only at the end, and nothing waits for them.
void end_check(ConverterState& s) {
  const CheckState& k = s.check;
  release_notes(s.notes);
  if (k.quotes % 2 != 0) warn(s, NoteKind::unbalanced_quotes, k.quote_line, k.quote_column);
  release_notes(s.notes);
}

void check_section_start(ConverterState& s) {
  CheckState& k = s.check;
  // The first character of the section is the next one; the escape
  // character stands just before it, on the same line.
  k.section_column = current_column(s) - 1;
  k.section_line = s.position.line;
  k.section_start = true;
  k.previous = end_of_input;
  k.mark_keys = 0;
  k.tag = no_tag;
  k.entity = no_entity;
}

void check_character(ConverterState& s, const SectionSteps& steps, int c) {
  CheckState& k = s.check;
  if (k.section_start && is_digit(c)) {
    warn(s, NoteKind::digit_section, k.section_line, k.section_column);
  }
  k.section_start = false;
  check_marks(s, steps, c);
  if (steps.step[c].kind == StepKind::quote) {
    Place at = here(s);
    ++k.quotes;
    k.quote_line = at.line;
    k.quote_column = at.column;
  }
  check_tag(s, c);
  check_entity(s, c);
  k.previous = c;
}

// A note may go out once no shape that began before it is still open: the
// one that begins first bounds what can still come.
void check_after_step(ConverterState& s) {
  CheckState& k = s.check;
  if (s.marks == 0) k.mark_keys = 0;
  if (s.notes.count == 0) return;
  Place open = {INT64_MAX, INT64_MAX};
  auto bound = [&](bool is_open, std::int64_t line, std::int64_t column) {
    if (is_open && (line < open.line || (line == open.line && column < open.column))) {
      open = {line, column};
    }
  };
  bound(k.tag != no_tag, k.tag_line, k.tag_column);
  bound(k.entity != no_entity, k.entity_line, k.entity_column);
  bound(k.mark_keys > 0, k.mark_line, k.mark_column);
  release_notes_before(s.notes, open.line, open.column);
  if (s.notes.failed) stop(s, ReportKind::write_failed, s.notes.sink.name);
}

void check_section_end(ConverterState& s, int c) {
  CheckState& k = s.check;
  if (s.marks != 0) {
    // One mark key between s and the closing escape character keeps the
    // sigma medial before an elision mark outside the section: $</oss>$.
    bool keeps_sigma_medial =
        k.mark_keys == 1 && !k.carried && k.before_marks == 's' && c == s.options.escape_char;
    if (!keeps_sigma_medial) warn(s, NoteKind::dropped_marks, k.mark_line, k.mark_column);
  }
  k.mark_keys = 0;
  if (c == end_of_input) warn(s, NoteKind::unclosed_section, k.section_line, k.section_column);
}

}  // namespace polytag
