#include "engine/reverse_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/reverse_table.h"
#include "engine/tables/greek_names.h"

namespace polytag {

namespace {

constexpr ReverseTable reverse_table = derive_reverse_table();
static_assert(reverse_table.complete);
constexpr ReverseKeys keys = derive_reverse_keys();
static_assert(keys.complete);

using reverse_detail::mark_kinds;
using reverse_detail::typing_order;

const SectionSteps& steps() { return steps_for({}); }

bool keeps_sigma_medial(int key) {
  return key >= 0 && key < 256 && steps().keeps_medial[static_cast<unsigned char>(key)];
}

bool has_row(int letter, MarkSet marks) {
  return marks == 0 || (letter < 128 && steps().combination[letter][marks] != 0);
}

// ---- the input

// A character reference to a character that polytag's tables know: named as
// they name it, or by number in hexadecimal or decimal, always with its ';'.
// Looks no further than the longest such reference. 0 for anything else.
char32_t reference_at(const unsigned char* p, std::size_t available, std::size_t& size) {
  std::size_t limit = std::min(available, keys.longest_reference);
  if (limit < 3) return 0;
  char32_t c = 0;
  std::size_t at = 1;
  if (p[1] == '#') {
    bool hex = p[2] == 'x' || p[2] == 'X';
    at = hex ? 3 : 2;
    std::size_t first = at;
    for (; at < limit && at - first < reverse_detail::reference_digits; ++at) {
      int v = section_steps_detail::hex_digit(static_cast<char>(p[at]));
      if (v < 0 || (!hex && v > 9)) break;
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
    }
    if (at == first) return 0;
  } else {
    while (at < limit && reverse_detail::is_ascii_alnum(p[at]))
      ++at;
    std::string_view name(reinterpret_cast<const char*>(p + 1), at - 1);
    std::size_t slot = reverse_detail::name_hash(name) % ReverseKeys::name_slots;
    for (; keys.name_slot[slot] != 0; slot = (slot + 1) % ReverseKeys::name_slots) {
      const NamedReference& named = named_references[keys.name_slot[slot] - 1];
      if (named.name == name) {
        c = named.code_point;
        break;
      }
    }
  }
  if (at >= limit || p[at] != ';') return 0;
  size = at + 1;
  return c;
}

// One UTF-8 character, or 0 for a byte that does not start a valid one.
char32_t utf8_at(const unsigned char* p, std::size_t available, std::size_t& size) {
  unsigned char lead = p[0];
  std::size_t n = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (n == 0 || lead > 0xf4 || available < n) return 0;
  char32_t c = lead & (0x7f >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xc0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3f);
  }
  bool shortest = (n == 2) || (n == 3 && c >= 0x800) || (n == 4 && c >= 0x10000);
  if (!shortest || (c >= 0xd800 && c < 0xe000) || c > 0x10ffff) return 0;
  size = n;
  return c;
}

// Whether [from, to) ends like the start of a character reference (an '&',
// then '#' and letters or digits), so that a ';' after it could end one;
// `before` is the answer for the bytes before `from`.
bool ends_like_reference(const unsigned char* from, const unsigned char* to, bool before) {
  for (const unsigned char* p = to; p > from; --p) {
    int c = p[-1];
    if (c == '&') return true;
    if (c != '#' && !reverse_detail::is_ascii_alnum(c)) return false;
  }
  return before;
}

// ---- the output

void write_text(ConverterState& s, const char* bytes, std::size_t size) {
  write_bytes(s, bytes, size);
}

void open_section(Run& run, ConverterState& s) {
  if (!run.open) write_byte(s, keys.escape);
  run.open = true;
}

void close_section(Run& run, ConverterState& s) {
  if (run.open) write_byte(s, keys.escape);
  run.open = false;
}

// The place of the character at `at`, a byte of the block.
Report report_at(ConverterState& s, const unsigned char* at) {
  count_lines_to(s, at);
  Report r;
  r.path = s.position.path;
  r.line = s.position.line;
  r.column = s.block_offset + (at - s.in_block) - s.position.line_start + 1;
  return r;
}

std::string character_words(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string words = code;
  const CharacterName* end = std::end(greek_names);
  const CharacterName* named = std::lower_bound(
      std::begin(greek_names), end, c,
      [](const CharacterName& n, char32_t code_point) { return n.code_point < code_point; });
  if (named != end && named->code_point == c) words += " " + std::string(named->name);
  return words;
}

// A [no-notation] warning, sent at once: every warning is found where it stands.
void warn_no_notation(ReverseText& t, ConverterState& s, const unsigned char* at, char32_t c) {
  if (!t.notes || s.report) return;
  Note note{NoteKind::no_notation, report_at(s, at)};
  note.report.value = character_words(c);
  if (!t.notes->note(t.notes->context, note)) stop(s, ReportKind::write_failed, t.notes->name);
}

// ---- a run

bool takes_pending(const Run& run) {
  return run.state == Run::active && run.letter && run.after.raw_size == 0 && !run.committed;
}

bool blocked(const Run& run, int combining_class) {
  return run.blocked[combining_class / 32] & (1u << (combining_class % 32));
}

void block(Run& run, int combining_class) {
  run.blocking = true;
  run.blocked[combining_class / 32] |= 1u << (combining_class % 32);
}

// Whether the letter takes `marks` (one combining mark's) as canonical
// composition would: each mark in turn, none the letter has, none of a
// class that a mark left over before it holds back, and each after every
// mark of its class that the letter carries, in the order of the
// decomposition; and the notation has the letter with them all.
bool takes(const Run& run, MarkSet marks, MarkSet& taken) {
  MarkSet have = run.marks;
  for (int i = 0; i < mark_kinds; ++i) {
    MarkSet mark = typing_order[i];
    if (!(marks & mark)) continue;
    int cls = keys.mark_class[i];
    if ((have & mark) || blocked(run, cls)) return false;
    for (int j = i + 1; j < mark_kinds; ++j) {
      if ((have & typing_order[j]) && keys.mark_class[j] == cls) return false;
    }
    if (!has_row(run.key, have | mark)) return false;
    have |= mark;
  }
  taken = have;
  return true;
}

// The pending letter is written: its marks in typing order, then its key.
// s is medial or final by the key that follows it in the section, which is
// the escape character when marks it did not take come after it. A medial
// sigma before a key that would make it final keeps its idiom: a mark key
// and the end of the section ($</oss>$).
void write_letter(Run& run, ConverterState& s, int next_key) {
  if (!run.letter) return;
  run.letter = false;
  bool leftovers = run.leftover_size != 0;
  if (leftovers) next_key = keys.escape;
  char text[8] = {};
  std::size_t size = 0;
  for (int i = 0; i < mark_kinds; ++i) {
    if (run.marks & typing_order[i]) text[size++] = keys.mark_key[i];
  }
  bool medial_after = keeps_sigma_medial(next_key);
  bool idiom = false;
  if (run.key == keys.sigma) {
    text[size++] = keys.sigma;
    if (!medial_after) {
      text[size++] = keys.smooth;
      idiom = true;
    }
  } else if (run.key == keys.final_sigma) {
    text[size++] = medial_after ? keys.final_sigma : keys.sigma;
  } else {
    text[size++] = run.key;
  }
  write_fixed<sizeof text>(s, text, size);
  if (idiom || leftovers) close_section(run, s);
  write_text(s, run.leftover, run.leftover_size);
  run.leftover_size = 0;
}

void clear_after(Run& run) { run.after.raw_size = run.after.keys_size = 0; }

// What came after the last Greek character, now that more Greek follows:
// in the section, or as written where the section had to close.
void write_after(Run& run, ConverterState& s) {
  if (run.open) {
    write_text(s, run.after.keys, run.after.keys_size);
  } else {
    write_text(s, run.after.raw, run.after.raw_size);
  }
  clear_after(run);
}

void end_run(ReverseText& t, ConverterState& s) {
  Run& run = t.run;
  if (run.state == Run::idle) return;
  if (run.state == Run::active) {
    write_letter(run, s, keys.escape);
    close_section(run, s);
  }
  write_text(s, run.after.raw, run.after.raw_size);
  clear_after(run);
  run.state = Run::idle;
  run.committed = false;
}

// An opening quotation mark waiting for Greek joins the run that begins.
void begin_run(ReverseText& t, ConverterState& s) {
  Run& run = t.run;
  open_section(run, s);
  if (run.state == Run::lead_in) {
    t.quote_parity ^= 1;
    write_text(s, run.after.keys, run.after.keys_size);
    clear_after(run);
  }
  run.state = Run::active;
}

// A Greek character of the notation: the letter before it is written, and
// what came between them is the run's.
void greek_item(ReverseText& t, ConverterState& s, const GreekChar& g) {
  Run& run = t.run;
  if (run.state == Run::active) {
    int next = run.after.keys_size ? run.after.keys[0] : g.keys[0];
    write_letter(run, s, next);
    write_after(run, s);
  }
  begin_run(t, s);
  run.committed = false;
  if (g.kind != GreekKind::letter) return write_text(s, g.keys, g.size);
  run.letter = true;
  run.key = g.keys[0];
  run.marks = g.marks;
  if (run.blocking) std::memset(run.blocked, 0, sizeof run.blocked);
  run.blocking = false;
}

// Text that the run takes in only if more Greek follows: what is written
// as it stands and, for a sign, its keys.
void pending(ReverseText& t, ConverterState& s, const unsigned char* raw, std::size_t size,
             const char* keys_text, std::size_t keys_size) {
  Run& run = t.run;
  if (run.state == Run::idle) return write_page_bytes(s, raw, size);
  if (run.committed) {
    if (run.open) return write_text(s, keys_text, keys_size);
    return write_page_bytes(s, raw, size);
  }
  PendingText& after = run.after;
  if (after.raw_size + size > PendingText::capacity) {
    // More than fits: an opening quotation mark goes as written; between
    // Greek words, the text is taken to be the run's from here to its end.
    if (run.state == Run::lead_in) {
      end_run(t, s);
      return write_page_bytes(s, raw, size);
    }
    int next = after.keys_size ? after.keys[0] : keys_text[0];
    write_letter(run, s, next);
    write_after(run, s);
    run.committed = true;
    return pending(t, s, raw, size, keys_text, keys_size);
  }
  std::memcpy(after.raw + after.raw_size, raw, size);
  after.raw_size += size;
  std::memcpy(after.keys + after.keys_size, keys_text, keys_size);
  after.keys_size += keys_size;
}

void copied(ReverseText& t, ConverterState& s, const unsigned char* raw, std::size_t size) {
  pending(t, s, raw, size, reinterpret_cast<const char*>(raw), size);
}

// A character that has no notation here: written as it was, outside the
// sections, with a warning.
void hole(ReverseText& t, ConverterState& s, const unsigned char* raw, std::size_t size,
          char32_t c) {
  warn_no_notation(t, s, raw, c);
  end_run(t, s);
  write_page_bytes(s, raw, size);
}

// A combining mark the letter does not take stays after it as written.
void leave_mark(ReverseText& t, ConverterState& s, const unsigned char* raw, std::size_t size,
                char32_t c, int combining_class) {
  Run& run = t.run;
  warn_no_notation(t, s, raw, c);
  if (run.leftover_size + size > sizeof run.leftover) {
    // More marks than fit: the letter is written with those it has.
    write_letter(run, s, keys.escape);
    return write_page_bytes(s, raw, size);
  }
  std::memcpy(run.leftover + run.leftover_size, raw, size);
  run.leftover_size += size;
  block(run, combining_class);
}

void take_mark(ReverseText& t, ConverterState& s, const GreekChar& g, const unsigned char* raw,
               std::size_t size, char32_t c) {
  Run& run = t.run;
  MarkSet taken = 0;
  if (!takes_pending(run)) return hole(t, s, raw, size, c);
  if (takes(run, g.marks, taken)) {
    run.marks = taken;
    return;
  }
  int cls = reverse_detail::combining_class(c);
  // A mark of two (dialytika tonos) is held back by either.
  for (int i = 0; i < mark_kinds; ++i) {
    if (g.marks & typing_order[i]) cls = keys.mark_class[i];
  }
  leave_mark(t, s, raw, size, c, cls);
}

// A quotation key where polytag's pairing gives that very mark back; an
// opening one with no Greek before it waits for Greek to follow.
void take_quote(ReverseText& t, ConverterState& s, const GreekChar& g, const unsigned char* raw,
                std::size_t size, char32_t c) {
  Run& run = t.run;
  bool closing = g.kind == GreekKind::closing_quote;
  if (closing != (t.quote_parity == 1)) {
    if (run.state == Run::active) return hole(t, s, raw, size, c);
    end_run(t, s);
    return write_page_bytes(s, raw, size);
  }
  if (!closing && run.state != Run::active) {
    end_run(t, s);
    run.state = Run::lead_in;
    return pending(t, s, raw, size, g.keys, g.size);
  }
  t.quote_parity ^= 1;
  greek_item(t, s, g);
}

// U+037E, the Greek question mark, is a ';' outside the sections, unless
// that ';' would end a character reference that the page leaves open.
void take_outside(ReverseText& t, ConverterState& s, const GreekChar& g, const unsigned char* raw,
                  std::size_t size) {
  end_run(t, s);
  if (ends_like_reference(s.in_block, raw, t.reference_tail)) return write_page_bytes(s, raw, size);
  write_text(s, g.keys, g.size);
}

// One character of the text, read from `raw` (already taken from the input).
void take_character(ReverseText& t, ConverterState& s, const unsigned char* raw, std::size_t size,
                    char32_t c, bool reference) {
  GreekChar g = reverse_table.find(c);
  switch (g.kind) {
    case GreekKind::letter:
      return greek_item(t, s, g);
    case GreekKind::mark:
      return take_mark(t, s, g, raw, size, c);
    case GreekKind::sign:
      // Psili and dasia are Greek characters, the run's at once; the other
      // signs are its own only when more Greek follows.
      if (reverse_detail::is_greek(c)) return greek_item(t, s, g);
      return pending(t, s, raw, size, g.keys, g.size);
    case GreekKind::opening_quote:
    case GreekKind::closing_quote:
      return take_quote(t, s, g, raw, size, c);
    case GreekKind::outside:
      return take_outside(t, s, g, raw, size);
    case GreekKind::other_greek:
      return hole(t, s, raw, size, c);
    case GreekKind::none:
      break;
  }
  int cls = reverse_detail::combining_class(c);
  if (cls != 0 && takes_pending(t.run)) return leave_mark(t, s, raw, size, c, cls);
  if (reference) {
    end_run(t, s);
    return write_page_bytes(s, raw, size);
  }
  copied(t, s, raw, size);
}

void take_ampersand(ReverseText& t, ConverterState& s) {
  std::size_t available = more_input(t, s, keys.longest_reference);
  std::size_t size = 0;
  char32_t c = reference_at(s.in_next, available, size);
  if (c == 0) {
    end_run(t, s);
    return write_byte(s, *take_input(s, 1));
  }
  take_character(t, s, take_input(s, size), size, c, true);
}

void take_non_ascii(ReverseText& t, ConverterState& s) {
  std::size_t available = more_input(t, s, 4);
  std::size_t size = 1;
  char32_t c = utf8_at(s.in_next, available, size);
  const unsigned char* raw = take_input(s, size);
  if (c == 0) return copied(t, s, raw, 1);  // a byte that is not UTF-8, as it is
  take_character(t, s, raw, size, c, false);
}

// The bytes of no interest up to the next one that is, written at once.
void copy_plain(ConverterState& s, const TextStops& stops) {
  const unsigned char* p = s.in_next;
  const unsigned char* end = s.in_end;
  while (p < end && stops.byte[*p] == plain_byte)
    ++p;
  std::size_t size = static_cast<std::size_t>(p - s.in_next);
  if (size) write_page_bytes(s, take_input(s, size), size);
}

}  // namespace

void start_text(ReverseText& t, const NoteSink* notes) {
  int parity = t.quote_parity;
  t = {};
  t.notes = notes;
  t.quote_parity = parity;
}

std::size_t more_input(ReverseText& t, ConverterState& s, std::size_t size) {
  std::size_t left = static_cast<std::size_t>(s.in_end - s.in_next);
  if (left >= size) return left;
  // The bytes before in_next go: what U+037E needs to know of them is kept.
  t.reference_tail = ends_like_reference(s.in_block, s.in_next, t.reference_tail);
  ensure_ahead(s, size);
  return static_cast<std::size_t>(s.in_end - s.in_next);
}

void take_text(ReverseText& t, ConverterState& s, const TextStops& stops) {
  for (;;) {
    if (s.in_next == s.in_end && more_input(t, s, 1) == 0) break;
    if (t.run.state == Run::idle) copy_plain(s, stops);
    if (s.in_next == s.in_end) continue;
    int c = *s.in_next;
    if (stops.byte[c] == text_stop) break;
    if (c == keys.escape) {
      end_run(t, s);
      take_input(s, 1);
      write_byte(s, c);
      write_byte(s, c);
    } else if (c == '&') {
      take_ampersand(t, s);
    } else if (c >= 0x80) {
      take_non_ascii(t, s);
    } else if (t.run.state != Run::idle && keys.copied[c]) {
      copied(t, s, take_input(s, 1), 1);
    } else {
      end_run(t, s);
      write_byte(s, *take_input(s, 1));
    }
  }
  end_run(t, s);
}

void copy_text(ReverseText& t, ConverterState& s, const TextStops& stops) {
  for (;;) {
    if (s.in_next == s.in_end && more_input(t, s, 1) == 0) return;
    copy_plain(s, stops);
    if (s.in_next == s.in_end) continue;
    int c = *s.in_next;
    if (c != keys.escape || stops.byte[c] == text_stop) return;
    take_input(s, 1);
    write_byte(s, c);
    write_byte(s, c);
  }
}

}  // namespace polytag
