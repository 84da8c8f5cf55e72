#include "engine/checks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/accent_checks.h"
#include "engine/check_notes.h"
#include "engine/letter_classes.h"
#include "engine/note_order.h"
#include "engine/section_steps.h"
#include "engine/tables/html_elements.h"
#include "engine/word_checks.h"

namespace polytag {

namespace {

bool is_element(const CheckState& k) {
  std::string_view name(k.tag_name, static_cast<std::size_t>(k.tag_name_size));
  // Most names differ in their length or first letter: no call compares them.
  for (std::string_view element : html_elements) {
    if (element.size() == name.size() && element[0] == name[0] && element == name) return true;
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
  k.tag_name[k.tag_name_size++] = static_cast<char>(lowercase(c));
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

// The shape after `c`, which stands at `at`; true when `c` completes a tag.
bool follow_tag(CheckState& k, int c, Mark at) {
  if (c == '<' && k.tag != in_value) {
    k.tag = after_lt;
    k.tag_at = at;
    k.tag_name_size = 0;
    return false;
  }
  if (k.tag == no_tag) return false;
  bool found = false;
  k.tag = next_tag_state(k, c, found);
  return found;
}

// Whether `c` may complete the tag whose shape is open.
bool may_end_tag(const CheckState& k, int c) {
  return k.tag != no_tag && (c == '>' || (k.tag == in_value && c == k.tag_quote));
}

void check_tag(ConverterState& s, int c) {
  CheckState& k = s.check;
  if (!follow_tag(k, c, mark_here(s))) return;
  warn(s, NoteKind::tag_in_section, place_of(s, k.tag_at));
  k.word.explained = true;  // the marks of its word are the tag's
  if (!k.crossed) k.tag_before_line_end = true;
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
    k.entity = after_amp;
    k.entity_at = mark_here(s);
    return;
  }
  if (k.entity == no_entity) return;
  bool found = false;
  k.entity = next_entity_state(k.entity, c, found);
  if (found) warn(s, NoteKind::entity_in_section, place_of(s, k.entity_at));
}

void add_typed_key(TypedKeys& typed, int c) {
  for (int i = 0; i < typed.count; ++i) {  // a key or two: no call
    if (typed.keys[i] == c) return;
  }
  if (typed.count < static_cast<int>(sizeof typed.keys))
    typed.keys[typed.count++] = static_cast<char>(c);
}

// Mark keys and where they land: a letter takes them, a character that is
// neither a letter nor a mark key carries them further.
void check_marks(ConverterState& s, const SectionSteps& steps, int c) {
  CheckState& k = s.check;
  bool mark = steps.step[c].kind == StepKind::add_mark;
  if (s.marks == 0 && !mark) return;
  if (k.mark_keys == 0) {
    k.before_marks = k.previous;
    k.mark_at = mark_here(s);
    k.carried = false;
    k.typed = {};
  }
  if (mark) {
    ++k.mark_keys;
    add_typed_key(k.typed, c);
  } else if (is_letter(c)) {
    if (k.carried) warn(s, NoteKind::carried_marks, place_of(s, k.mark_at));
  } else {
    k.carried = true;
  }
}

// The extended notation's dot-below key is a question mark elsewhere: one
// before a space or the end of the section was likely meant as one.
void check_dot_below_key(ConverterState& s, const SectionSteps& steps, int c) {
  CheckState& k = s.check;
  auto is_dot_key = [&](int key) {
    return key >= 0 && steps.step[key].kind == StepKind::add_mark &&
           steps.step[key].mark == DOT_BELOW;
  };
  bool ends = c == end_of_input || c == s.escape_char || is_space(c);
  if (ends && is_dot_key(k.previous)) warn(s, NoteKind::dot_below_key, place_of(s, k.dot_at));
  if (is_dot_key(c)) k.dot_at = mark_here(s);
}

// ---- <script> and <style>: a '$' between their tags is code, not notation.

constexpr std::string_view script_tags[] = {"script", "style", "/script", "/style"};

// Whether the name matched so far begins one of the tags.
bool begins_script_tag(const ScriptState& t) {
  std::string_view name(t.name, static_cast<std::size_t>(t.matched));
  for (std::string_view tag : script_tags) {
    if (tag.substr(0, name.size()) == name) return true;
  }
  return false;
}

// The tag whose name has been matched whole, when the character after it
// ends a start tag's name (any character ends an end tag's): 1 for a start
// tag, 0 for an end tag, -1 for none.
int script_tag_ended(const ScriptState& t, int c) {
  std::string_view name(t.name, static_cast<std::size_t>(t.matched));
  for (std::string_view tag : script_tags) {
    if (tag != name) continue;
    if (tag[0] == '/') return 0;
    return is_space(c) || c == '>' || c == '/' ? 1 : -1;
  }
  return -1;
}

// Outside the sections both tags count; inside one, only an end tag.
void watch_script_tags(ScriptState& t, int c, bool outside) {
  if (t.matched >= 0) {
    int ended = script_tag_ended(t, c);
    if (ended == 0 || (ended == 1 && outside)) t.inside = ended == 1;
    bool fits = t.matched < static_cast<int>(sizeof t.name);
    if (ended < 0 && fits && (is_letter(c) || (c == '/' && t.matched == 0))) {
      t.name[t.matched++] = static_cast<char>(lowercase(c));
      if (begins_script_tag(t)) return;
    }
    t.matched = -1;
  }
  if (c == '<') t.matched = 0;
}

}  // namespace

void check_plain_text(ConverterState& s, const unsigned char* bytes, std::size_t size) {
  accents_plain_text(s, bytes, size);
  ScriptState& t = s.check.script;
  const unsigned char* end = bytes + size;
  while (bytes < end) {
    if (t.matched < 0) {  // only a '<' can begin a tag
      bytes = static_cast<const unsigned char*>(
          std::memchr(bytes, '<', static_cast<std::size_t>(end - bytes)));
      if (!bytes) return;
    }
    watch_script_tags(t, *bytes++, true);
  }
}

// The classes of the bytes for the runs of a word's bytes: a mark key
// that is not the extended notation's dot below, nor a sign that may be
// Beta Code's; a letter that converts by a step of its own; never the
// escape character.
static void classify_run_bytes(ConverterState& s, const SectionSteps& steps) {
  for (int c = 0; c < 256; ++c) {
    const SectionStep& step = steps.step[c];
    std::uint8_t& cls = s.check.run_class[c];
    bool beta_sign = c == '(' || c == ')' || c == '+' || c == '*';
    if (c == s.escape_char) continue;
    if (step.kind == StepKind::add_mark && step.mark != DOT_BELOW && !beta_sign) cls = run_mark_key;
    if (is_letter(c) && step.kind == StepKind::text) cls = run_letter;
    if (is_letter(c) && step.kind == StepKind::sigma) cls = run_sigma;
  }
  for (int c = 0; c < 256; ++c) {
    const SectionStep& step = steps.step[c];
    if (step.kind == StepKind::add_mark && step.mark == DOT_BELOW)
      s.check.run_class[c] |= run_dot_key;
  }
}

// The marks that the watchers keep, given their places before their block goes.
static void settle_marks(ByteStream& stream) {
  ConverterState& s = static_cast<ConverterState&>(stream);
  CheckState& k = s.check;
  settle(s, k.mark_at);
  settle(s, k.tag_at);
  settle(s, k.entity_at);
  settle(s, k.quote_at);
  settle(s, k.dot_at);
  settle(s, k.word.last.at);
  settle(s, k.word.pair_first.at);
  settle(s, k.signs.beta_at);
  settle(s, k.signs.sigma_at);
  for (Word& w : k.accents.words) {
    settle(s, w.start);
    settle(s, w.no_breathing_at);
  }
  settle(s, k.accents.unmarked_at);
}

void start_check(ConverterState& s) {
  s.check = {};
  s.block_done = settle_marks;
  // A check's conversion goes to a sink that drops it, and its runs write
  // none: the smallest block, whose memory is the same whatever the input.
  s.out_limit = std::min(s.out_limit, least_output_block_size);
  classify_run_bytes(s, *s.steps);
  start_accents(s);
}

// The notes found last stand after the others: an open section and an odd
// quotation mark are known only at the end, and nothing waits for them.
void end_check(ConverterState& s) {
  const CheckState& k = s.check;
  end_accents(s);
  release_notes(s.notes);
  if (k.quotes % 2 != 0) warn(s, NoteKind::unbalanced_quotes, place_of(s, k.quote_at));
  release_notes(s.notes);
}

void check_section_start(ConverterState& s) {
  CheckState& k = s.check;
  // The first character of the section is the next one; the escape
  // character stands just before it, on the same line.
  k.section = {current_line(s), current_column(s) - 1};
  k.in_section = true;
  k.section_start = true;
  k.previous = end_of_input;
  k.mark_keys = 0;
  k.tag = no_tag;
  k.entity = no_entity;
  k.tag_before_line_end = false;
  start_words(s);
  accents_section_start(s);
  // In a script or style a '$' is the code's: doubled, it is written as itself.
  std::string dollar(1, static_cast<char>(s.escape_char));
  if (k.script.inside) {
    warn_with_fix(s, NoteKind::section_in_script, k.section, {}, k.section, dollar,
                  dollar + dollar);
  }
  ++k.sections;
}

// The document's first section to cross a line end, after five that did
// not or after an HTML tag on its first line, is most likely one whose
// closing escape character is missing.
static void check_line_end(ConverterState& s) {
  CheckState& k = s.check;
  if (k.crossed) return;
  k.crossed = true;
  if (k.sections > 5 || k.tag_before_line_end) warn(s, NoteKind::section_crosses_line, k.section);
}

void check_character(ConverterState& s, const SectionSteps& steps, int c) {
  CheckState& k = s.check;
  if (k.section_start && is_digit(c)) {
    // A price: the '$' doubled is written as itself.
    std::string dollar(1, static_cast<char>(s.escape_char));
    warn_with_fix(s, NoteKind::digit_section, k.section, {}, k.section, dollar, dollar + dollar);
  }
  k.section_start = false;
  if (c == '\n') check_line_end(s);
  check_signs(s, steps, c);
  check_marks(s, steps, c);
  check_word(s, steps, c);
  check_accents(s, steps, c);
  if (steps.step[c].kind == StepKind::quote) {
    ++k.quotes;
    k.quote_at = mark_here(s);
  }
  check_tag(s, c);
  check_entity(s, c);
  // Most bytes are neither the dot below key nor after it, nor in a tag's name.
  bool dot_key = (k.run_class[c] | (k.previous >= 0 ? k.run_class[k.previous] : 0)) & run_dot_key;
  if (dot_key) check_dot_below_key(s, steps, c);
  if (k.script.matched >= 0 || c == '<') watch_script_tags(k.script, c, false);
  k.previous = c;
}

// ---- A word's bytes in one pass.
//
// Inside a word, most bytes are letters and the mark keys before them, and
// in most states every watcher only takes them: no sign or reference is
// open, no note is held, a tag's shape cannot end at the byte, and what a
// letter decides is only whether the diphthong before it goes on.
// take_word_run takes such bytes as they come, doing for each what
// check_character, the step and check_after_step do; at any other byte, or
// state, it stops, and the watchers take that byte. Its bytes are marked by
// their offsets, which a run counts on from its first.

// A letter with marks pending that were typed right before it, and make
// one of the table's rows (else an error, or the one-byte path, is found).
static bool takes_run_marks(const CheckState& k, const SectionSteps& steps, int c, MarkSet marks) {
  if (k.carried || k.mark_keys == 0 || marks >= standard_mark_sets) return false;
  int found = steps.combination[c][marks];
  return steps.rule[marks] == ReportKind::none && found != 0 && !steps.combined_long[found];
}

// The state that every byte of a run reads or changes is kept in locals
// while the run lasts: the letters' stores could otherwise alias it. A
// space between words, and the first letter of the next, go through what
// the accent watchers do with them, which decides the words that wait;
// when that makes a note, the run ends there and the notes go out as after
// any step.
bool take_word_run(ConverterState& s, const SectionSteps& steps, int c) {
  CheckState& k = s.check;
  bool one_byte = s.one_byte_path || s.section_path == SectionPath::one_byte;
  if (one_byte || s.notes.count != 0) return false;
  if (k.entity != no_entity || k.signs.beta_sign != 0 || k.signs.sigma > 1) return false;
  // Letters go on the word being read; mark keys may come before a word.
  bool letters = words_take_letters(k) && word_room(k) > 0;
  bool next_word = false;  // a space of the run ended a word: only mark keys since
  const Word* word = &k.accents.words[k.accents.current];
  const unsigned char* at = s.in_next - 1;
  const unsigned char* const end = s.in_end;
  MarkSet marks = s.marks;
  int previous = k.previous;
  int sigma = k.signs.sigma;
  std::int64_t offset = s.block_offset + (at - s.in_block);
  bool started = false, noted = false;
  auto keep = [&] {  // the locals, for a watcher called from the run
    s.marks = marks;
    k.previous = previous;
    k.signs.sigma = sigma;
    k.accents.utf8_left = 0;  // every byte of a run is one character
    k.accents.code_point = static_cast<char32_t>(c);
  };
  for (; at != end; ++at, ++offset) {
    c = *at;
    std::uint8_t cls = k.run_class[c];
    // Marks pending that break a rule are an error at the next byte.
    bool mark = cls == run_mark_key && (marks == 0 || steps.rule[marks] == ReportKind::none);
    bool letter = false, first = false, space = false;
    if (!mark) {
      // A sigma needs the byte after it in the block, and no code after it.
      bool sigma_known = cls == run_sigma && marks == 0 && at + 1 < end &&
                         steps.keeps_medial[at[1]] != medial_by_code;
      bool takes =
          (cls == run_letter || sigma_known) && (marks == 0 || takes_run_marks(k, steps, c, marks));
      letter = letters && takes && word_takes_letter(k.word, c, marks) && word->count < Word::size;
      first = next_word && takes;
      space = c == ' ' && letters && marks == 0 && k.tag == no_tag && k.script.matched < 0 &&
              word_ends_quietly(k.word);
      if (!letter && !first && !space) break;
    }
    if (may_end_tag(k, c)) break;
    if (!started) {
      started = true;
      k.section_start = false;
    }
    sigma = 0;  // decided: neither is a bracket
    if (mark) {
      if (k.mark_keys == 0) {
        k.before_marks = previous;
        k.mark_at = {offset};
        k.carried = false;
        k.typed = {};
      }
      ++k.mark_keys;
      add_typed_key(k.typed, c);
      marks |= steps.step[c].mark;
    } else if (space) {
      end_word_quietly(k.word);
      keep();
      accents_take_space(s);
      k.mark_keys = 0;
      letters = false;
      next_word = true;
      noted = s.notes.count != 0;
    } else if (first) {
      if (cls == run_sigma) {
        sigma = 1;
        k.signs.sigma_at = {offset};
      }
      start_word_letter(k, c, marks, {offset});
      keep();
      accents_start_word(s, c, marks, marks != 0 ? k.mark_at : Mark{offset}, offset);
      marks = 0;
      k.mark_keys = 0;
      word = &k.accents.words[k.accents.current];
      letters = words_take_letters(k) && word_room(k) > 0;
      next_word = false;
      noted = s.notes.count != 0;
    } else if (marks == 0 && cls == run_letter && k.tag == no_tag && k.script.matched < 0) {
      // Unmarked letters in a row, up to the word's room: each only becomes
      // the one read last.
      int room = Word::size - word->count, count = 1;
      while (count < room && at + count != end && k.run_class[at[count]] == run_letter)
        ++count;
      add_unmarked_letters(k, at, count, offset);
      at += count - 1;
      offset += count - 1;
      c = *at;
      take_word_letter(k, c, 0, {offset});
      k.mark_keys = 0;
    } else {
      if (cls == run_sigma) {
        sigma = 1;
        k.signs.sigma_at = {offset};
      }
      take_word_letter(k, c, marks, {offset});
      add_word_letter(k, c, marks, offset);
      marks = 0;
      k.mark_keys = 0;
    }
    if (k.tag != no_tag || c == '<') follow_tag(k, c, {offset});
    if (k.script.matched >= 0 || c == '<') watch_script_tags(k.script, c, false);
    previous = c;
    if (noted) {
      ++at;
      break;
    }
  }
  if (!started) return false;
  c = previous;
  keep();
  s.in_next = at;
  if (noted) release_checked_notes(s);
  return true;
}

void check_error(ConverterState& s, const SectionSteps& steps, Report report) {
  const CheckState& k = s.check;
  // Marks typed after a letter that could carry them, and carried to the
  // next letter, which cannot.
  int letter = k.before_marks;
  bool after_letter = report.kind == ReportKind::invalid_combination && k.mark_keys > 0 &&
                      !k.carried && carries(steps, letter, report.marks);
  if (!after_letter) return add_in_section(s, {NoteKind::error, std::move(report)});
  Note hint{NoteKind::marks_after_letter, {}};
  hint.report.path = s.position.path;
  Place marks_at = place_of(s, k.mark_at);
  hint.report.line = marks_at.line;
  hint.report.column = marks_at.column - 1;  // the letter, just before its marks
  hint.report.value.assign(k.typed.keys, static_cast<std::size_t>(k.typed.count));
  hint.report.value += static_cast<char>(letter);
  // The letter and the keys after it trade places, when each key was typed once.
  if (k.mark_keys == k.typed.count) {
    Place at{hint.report.line, hint.report.column};
    hint.fix = {at, at.column + 1 + k.typed.count, hint.report.value};
  }
  add_in_section(s, {NoteKind::error, std::move(report)}, &hint);
}

// A note may go out once no shape that began before it is still open: the
// one that begins first bounds what can still come.
void release_checked_notes(ConverterState& s) {
  const CheckState& k = s.check;
  Place open = {INT64_MAX, INT64_MAX};
  // Until the document's first section has crossed a line end, a warning
  // at a section's opening may still come.
  hold_back(open, !k.crossed, k.section);
  hold_back(s, open, k.tag != no_tag, k.tag_at);
  hold_back(s, open, k.entity != no_entity, k.entity_at);
  hold_back(s, open, k.mark_keys > 0, k.mark_at);
  bound_words(s, open);
  bound_accents(s, open);
  release_notes_before(s.notes, open);
  if (s.notes.failed) stop(s, ReportKind::write_failed, s.notes.sink.name);
}

void check_section_end(ConverterState& s, const SectionSteps& steps, int c) {
  CheckState& k = s.check;
  check_dot_below_key(s, steps, c);
  if (s.marks != 0) {
    // One mark key between s and the closing escape character keeps the
    // sigma medial before an elision mark outside the section: $</oss>$.
    bool keeps_sigma_medial =
        k.mark_keys == 1 && !k.carried && k.before_marks == 's' && c == s.escape_char;
    if (!keeps_sigma_medial) warn(s, NoteKind::dropped_marks, place_of(s, k.mark_at));
  }
  end_words(s, steps);
  accents_section_end(s);
  k.mark_keys = 0;
  if (c == end_of_input) warn(s, NoteKind::unclosed_section, k.section);
  k.in_section = false;
}

}  // namespace polytag
