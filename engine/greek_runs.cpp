#include "engine/greek_runs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/reverse_table.h"
#include "engine/tables/greek_names.h"

namespace polytag {

namespace {

// By notation: the standard one's, and the extended one's.
constexpr ReverseTable reverse_tables[] = {derive_reverse_table(NotationKind::standard),
                                           derive_reverse_table(NotationKind::extended)};
static_assert(reverse_tables[0].complete && reverse_tables[1].complete);

const ReverseTable& table_for(const ConverterState& s) {
  return reverse_tables[s.steps->extended ? 1 : 0];
}

constexpr GreekChar no_greek_char{};

// What table.find(c) gives, in place: a copy is put together a field at a
// time and then read whole, which waits until the fields are written.
constexpr const GreekChar& entry_in(const ReverseTable& table, char32_t c) {
  if (c >= 0x300 && c < 0x400) return table.low[c - 0x300];
  if (c >= 0x1f00 && c < 0x2000) return table.high[c - 0x1f00];
  for (int i = 0; i < table.signs; ++i) {
    if (table.sign_code[i] == c) return table.sign[i];
  }
  return no_greek_char;
}

constexpr bool same_greek_char(const GreekChar& a, const GreekChar& b) {
  for (std::size_t i = 0; i < most_keys; ++i) {
    if (a.keys[i] != b.keys[i]) return false;
  }
  return a.kind == b.kind && a.size == b.size && a.joins == b.joins && a.marks == b.marks;
}

static_assert([] {
  for (const ReverseTable& table : reverse_tables) {
    for (int i = 0; i < table.signs; ++i) {
      char32_t c = table.sign_code[i];
      if (!same_greek_char(entry_in(table, c), table.find(c))) return false;
    }
    for (char32_t c : {0x0u, 0x2bcu, 0x2ffu, 0x300u, 0x3ffu, 0x400u, 0x1effu, 0x1f00u, 0x1fffu,
                       0x2000u, 0x2019u}) {
      if (!same_greek_char(entry_in(table, c), table.find(c))) return false;
    }
  }
  return true;
}());

// The marks are typed before their letter in the order in which they are
// written after it (written_order): the dot below, macron or breve, then
// breathing, diaeresis, accent, and the iota subscript.
constexpr std::size_t mark_count = std::size(written_order);

// The key of a mark: the standard notation's keys are the extended one's too.
constexpr char key_of_mark(MarkSet mark) {
  for (const KeyBinding& binding : extended_key_table) {
    if (binding.action == KeyAction::add_mark && binding.mark == mark) {
      return static_cast<char>(binding.key);
    }
  }
  return 0;
}

// The keys the way back writes, from the tables.
struct Keys {
  char mark[mark_count] = {};  // by written_order
  char escape = 0, sigma = 0, final_sigma = 0, smooth = 0, code = 0;
  bool complete = true;
};

constexpr Keys derive_keys() {
  using namespace reverse_detail;
  Keys k;
  for (std::size_t i = 0; i < mark_count; ++i) {
    MarkSet mark = written_order[i].mark;
    k.mark[i] = key_of_mark(mark);
    k.complete = k.complete && k.mark[i] != 0;
    // A letter's first key, a mark's or its own, keeps an s before it
    // medial: what follows a letter need not wait for the letter's marks.
    // The standard marks are sigma's followers; the extended notation's
    // marks keep it medial too (see derive_fast_steps).
    k.complete = k.complete && (mark >= standard_mark_sets ||
                                sigma_followers.find(k.mark[i]) != sigma_followers.npos);
  }
  k.escape = static_cast<char>(default_escape_char);
  k.sigma = static_cast<char>(key_doing(KeyAction::sigma));
  k.final_sigma = static_cast<char>(final_sigma_key());
  k.smooth = key_of_mark(SMOOTH);
  k.code = static_cast<char>(extended_key_doing(KeyAction::code));
  k.complete = k.complete && k.sigma != 0 && k.final_sigma != 0 && k.smooth != 0 && k.code != 0;
  return k;
}

constexpr Keys keys = derive_keys();
static_assert(keys.complete);

// The mark keys that a letter with a set of marks is typed with, in order.
struct MarkPrefixes {
  char keys[mark_sets][mark_count] = {};
  std::uint8_t size[mark_sets] = {};
};

constexpr MarkPrefixes derive_mark_prefixes() {
  MarkPrefixes p;
  for (MarkSet marks = 0; marks < mark_sets; ++marks) {
    for (std::size_t i = 0; i < mark_count; ++i) {
      if (marks & written_order[i].mark) p.keys[marks][p.size[marks]++] = keys.mark[i];
    }
  }
  return p;
}

constexpr MarkPrefixes mark_prefixes = derive_mark_prefixes();

// A reference is '&', a name or '#' and up to six digits, and ';': the
// longest, as the way back reads them, is "&#x10FFFF;" or a name of up to
// eleven bytes.
constexpr std::size_t reference_room = 13;
constexpr std::size_t most_digits = 6;

// The letters' rows and the keys after s, from the converter's steps: they
// are the same in every output form.
bool has_row(const ConverterState& s, int letter, MarkSet marks) {
  return marks == 0 || (letter > 0 && letter < 128 && marks < standard_mark_sets &&
                        s.steps->combination[letter][marks] != 0);
}

// Whether polytag writes s medial before `next`, the keys that follow it
// in the section (none: the section ends). After a code key it reads the
// code first: a letter or a numeral sign keeps s medial, a sign does not.
bool keeps_medial_before(const ConverterState& s, std::string_view next) {
  if (next.empty()) return false;
  int key = static_cast<unsigned char>(next[0]);
  if (key == keys.code && s.steps->extended) {
    return codes[code_read(next.substr(1))].kind != CodeKind::sign;
  }
  return s.steps->keeps_medial[key] != 0;
}

}  // namespace

// ---- the input

// A character reference to a character: named as polytag's tables name
// them, or by number in hexadecimal or decimal, with its ';'; 0 otherwise.
static char32_t reference_at(const unsigned char* p, std::size_t available, std::size_t& size) {
  std::size_t limit = std::min(available, reference_room);
  const void* semicolon = std::memchr(p, ';', limit);
  if (!semicolon) return 0;
  std::size_t end = static_cast<std::size_t>(static_cast<const unsigned char*>(semicolon) - p);
  if (end < 2) return 0;
  std::string_view body(reinterpret_cast<const char*>(p + 1), end - 1);
  char32_t c = 0;
  if (body[0] == '#') {
    bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > most_digits) return 0;
    for (char d : digits) {
      int v = rendering::hex_digit(d);
      if (v < 0 || (!hex && v > 9)) return 0;
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
    }
  } else {
    c = rendering::named_code_point(body);
  }
  size = end + 1;
  return c;
}

// One UTF-8 character, or 0 for a byte that does not start a valid one.
static char32_t utf8_at(const unsigned char* p, std::size_t available, std::size_t& size) {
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

static constexpr bool is_ascii_alnum(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether [from, to) ends like the start of a character reference (an '&',
// then '#', letters and digits), so that a ';' after it could end one;
// `before` is the answer for the bytes before `from`.
static bool ends_like_reference(const unsigned char* from, const unsigned char* to, bool before) {
  for (const unsigned char* p = to; p > from; --p) {
    if (p[-1] == '&') return true;
    if (p[-1] != '#' && !is_ascii_alnum(p[-1])) return false;
  }
  return before;
}

// The bytes before `kept` leave the block: what a later ';' needs to know of them is kept.
static void forget_input(ReverseText& r, ConverterState& s, const unsigned char* kept) {
  r.reference_tail = ends_like_reference(s.in_block, kept, r.reference_tail);
}

bool refill(ReverseText& r, ConverterState& s) {
  forget_input(r, s, s.in_end);
  return refill_input(s);
}

// At least `size` unread bytes, unless the input ends first; how many there are.
std::size_t look_ahead(ReverseText& r, ConverterState& s, std::size_t size) {
  if (unread(s) < size) {
    forget_input(r, s, s.in_next);
    ensure_ahead(s, size);
  }
  return unread(s);
}

// A character of the text, already taken from the input.
namespace {
struct Token {
  const unsigned char* raw;
  std::size_t size;
  char32_t code_point;
  GreekChar greek;
};
}  // namespace

// The elision marks' characters, by Elision, and the key they are read as
// after a Greek letter: the apostrophe, which the run takes at once.
constexpr auto elision_code_points = [] {
  std::array<char32_t, std::size(elision_marks)> all{};
  for (std::size_t i = 0; i < all.size(); ++i)
    all[i] = reverse_detail::single_reference(elision_marks[i]);
  return all;
}();
constexpr GreekChar elision_key = [] {
  GreekChar g = reverse_tables[0].find(elision_code_points[0]);
  g.joins = GreekChar::at_once;
  return g;
}();
static_assert(elision_key.kind == GreekKind::sign && elision_key.size == 1 &&
              elision_key.keys[0] == '\'');

// A letter waits for what follows it, with nothing between.
static bool after_letter(const ReverseRun& run) {
  return run.active && run.letter && run.after_raw_size == 0;
}

static Token next_token(ReverseText& r, ConverterState& s) {
  std::size_t size = 1;
  char32_t c = 0;
  int first = *s.in_next;
  if (first == '&') {
    std::size_t available = look_ahead(r, s, reference_room);
    c = reference_at(s.in_next, available, size);
  } else if (first >= 0x80) {
    std::size_t available = look_ahead(r, s, 4);
    c = utf8_at(s.in_next, available, size);
  }
  GreekChar g = c ? table_for(s).find(c) : GreekChar{};
  if (c != 0 && c == elision_code_points[static_cast<int>(s.options.elision)] &&
      after_letter(r.run)) {
    g = elision_key;
  }
  // Not Greek: a character of UTF-8 is taken whole, anything else a byte at a time.
  if (g.kind == GreekKind::none && (first == '&' || c == 0)) size = 1;
  return {take_input(s, size), size, c, g};
}

// ---- the output

void write_raw(ConverterState& s, const unsigned char* bytes, std::size_t size) {
  write_bytes(s, reinterpret_cast<const char*>(bytes), size);
}

// A byte outside the sections: the escape character doubled, so that it stays itself.
void put_outside(ConverterState& s, int c) {
  if (c == keys.escape) write_byte(s, c);
  write_byte(s, c);
}

static void open_section(ReverseRun& run, ConverterState& s) {
  if (!run.open) write_byte(s, keys.escape);
  run.open = true;
}

static void close_section(ReverseRun& run, ConverterState& s) {
  if (run.open) write_byte(s, keys.escape);
  run.open = false;
  run.after_code = false;
}

// Keys starting with `first` are written next in the section, just after a
// code: if they would be read as more of it (a keraia before a digit, a
// quote or a bracket, stigma before a 2), the section is closed and opened
// again.
static void keep_code_apart(ReverseRun& run, ConverterState& s, int first) {
  run.after_code = false;
  char typed[longest_code + 1] = {};
  std::memcpy(typed, run.code, run.code_size);
  typed[run.code_size] = static_cast<char>(first);
  std::string_view longer(typed, run.code_size + 1u);
  if (row_typed(longer) < std::size(codes) || code_goes_on(longer)) {
    close_section(run, s);
    open_section(run, s);
  }
}

// Keys just written: if they are a code, what it was typed as.
static void remember_code(ReverseRun& run, const ConverterState& s, const char* text,
                          std::size_t size) {
  if (size == 0 || text[0] != keys.code || !s.steps->extended) return;
  run.after_code = true;
  run.code_size = static_cast<std::uint8_t>(std::min(size - 1, longest_code));
  std::memcpy(run.code, text + 1, run.code_size);
}

static void put_keys(ReverseRun& run, ConverterState& s, const char* text, std::size_t size) {
  if (size == 0) return;
  if (run.after_code) keep_code_apart(run, s, static_cast<unsigned char>(text[0]));
  write_bytes(s, text, size);
  remember_code(run, s, text, size);
}

// The line and column of the byte at `at`, in the block.
static void line_and_column_of(ConverterState& s, const unsigned char* at, std::int64_t& line,
                               std::int64_t& column) {
  count_lines_to(s, at);
  line = s.position.line;
  column = s.block_offset + (at - s.in_block) - s.position.line_start + 1;
}

static std::string character_words(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string words = code;
  for (const CharacterName& n : greek_names) {
    if (n.code_point == c) words += " " + std::string(n.name);
  }
  return words;
}

// A [no-notation] warning, sent at once: a note that cannot be written ends the run.
static void warn_at(ReverseText& r, ConverterState& s, std::int64_t line, std::int64_t column,
                    char32_t c) {
  if (!r.notes || r.notes_failed) return;
  Note note{NoteKind::no_notation, {}};
  note.report.path = s.position.path;
  note.report.line = line;
  note.report.column = column;
  note.report.value = character_words(c);
  if (!r.notes->note(r.notes->context, note)) {
    r.notes_failed = true;
    stop(s, ReportKind::write_failed, r.notes->name);
  }
}

void note_here(ReverseText& r, ConverterState& s, NoteKind kind, const char* value) {
  if (!r.notes || r.notes_failed) return;
  Note note{kind, {}};
  note.report.path = s.position.path;
  note.report.value = value;
  line_and_column_of(s, s.in_next, note.report.line, note.report.column);
  if (!r.notes->note(r.notes->context, note)) {
    r.notes_failed = true;
    stop(s, ReportKind::write_failed, r.notes->name);
  }
}

static void warn(ReverseText& r, ConverterState& s, const Token& t) {
  if (!r.notes) return;
  std::int64_t line = 0, column = 0;
  line_and_column_of(s, t.raw, line, column);
  warn_at(r, s, line, column, t.code_point);
}

// ---- a run

// The pending letter is written: its marks in typing order, then its key.
// s is medial or final by the keys that follow it in the section (none
// when the section ends there, as it does before the marks it did not
// take). A medial sigma at the end of a section keeps its idiom: a mark key
// and the end of the section ($</oss>$).
static bool write_letter(ReverseRun& run, ConverterState& s, std::string_view next) {
  if (!run.letter) return false;
  run.letter = false;
  if (run.left_size) next = {};
  bool medial_after = keeps_medial_before(s, next);
  char text[16] = {};
  static_assert(sizeof text >= mark_count + most_keys + 1);
  std::size_t size = mark_prefixes.size[run.marks];
  std::memcpy(text, mark_prefixes.keys[run.marks], sizeof mark_prefixes.keys[0]);
  bool one_key = run.keys_size == 1, idiom = false;
  if (one_key && run.keys[0] == keys.sigma && !medial_after) {
    text[size++] = keys.sigma;
    text[size++] = keys.smooth;
    idiom = true;
  } else if (one_key && run.keys[0] == keys.final_sigma && !medial_after) {
    text[size++] = keys.sigma;
  } else {
    std::memcpy(text + size, run.keys, sizeof run.keys);
    size += run.keys_size;
  }
  if (run.after_code) keep_code_apart(run, s, static_cast<unsigned char>(text[0]));
  write_fixed<sizeof text>(s, text, size);
  remember_code(run, s, run.keys, run.keys_size);
  if (idiom || run.left_size) close_section(run, s);
  write_bytes(s, run.left, run.left_size);
  run.left_size = 0;
  return idiom;
}

// A mark that has no notation here, as written, outside the sections.
static void write_hole(ReverseRun& run, ConverterState& s, const char* raw, std::size_t size) {
  close_section(run, s);
  write_bytes(s, raw, size);
}

// Whether the letter can carry `marks`: in the standard notation, the
// marks of one of its rows; in the extended one, marks it takes that break
// no rule.
static bool carries(const ConverterState& s, const ReverseRun& run, MarkSet marks) {
  if (!s.steps->extended) return run.keys_size == 1 && has_row(s, run.keys[0], marks);
  return (marks & ~run.allowed) == 0 && s.steps->rule[marks] == ReportKind::none;
}

// Whether the letter takes a combining mark's `marks` as canonical
// composition would, so that what polytag writes for it is canonically the
// letter and its marks as they stand: none that it has, each after the
// marks of its class that it has in the order in which they are written
// (macron or breve, breathing, diaeresis, accent), that the letter carries
// with them all, and no mark left over before it.
static bool composes(const ConverterState& s, const ReverseRun& run, MarkSet marks,
                     MarkSet& taken) {
  if (run.left_size) return false;
  MarkSet have = run.marks;
  for (std::size_t i = 0; i < mark_count; ++i) {
    const WrittenMark& mark = written_order[i];
    if (!(marks & mark.mark)) continue;
    if (have & mark.mark) return false;
    for (std::size_t j = i + 1; j < mark_count; ++j) {
      const WrittenMark& later = written_order[j];
      if ((have & later.mark) && later.combining_class == mark.combining_class) return false;
    }
    have |= mark.mark;
    if (!carries(s, run, have)) return false;
  }
  taken = have;
  return true;
}

// A combining mark straight after the run's last letter: the letter takes
// it, or it stays after the letter as written, with its warning.
static void take_mark(ReverseText& r, ConverterState& s, const Token& t) {
  ReverseRun& run = r.run;
  MarkSet taken = 0;
  if (run.letter && composes(s, run, t.greek.marks, taken)) {
    run.marks = taken;
    return;
  }
  warn(r, s, t);
  if (run.letter && run.left_size + t.size > ReverseRun::capacity) {
    write_letter(run, s, {});  // more marks left than fit: the letter goes with those it has
  }
  if (!run.letter) return write_hole(run, s, reinterpret_cast<const char*>(t.raw), t.size);
  std::memcpy(run.left + run.left_size, t.raw, t.size);
  run.left_size += t.size;
}

static void clear_after(ReverseRun& run) { run.after_raw_size = run.after_keys_size = 0; }

// The run ends: its spaces and signs after the last Greek character are
// written as they were.
void end_run(ReverseText& r, ConverterState& s) {
  ReverseRun& run = r.run;
  if (!run.active) return;
  write_letter(run, s, {});
  close_section(run, s);
  write_bytes(s, run.after_raw, run.after_raw_size);
  clear_after(run);
  run.active = false;
}

namespace {
enum class Item { letter, signs, hole };
}  // namespace

// The marks a letter takes in the extended notation: a key letter's, or an
// archaic letter's.
static MarkSet marks_it_takes(const ConverterState& s, const GreekChar& g) {
  if (g.size == 1 && is_letter(g.keys[0])) return s.steps->allowed[static_cast<int>(g.keys[0])];
  return code_letter_marks;
}

// A Greek character joins the run, and with it the spaces and signs before
// it: a letter waits for what follows it, keys are written in the section,
// a hole as it was written, outside.
static void join_run(ReverseText& r, ConverterState& s, Item item, const Token& t) {
  ReverseRun& run = r.run;
  if (run.after_keys_size) {
    // After the sigma's idiom they stand as written, between the two sections.
    if (write_letter(run, s, {run.after_keys, run.after_keys_size})) {
      write_bytes(s, run.after_raw, run.after_raw_size);
    } else {
      open_section(run, s);
      put_keys(run, s, run.after_keys, run.after_keys_size);
    }
    clear_after(run);
  }
  run.active = true;
  if (item == Item::hole) {
    write_letter(run, s, {});
    return write_hole(run, s, reinterpret_cast<const char*>(t.raw), t.size);
  }
  const GreekChar& g = t.greek;
  std::string_view first(g.keys, g.size);
  if (item == Item::letter && g.marks) first = {mark_prefixes.keys[g.marks], 1};
  write_letter(run, s, first);
  open_section(run, s);
  if (item == Item::signs) return put_keys(run, s, g.keys, g.size);
  run.letter = true;
  std::memcpy(run.keys, g.keys, sizeof run.keys);
  run.keys_size = g.size;
  run.marks = g.marks;
  run.allowed = marks_it_takes(s, g);
}

// A space or a sign after the run's last Greek character: the run's only
// if more Greek follows.
static void take_after(ReverseText& r, ConverterState& s, const Token& t, const char* text,
                       std::size_t size) {
  ReverseRun& run = r.run;
  if (run.after_raw_size + t.size > ReverseRun::capacity ||
      run.after_keys_size + size > ReverseRun::capacity) {
    end_run(r, s);
    return write_raw(s, t.raw, t.size);
  }
  std::memcpy(run.after_raw + run.after_raw_size, t.raw, t.size);
  run.after_raw_size += t.size;
  std::memcpy(run.after_keys + run.after_keys_size, text, size);
  run.after_keys_size += size;
}

// A quotation key where polytag's pairing gives that very mark back; any
// other quotation mark is written as it was, with a warning.
static void take_quote(ReverseText& r, ConverterState& s, const Token& t) {
  bool closing = t.greek.kind == GreekKind::closing_quote;
  if (closing == (r.quote_parity == 1)) {
    r.quote_parity ^= 1;
    return join_run(r, s, Item::signs, t);
  }
  warn(r, s, t);
  join_run(r, s, Item::hole, t);
}

static void take_greek(ReverseText& r, ConverterState& s, const Token& t) {
  ReverseRun& run = r.run;
  switch (t.greek.kind) {
    case GreekKind::letter:
      return join_run(r, s, Item::letter, t);
    case GreekKind::mark:
      if (run.active && run.after_raw_size == 0) return take_mark(r, s, t);
      // A mark with no letter to take it.
      warn(r, s, t);
      if (run.active) return join_run(r, s, Item::hole, t);
      return write_raw(s, t.raw, t.size);
    case GreekKind::opening_quote:
    case GreekKind::closing_quote:
      return take_quote(r, s, t);
    case GreekKind::sign:
      if (t.greek.joins == GreekChar::starts_run) return join_run(r, s, Item::signs, t);
      if (!run.active) return write_raw(s, t.raw, t.size);
      // Psili and dasia are Greek characters: the run takes them at once.
      // The other signs are its own only when more Greek follows.
      if (reverse_detail::is_greek(t.code_point) || t.greek.joins == GreekChar::at_once) {
        return join_run(r, s, Item::signs, t);
      }
      return take_after(r, s, t, t.greek.keys, t.greek.size);
    case GreekKind::outside:
      // U+037E is a ';', unless that ';' could end a reference that the page leaves open.
      end_run(r, s);
      if (ends_like_reference(s.in_block, t.raw, r.reference_tail)) {
        return write_raw(s, t.raw, t.size);
      }
      for (std::size_t i = 0; i < t.greek.size; ++i)
        put_outside(s, t.greek.keys[i]);
      return;
    case GreekKind::other_greek:
      warn(r, s, t);
      return join_run(r, s, Item::hole, t);
    case GreekKind::none:
      break;
  }
}

static bool is_combining_mark(char32_t c) {
  return (c >= 0x300 && c < 0x370) || (c >= 0x1ab0 && c < 0x1b00) || (c >= 0x1dc0 && c < 0x1e00) ||
         (c >= 0x20d0 && c < 0x2100) || (c >= 0xfe20 && c < 0xfe30);
}

// Whether a section writes the character as it is, which lets a run take it
// in between Greek words: a printable ASCII byte that is neither a key nor
// a letter, or a character beyond ASCII that is not Greek and does not
// combine with the character before it.
static bool copied_in_section(const ConverterState& s, const Token& t) {
  if (t.size > 1) return !is_combining_mark(t.code_point);
  int c = *t.raw;
  if (c < ' ' || c > '~' || c == keys.escape) return false;
  const SectionStep& step = s.steps->step[c];
  return step.kind == StepKind::text && step.size == 1 && step.text[0] == c;
}

void take_character(ReverseText& r, ConverterState& s) {
  Token t = next_token(r, s);
  if (t.greek.kind != GreekKind::none) return take_greek(r, s, t);
  const char* raw = reinterpret_cast<const char*>(t.raw);
  if (r.run.active && copied_in_section(s, t)) return take_after(r, s, t, raw, t.size);
  end_run(r, s);
  if (t.size > 1) return write_raw(s, t.raw, t.size);
  put_outside(s, *t.raw);
}

// ---- letters at once

// The names of the tables, each read as the eight bytes after its '&' are
// when they are loaded into a word (the byte after the '&' lowest), up to
// its ';': the index that finds a name with one load and one look-up.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "names are read as little-endian words"
#endif

constexpr std::uint64_t name_key(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < name.size(); ++i)
    key |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
  return key;
}

struct NameWords {
  static constexpr std::size_t slots = 128;
  std::uint64_t key[slots] = {};
  char32_t code_point[slots] = {};
  bool complete = true;

  static constexpr std::size_t slot_of(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15u) >> 57);
  }
};
static_assert(NameWords::slots == std::size_t(1) << (64 - 57));

constexpr NameWords derive_name_words() {
  NameWords words;
  words.complete = std::size(named_references) < NameWords::slots / 2;
  for (const NamedReference& named : named_references) {
    // Shorter than a word, so that its ';' is in the word; not empty.
    words.complete = words.complete && !named.name.empty() && named.name.size() < 8;
    std::uint64_t key = name_key(named.name);
    std::size_t slot = NameWords::slot_of(key);
    while (words.key[slot] != 0)
      slot = (slot + 1) % NameWords::slots;
    words.key[slot] = key;
    words.code_point[slot] = named.code_point;
  }
  return words;
}

constexpr NameWords name_words = derive_name_words();
static_assert(name_words.complete);

// Where the first ';' is among the word's bytes (the lowest first): the
// bytes before it, or 8 for none.
static inline std::size_t bytes_before_semicolon(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  std::uint64_t x = word ^ (ones * ';');
  std::uint64_t semicolons = (x - ones) & ~x & highs;  // the lowest is the first ';'
  if (semicolons == 0) return 8;
  return static_cast<std::size_t>(__builtin_ctzll(semicolons)) / 8;
}

// The word's bytes before the `size` first.
static inline std::uint64_t low_bytes(std::uint64_t word, std::size_t size) {
  return word & ((std::uint64_t(1) << (8 * size)) - 1);
}

// The code point of the name that the word's bytes begin with, up to the
// first ';' in them, as rendering::named_code_point finds it; 0 for none.
static char32_t named_in_word(std::uint64_t word, std::size_t& name_size) {
  name_size = bytes_before_semicolon(word);
  if (name_size == 0 || name_size == 8) return 0;
  std::uint64_t key = low_bytes(word, name_size);
  for (std::size_t slot = NameWords::slot_of(key); name_words.key[slot] != 0;
       slot = (slot + 1) % NameWords::slots) {
    if (name_words.key[slot] == key) return name_words.code_point[slot];
  }
  return 0;
}

// The value of every byte as a digit, from rendering::hex_digit; 16 for a
// byte that is none.
constexpr auto digit_values = [] {
  std::array<std::uint8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    int v = rendering::hex_digit(static_cast<char>(c));
    values[c] = static_cast<std::uint8_t>(v < 0 ? 16 : v);
  }
  return values;
}();

// What reference_at reads at an '&' with reference_room bytes after it, in
// one pass: the digits of a number, or a name of the tables, which is
// shorter than a word (longer names, whose ';' reference_at finds further
// on, name nothing).
static char32_t whole_reference_at(const unsigned char* p, std::size_t& size) {
  static_assert(reference_room >= 1 + 8);
  if (p[1] != '#') {
    std::uint64_t word = 0;
    std::memcpy(&word, p + 1, sizeof word);
    std::size_t name_size = 0;
    char32_t c = named_in_word(word, name_size);
    size = name_size + 2;
    return c;
  }
  bool hex = (p[2] | 0x20) == 'x';
  std::size_t i = hex ? 3 : 2;
  unsigned base = hex ? 16 : 10;
  char32_t c = 0;
  for (std::size_t digits = 0; digits <= most_digits; ++digits, ++i) {
    unsigned v = digit_values[p[i]];
    if (v >= base) break;
    c = c * base + v;
  }
  std::size_t digits = i - (hex ? 3 : 2);
  if (p[i] != ';' || digits == 0 || digits > most_digits) return 0;
  size = i + 1;
  return c;
}

// The Greek blocks' letters at `p`, from at least three bytes, as utf8_at
// reads them: two bytes for 0x0300 to 0x03ff, three from 0x1f00 to 0x1fff;
// 0 for any other byte. Always inline: as a call, or with its size left in
// memory, the letter loop takes 4 % more instructions.
static inline __attribute__((always_inline)) char32_t greek_block_letter_at(const unsigned char* p,
                                                                            std::size_t& size) {
  if (*p >= 0xcc && *p <= 0xcf && (p[1] & 0xc0) == 0x80) {
    size = 2;
    return static_cast<char32_t>((p[0] & 0x1f) << 6 | (p[1] & 0x3f));
  }
  if (*p == 0xe1 && (p[1] & 0xfc) == 0xbc && (p[2] & 0xc0) == 0x80) {
    size = 3;
    return static_cast<char32_t>(0x1000 | (p[1] & 0x3f) << 6 | (p[2] & 0x3f));
  }
  return 0;
}

// The code point of the character of UTF-8 or the reference at the next
// byte, as next_token reads it, where that needs no look beyond the block;
// 0 otherwise.
static char32_t character_at(const unsigned char* p, std::size_t available, std::size_t& size) {
  if (*p == '&') return available >= reference_room ? whole_reference_at(p, size) : 0;
  if (available < 4) return 0;
  return greek_block_letter_at(p, size);
}

static char32_t character_here(const ConverterState& s, std::size_t& size) {
  return character_at(s.in_next, unread(s), size);
}

// An elision mark that follows a letter is read as a key; a letter is never one.
static_assert([] {
  for (const ReverseTable& table : reverse_tables) {
    for (char32_t c : elision_code_points) {
      if (table.find(c).kind == GreekKind::letter) return false;
    }
  }
  return true;
}());

// The pending letter of the standard notation is written, with nothing
// left after it, before keys that keep s medial or not, and no sigma's
// idiom (see write_letter).
static void write_letter_at_once(ReverseRun& run, ConverterState& s, bool medial_after) {
  char key = run.keys[0];
  if (key == keys.final_sigma && !medial_after) key = keys.sigma;
  char text[sizeof mark_prefixes.keys[0] + 1];
  std::memcpy(text, mark_prefixes.keys[run.marks], sizeof mark_prefixes.keys[0]);
  std::size_t size = mark_prefixes.size[run.marks];
  text[size] = key;
  write_fixed<sizeof text>(s, text, size + 1);
  run.letter = false;
}

// A letter of the standard notation joins the run as join_run has it join,
// where nothing is left after the last letter and no sigma's idiom ends the
// section; false, and nothing taken, otherwise.
static bool join_letter_at_once(ReverseText& r, ConverterState& s) {
  ReverseRun& run = r.run;
  std::size_t size = 0;
  char32_t c = character_here(s, size);
  if (c == 0) return false;
  GreekChar g = reverse_tables[0].find(c);
  if (g.kind != GreekKind::letter || run.left_size || s.steps->extended) return false;
  // What the last letter is written before: the spaces and signs after it,
  // or this letter's first key.
  int first = static_cast<unsigned char>(g.marks ? mark_prefixes.keys[g.marks][0] : g.keys[0]);
  int next = run.after_keys_size ? static_cast<unsigned char>(run.after_keys[0]) : first;
  bool medial_after = s.steps->keeps_medial[next] != 0;
  if (run.letter && (run.keys_size != 1 || (run.keys[0] == keys.sigma && !medial_after))) {
    return false;
  }
  take_input(s, size);
  if (run.letter) write_letter_at_once(run, s, medial_after);
  open_section(run, s);
  if (run.after_keys_size) {
    // Mostly a space or two: a fixed copy.
    if (run.after_keys_size <= padded_text_size) {
      write_fixed<padded_text_size>(s, run.after_keys, run.after_keys_size);
    } else {
      write_bytes(s, run.after_keys, run.after_keys_size);
    }
    clear_after(run);
  }
  run.active = true;
  run.letter = true;
  std::memcpy(run.keys, g.keys, sizeof run.keys);
  run.keys_size = g.size;
  run.marks = g.marks;  // the standard notation asks no allowed marks
  return true;
}

// Whether a section copies the byte as it is (see copied_in_section).
static bool copied_byte(const ConverterState& s, int c) {
  if (c < ' ' || c > '~' || c == keys.escape) return false;
  const SectionStep& step = s.steps->step[c];
  return step.kind == StepKind::text && step.size == 1 && step.text[0] == c;
}

// The bytes a section copies, for the steps of this converter.
static const ReverseText::Copied& copied_bytes(ReverseText& r, const ConverterState& s) {
  if (r.copied.steps != s.steps) {
    for (int c = 0; c < 256; ++c)
      r.copied.byte[c] = copied_byte(s, c);
    r.copied.steps = s.steps;
  }
  return r.copied;
}

// The standard notation's letters of the Greek blocks, by the slot of
// their code point (0x0300 to 0x03ff, then 0x1f00 to 0x1fff): what a
// letter is written as, its marks' keys and its own, padded.
constexpr std::size_t block_slots = 512, letter_text_size = 8;
struct BlockLetters {
  bool sigma[block_slots] = {};  // s, medial or final: its form waits for what follows
  char text[block_slots][letter_text_size] = {};
  std::uint8_t size[block_slots + 1] = {};  // none for what is no letter, and past the slots
  bool complete = true;
};

constexpr BlockLetters derive_block_letters(const ReverseTable& table) {
  BlockLetters b;
  for (std::size_t slot = 0; slot < block_slots; ++slot) {
    const GreekChar& g = slot < 256 ? table.low[slot] : table.high[slot - 256];
    if (g.kind != GreekKind::letter) continue;
    b.complete = b.complete && g.size == 1 && mark_prefixes.size[g.marks] < letter_text_size;
    b.sigma[slot] = g.keys[0] == keys.sigma || g.keys[0] == keys.final_sigma;
    for (std::size_t i = 0; i < mark_prefixes.size[g.marks]; ++i)
      b.text[slot][i] = mark_prefixes.keys[g.marks][i];
    b.text[slot][mark_prefixes.size[g.marks]] = g.keys[0];
    b.size[slot] = static_cast<std::uint8_t>(mark_prefixes.size[g.marks] + 1);
  }
  return b;
}

constexpr BlockLetters block_letters = derive_block_letters(reverse_tables[0]);
static_assert(block_letters.complete);

// The slot of a code point of the Greek blocks; block_slots for any other.
static std::size_t block_slot(char32_t c) {
  if (c >= 0x300 && c < 0x400) return c - 0x300;
  if (c >= 0x1f00 && c < 0x2000) return c - 0x1f00 + 256;
  return block_slots;
}

// The slot of the Greek blocks' character at `p`, from at least four
// bytes, where it is UTF-8: the blocks' UTF-8 gives it at once (see
// character_at); block_slots for any other, `size` then unchanged. Inline,
// one load and a mask for each length: it is the letter loop's every step.
static inline __attribute__((always_inline)) std::size_t utf8_letter_slot(const unsigned char* p,
                                                                          std::size_t& size) {
  // Four bytes as one number, the first lowest (x86's byte order).
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  std::uint32_t w = 0;
  std::memcpy(&w, p, sizeof w);
  // 110011xx 10xxxxxx: U+0300 to U+03FF; 11100001 101111xx 10xxxxxx:
  // U+1F00 to U+1FFF. The compiler makes the choice of length a branch,
  // which a processor mistakes at about one letter a word; chosen by
  // arithmetic, the next letter's place waits on this one's load, and the
  // loop was slower still (measured).
  bool two = (w & 0xc0fc) == 0x80cc, three = (w & 0xc0fcff) == 0x80bce1;
  std::uint32_t low = (w & 0x03) << 6 | (w >> 8 & 0x3f);
  std::uint32_t high = 256 | (w >> 8 & 0x03) << 6 | (w >> 16 & 0x3f);
  std::size_t slot = two ? low : three ? high : block_slots;
  if (two || three) size = two ? 2 : 3;
  return slot;
}

// The slot of the Greek blocks' character at `p`, from at least
// reference_room bytes, where it is UTF-8 or a reference that character_at
// reads; block_slots for any other. The form that a page's letters take
// is looked for first: either way the other is read too.
template <bool references_first = false>
static inline __attribute__((always_inline)) std::size_t block_slot_at(const unsigned char* p,
                                                                       std::size_t& size) {
  if (!references_first || *p != '&') {
    std::size_t slot = utf8_letter_slot(p, size);
    if (slot != block_slots || *p != '&') return slot;
  }
  // Through a copy, so that the letter loop's `size` stays in a register.
  std::size_t reference_size = 0;
  std::size_t slot = block_slot(whole_reference_at(p, reference_size));
  size = reference_size;
  return slot;
}

// As block_slot_at, a reference found among those last read where it is
// one of them: the same bytes up to the ';' are the same reference (what
// whole_reference_at reads ends there), and a look-up costs no branch on
// its form, names and numbers coming in no order a processor can foresee.
static_assert(block_slots <= UINT16_MAX && reference_room <= UINT8_MAX);
constexpr int kept_bits = 9;
static_assert(ReverseText::references_kept == std::size_t(1) << kept_bits);

template <bool references_first>
static inline __attribute__((always_inline)) std::size_t block_slot_at(ReverseText& r,
                                                                       const unsigned char* p,
                                                                       std::size_t& size) {
  if (!references_first || *p != '&') {
    std::size_t slot = utf8_letter_slot(p, size);
    if (slot != block_slots || *p != '&') return slot;
  }
  std::uint64_t word = 0;
  std::memcpy(&word, p + 1, sizeof word);
  std::size_t before = bytes_before_semicolon(word);
  if (before == 8) return block_slot_at<references_first>(p, size);
  std::uint64_t key = low_bytes(word, before);
  ReverseText::ReadReference& read = r.references[(key * 0x9e3779b97f4a7c15u) >> (64 - kept_bits)];
  if (read.key != key || read.size == 0) {
    std::size_t reference_size = 0;
    std::size_t slot = block_slot(whole_reference_at(p, reference_size));
    read = {key, static_cast<std::uint16_t>(slot), static_cast<std::uint8_t>(reference_size)};
  }
  // Not from what is kept, which would put a look-up in the way of the
  // next character's: the reference, where it is one, ends at the ';'.
  size = before + 2;
  return read.slot;
}

// The character at `p`, from at least reference_room bytes, as next_token
// reads it where it is UTF-8 or a reference; 0 for a byte.
static char32_t any_character_at(const unsigned char* p, std::size_t& size) {
  // The Greek blocks' UTF-8 first: the letters are most of a run.
  if (char32_t c = greek_block_letter_at(p, size)) return c;
  if (*p == '&') return whole_reference_at(p, size);
  return *p >= 0x80 ? utf8_at(p, reference_room, size) : 0;
}

// The keys of a character that the run takes after its last letter as
// take_character would (a character beyond ASCII that a section copies, or
// a sign that is no Greek character), written at `keys`; how many, or
// none for any other.
static std::size_t keys_after(const ConverterState& s, const unsigned char* raw, char32_t c,
                              std::size_t size, char* keys) {
  if (c == elision_code_points[static_cast<int>(s.options.elision)]) return 0;
  const GreekChar& g = entry_in(reverse_tables[0], c);
  if (g.kind == GreekKind::none) {
    if (*raw == '&' || is_combining_mark(c)) return 0;
    std::memcpy(keys, raw, 4);
    return size;
  }
  if (g.kind != GreekKind::sign || g.joins != GreekChar::as_others || reverse_detail::is_greek(c)) {
    return 0;
  }
  std::memcpy(keys, g.keys, most_keys);
  return g.size;
}

// What take_letters takes between two letters: a few characters, whose
// keys fit a fixed copy.
constexpr std::size_t most_between = 8, most_between_raw = 32;

// The spaces and signs from `q` up to the next letter of the Greek blocks,
// their keys in `between`: the letter's slot and size, q moved to it; or
// block_slots where something else comes first or there are too many.
static inline __attribute__((always_inline)) std::size_t take_between(
    const ConverterState& s, const bool* copied, const TextStops& ends, const unsigned char* p,
    const unsigned char*& q, char* between, std::size_t& between_size, std::size_t& size) {
  for (;;) {
    char32_t c = any_character_at(q, size);
    std::size_t slot = block_slot(c);
    if (block_letters.size[slot]) return slot;
    if (between_size >= most_between || q >= p + most_between_raw) return block_slots;
    if (c == 0) {
      if (!copied[*q] || ends.stop[*q]) return block_slots;
      between[between_size++] = static_cast<char>(*q++);
      continue;
    }
    std::size_t n = keys_after(s, q, c, size, between + between_size);
    if (n == 0) return block_slots;
    between_size += n;
    q += size;
  }
}

// The most bytes that stand outside between two runs that take_letters
// writes, the byte that ends the first included: a line's end, and a line
// of a sign or two, and the next.
constexpr std::size_t most_outside = 12;

// Whether take_character writes the character at `q` (its size) outside as
// it is while no run is open, and opens none: a byte of ASCII but '&',
// the escape character and the stops, or a character of UTF-8 that is no
// Greek or a sign that starts no run; from at least four bytes.
static bool stands_outside(const TextStops& ends, const unsigned char* q, std::size_t& size) {
  int c = *q;
  size = 1;
  if (c < 0x80) return c != '&' && c != keys.escape && !ends.stop[c];
  char32_t code_point = utf8_at(q, 4, size);
  if (code_point == 0) return false;
  const GreekChar& g = entry_in(reverse_tables[0], code_point);
  return g.kind == GreekKind::none ||
         (g.kind == GreekKind::sign && g.joins != GreekChar::starts_run);
}

// After the byte at `q + 1`, what stands outside up to a letter of the
// Greek blocks: how many bytes from `q` to the letter, or none.
static __attribute__((noinline)) std::size_t outside_up_to_letter(const TextStops& ends,
                                                                  const unsigned char* q) {
  for (const unsigned char* at = q + 1;;) {
    std::size_t size = 0;
    if (block_letters.size[block_slot_at(at, size)]) return static_cast<std::size_t>(at - q);
    if (!stands_outside(ends, at, size) || at + size - q > std::ptrdiff_t(most_outside)) return 0;
    at += size;
  }
}

// How many bytes from `q` stand outside before a letter of the Greek
// blocks: the byte at `q`, at which take_character ends the run and which
// it writes outside as it is, and then what stands outside; none where
// something else comes first.
static inline __attribute__((always_inline)) std::size_t outside_before_letter(
    const bool* copied, const TextStops& ends, const unsigned char* q) {
  int c = *q;
  if (c >= 0x80 || c == '&' || c == keys.escape || copied[c] || ends.stop[c]) return 0;
  std::size_t size = 0;
  // Mostly a line's end and a letter.
  if (block_letters.size[block_slot_at(q + 1, size)]) return 1;
  return outside_up_to_letter(ends, q);
}

// The signs that may stand as written before a byte that ends the run.
constexpr std::size_t most_signs_ended = 16;

// The run ends at the byte at `q`, which stands outside with the `outside`
// bytes from it, and the letter after them begins the next, as end_run,
// put_outside, write_raw and join_run write them: the waiting letter at
// the end of `text`, whose s is final, then the spaces and signs after it
// from `signs` as they were written.
static void end_run_before_letter(char* text, std::size_t& text_size, bool& waiting_sigma,
                                  const unsigned char* signs, const unsigned char*& q,
                                  std::size_t outside) {
  if (waiting_sigma && text[text_size - 1] == keys.final_sigma) {
    text[text_size - 1] = keys.sigma;
  } else if (waiting_sigma) {
    text[text_size++] = keys.smooth;  // the sigma's idiom: the section ends after it
  }
  waiting_sigma = false;
  text[text_size++] = keys.escape;
  // Fixed copies: the input and the buffer have room for them.
  std::memcpy(text + text_size, signs, most_signs_ended);
  text_size += static_cast<std::size_t>(q - signs);
  std::memcpy(text + text_size, q, most_outside);
  text_size += outside;
  q += outside;
  text[text_size++] = keys.escape;
}

// Whether any_character_at may read a character at any of the bytes that
// start one, for the stops last asked about.
static bool no_stop_starts_greek(ReverseText& r, const TextStops& ends) {
  if (r.ends_seen.ends != &ends) {
    bool free = !ends.stop['&'];
    for (int c = 0x80; c < 256; ++c)
      free = free && !ends.stop[c];
    r.ends_seen = {&ends, free};
  }
  return r.ends_seen.greek_free;
}

// While the run's last letter waits with nothing after it, the letters of
// the Greek blocks that follow it, and the spaces and signs that the run
// takes between them, in one loop: each letter written when the next is
// read, as join_letter_at_once would write it, into a buffer that goes to
// the output in one write. It stops before anything else, leaving the run
// as it would be then. The letters are looked for first as references
// where the next character is one.
template <bool references_first>
static void take_letters_as(ReverseText& r, ConverterState& s, const TextStops& ends) {
  ReverseRun& run = r.run;
  const bool* copied = copied_bytes(r, s).byte;
  const std::uint8_t* keeps_medial = s.steps->keeps_medial;
  const unsigned char* p = s.in_next;
  // Room to read a letter after spaces and signs, or after signs and what
  // stands outside.
  static_assert(most_signs_ended + most_outside + 4 + reference_room <=
                most_between_raw + 2 * reference_room);
  if (unread(s) < most_between_raw + 2 * reference_room) return;
  const unsigned char* last = s.in_end - (most_between_raw + 2 * reference_room);
  // Each letter is written into the buffer as it is read; the last one,
  // which waits for what follows it, is not the output's until the next
  // is read, and its s takes its form then. It starts as the run holds it:
  // its marks may be its own combining marks'.
  constexpr std::size_t text_room = 512, between_room = 16;
  static_assert(between_room >= most_between + most_keys && between_room >= 4 + most_between);
  // After what the buffer holds, the spaces and signs between two letters
  // and the letter, padded; or a run ended before a letter: the sigma's
  // idiom, the signs as written, what stands outside as a fixed copy,
  // two escapes, and the letter, padded.
  constexpr std::size_t run_end_room = 3 + most_signs_ended + most_outside;
  char text[text_room + std::max(between_room, run_end_room) + 2 * letter_text_size];
  std::memcpy(text, mark_prefixes.keys[run.marks], sizeof mark_prefixes.keys[0]);
  std::size_t text_size = mark_prefixes.size[run.marks] + 1u;
  text[text_size - 1] = run.keys[0];
  std::size_t slot = block_slots;  // the waiting letter's, once it is one of the loop's
  bool waiting_sigma = run.keys[0] == keys.sigma || run.keys[0] == keys.final_sigma;
  // Until the buffer is full: it goes out once the input it holds is taken,
  // so that a write that fails leaves the input's cursors in order.
  while (p < last && text_size <= text_room) {
    const unsigned char* q = p;
    char between[between_room + 4];
    std::size_t between_size = 0, size = 0;
    std::size_t next_slot = block_slot_at<references_first>(r, q, size);
    // Most often a space or a comma, then a letter: the one character that
    // take_between would take, taken here.
    std::size_t after_one = block_slots;
    if (!block_letters.size[next_slot] && *q != '&' && copied[*q] && !ends.stop[*q]) {
      after_one = block_slot_at<references_first>(r, q + 1, size);
    }
    if (block_letters.size[after_one]) {
      between[0] = static_cast<char>(*q++);
      between_size = 1;
      next_slot = after_one;
    } else if (!block_letters.size[next_slot]) {
      // What is not a letter is read through copies of the loop's
      // variables, so that those of every letter stay in registers.
      const unsigned char* at = q;
      std::size_t at_size = 0, at_between = 0, at_text = text_size;
      bool at_sigma = waiting_sigma;
      if (std::size_t outside = outside_before_letter(copied, ends, at)) {
        end_run_before_letter(text, at_text, at_sigma, at, at, outside);
        next_slot = block_slot_at(at, at_size);
      } else {
        next_slot = take_between(s, copied, ends, p, at, between, at_between, at_size);
        if (next_slot == block_slots) {
          // Signs, then a line's end or the like, then a letter (a full
          // stop or an ano teleia at the end of a line): the signs were
          // not the run's, and stand as written after it.
          std::size_t after_signs = at - p > static_cast<std::ptrdiff_t>(most_signs_ended)
                                        ? 0
                                        : outside_before_letter(copied, ends, at);
          if (after_signs == 0) break;
          end_run_before_letter(text, at_text, at_sigma, p, at, after_signs);
          next_slot = block_slot_at(at, at_size);
          at_between = 0;
        }
      }
      q = at;
      size = at_size;
      between_size = at_between;
      text_size = at_text;
      waiting_sigma = at_sigma;
    }
    if (waiting_sigma) {
      char& key = text[text_size - 1];
      int next = between_size ? static_cast<unsigned char>(between[0])
                              : static_cast<unsigned char>(block_letters.text[next_slot][0]);
      bool medial_after = keeps_medial[next] != 0;
      if (key == keys.sigma && !medial_after) break;
      if (!medial_after) key = keys.sigma;
    }
    if (between_size) {
      std::memcpy(text + text_size, between, between_room);
      text_size += between_size;
    }
    slot = next_slot;
    waiting_sigma = block_letters.sigma[slot];
    std::memcpy(text + text_size, block_letters.text[slot], letter_text_size);
    text_size += block_letters.size[slot];
    p = q + size;
  }
  take_input(s, static_cast<std::size_t>(p - s.in_next));
  if (slot == block_slots) return;
  // All but the waiting letter, which was the last written.
  write_bytes(s, text, text_size - block_letters.size[slot]);
  const GreekChar& g =
      slot < 256 ? reverse_tables[0].low[slot] : reverse_tables[0].high[slot - 256];
  run.keys[0] = g.keys[0];
  run.marks = g.marks;
}

static void take_letters(ReverseText& r, ConverterState& s, const TextStops& ends) {
  const ReverseRun& run = r.run;
  if (!run.letter || !run.open || run.keys_size != 1 || run.left_size || run.after_raw_size ||
      run.after_keys_size || s.steps->extended || !no_stop_starts_greek(r, ends)) {
    return;
  }
  if (s.in_next != s.in_end && *s.in_next == '&') return take_letters_as<true>(r, s, ends);
  take_letters_as<false>(r, s, ends);
}

// A byte that a section copies, after the run's last Greek character, as
// take_after has it; false, and nothing taken, for any other.
static bool take_copied_byte(ReverseRun& run, ConverterState& s) {
  int c = *s.in_next;
  if (!run.active || !copied_byte(s, c)) return false;
  if (run.after_raw_size == ReverseRun::capacity || run.after_keys_size == ReverseRun::capacity) {
    return false;
  }
  take_input(s, 1);
  run.after_raw[run.after_raw_size++] = static_cast<char>(c);
  run.after_keys[run.after_keys_size++] = static_cast<char>(c);
  return true;
}

void take_text(ReverseText& r, ConverterState& s, const TextStops& ends) {
  if (s.one_byte_path) return take_character(r, s);
  for (;;) {
    // Only the one at a time reads on past the block, and may fail to.
    if (join_letter_at_once(r, s)) {
      take_letters(r, s, ends);
    } else if (!take_copied_byte(r.run, s)) {
      take_character(r, s);
      if (s.report) return;
    }
    if (!r.run.active || s.in_next == s.in_end || ends.stop[*s.in_next]) return;
  }
}

void start_text(ReverseText& r, const NoteSink* notes) {
  int parity = r.quote_parity;
  r = {};
  r.notes = notes;
  r.quote_parity = parity;
}

}  // namespace polytag
