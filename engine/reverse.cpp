#include "engine/reverse.h"

#include <cstdio>

#include "engine/reverse_table.h"
#include "engine/tables/greek_names.h"

namespace polytag {

namespace {

constexpr ReverseTable reverse_table = derive_reverse_table();
static_assert(reverse_table.complete);

// The key of each mark, in the order the marks are typed before a letter:
// breathing, diaeresis, accent, iota subscript.
constexpr MarkSet typing_order[] = {SMOOTH, ROUGH,      DIAERESIS,     ACUTE,
                                    GRAVE,  CIRCUMFLEX, IOTA_SUBSCRIPT};

constexpr char key_of(MarkSet mark) {
  for (const KeyBinding& binding : key_table) {
    if (binding.action == KeyAction::add_mark && binding.mark == mark) {
      return static_cast<char>(binding.key);
    }
  }
  return 0;
}

bool has_row(int letter, MarkSet marks) {
  return marks == 0 || (letter < 128 && steps_for({}).combination[letter][marks] != 0);
}

// Which first keys of what follows keep an s medial: letters and followers.
bool keeps_sigma_medial(char c) {
  return c != 0 && steps_for({}).keeps_medial[static_cast<unsigned char>(c)];
}

// --- output

Report report_at(const ReverseState& s, ReportKind kind, const char* value) {
  Report r;
  r.kind = kind;
  r.path = s.source.name;
  r.line = s.line;
  r.column = s.column;
  r.value = value;
  return r;
}

void flush(ReverseState& s) {
  if (s.out.empty() || s.output_failed) {
    s.out.clear();
    return;
  }
  if (!s.sink.write(s.sink.context, s.out.data(), s.out.size())) {
    s.output_failed = true;
    if (!s.report) s.report = report_at(s, ReportKind::write_failed, s.sink.name);
  }
  s.out.clear();
}

void put(ReverseState& s, std::string_view bytes) {
  s.out += bytes;
  if (s.out.size() >= block_size) flush(s);
}

// Text outside the sections: every '$' doubled, so that it stays a '$'.
void put_outside(ReverseState& s, std::string_view bytes) {
  for (char c : bytes) {
    if (c == '$') s.out += '$';
    s.out += c;
  }
  if (s.out.size() >= block_size) flush(s);
}

void warn_no_notation(ReverseState& s, const RunItem& item) {
  if (!s.notes || s.notes_failed) return;
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(item.code_point));
  std::string value = code;
  for (const CharacterName& n : greek_names) {
    if (n.code_point == item.code_point) value += " " + std::string(n.name);
  }
  Note note{NoteKind::no_notation, {}};
  note.report.path = s.source.name;
  note.report.line = item.line;
  note.report.column = item.column;
  note.report.value = value;
  if (!s.notes->note(s.notes->context, note)) {
    s.notes_failed = true;
    if (!s.report) s.report = report_at(s, ReportKind::write_failed, s.notes->name);
  }
}

// --- input

bool refill(ReverseState& s) {
  if (s.input_ended) return false;
  s.window.erase(0, s.at);
  s.at = 0;
  std::size_t had = s.window.size();
  s.window.resize(had + block_size);
  std::ptrdiff_t n =
      s.source.read(s.source.context, reinterpret_cast<unsigned char*>(&s.window[had]), block_size);
  s.window.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
  if (n <= 0) {
    s.input_ended = true;
    if (n < 0 && !s.report) s.report = report_at(s, ReportKind::read_failed, s.source.name);
  }
  return n > 0;
}

// At least `n` bytes ahead, unless the input ends first.
void ensure(ReverseState& s, std::size_t n) {
  while (s.window.size() - s.at < n && refill(s)) {}
}

std::string_view ahead(const ReverseState& s) { return std::string_view(s.window).substr(s.at); }

void advance(ReverseState& s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (s.window[s.at + i] == '\n') {
      ++s.line;
      s.column = 1;
    } else {
      ++s.column;
    }
  }
  s.at += n;
}

struct Token {
  std::string_view raw;  // as written
  char32_t code_point = 0;
  GreekChar greek;  // kind none: not Greek
  std::int64_t line = 0, column = 0;
};

// A character reference to a character that the table knows: named as
// polytag names them, or by number in hexadecimal or decimal; 0 otherwise.
char32_t reference_at(std::string_view text, std::size_t& size) {
  std::size_t end = text.find(';');
  if (end == std::string_view::npos || end < 2 || end > 12) return 0;
  std::string_view body = text.substr(1, end - 1);
  char32_t c = 0;
  if (body[0] == '#') {
    bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 6) return 0;
    for (char d : digits) {
      int v = section_steps_detail::hex_digit(d);
      if (v < 0 || (!hex && v > 9)) return 0;
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
    }
  } else {
    c = section_steps_detail::named_code_point(body);
  }
  size = end + 1;
  return c;
}

// One UTF-8 character, or 0 for a byte that does not start a valid one.
char32_t utf8_at(std::string_view text, std::size_t& size) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = b(0);
  std::size_t n = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (n == 0 || lead > 0xf4 || text.size() < n) return 0;
  char32_t c = lead & (0x7f >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xc0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3f);
  }
  bool shortest = (n == 2) || (n == 3 && c >= 0x800) || (n == 4 && c >= 0x10000);
  if (!shortest || (c >= 0xd800 && c < 0xe000) || c > 0x10ffff) return 0;
  size = n;
  return c;
}

Token next_token(ReverseState& s) {
  ensure(s, 16);
  Token t;
  t.line = s.line;
  t.column = s.column;
  std::string_view text = ahead(s);
  std::size_t size = 1;
  char32_t c = 0;
  unsigned char first = static_cast<unsigned char>(text[0]);
  if (first == '&') {
    c = reference_at(text, size);
  } else if (first >= 0x80) {
    c = utf8_at(text, size);
  }
  if (c) t.greek = reverse_table.find(c);
  if (t.greek.kind == GreekKind::none) size = 1;  // a byte, copied as it is
  t.code_point = c;
  t.raw = text.substr(0, size);
  advance(s, size);
  return t;
}

// --- where a browser decodes no references: comments, scripts and styles

bool starts_with_nocase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

bool tag_starts(std::string_view text, std::string_view name) {
  if (!starts_with_nocase(text, name)) return false;
  if (text.size() == name.size()) return true;
  char after = text[name.size()];
  return after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' ||
         after == '\r';
}

// The context that begins or ends at the next byte, looked at before it is read.
void follow_context(ReverseState& s) {
  ensure(s, 10);
  std::string_view text = ahead(s);
  switch (s.context) {
    case ReverseState::text:
      if (text.substr(0, 4) == "<!--") s.context = ReverseState::comment;
      if (tag_starts(text, "<script")) s.context = ReverseState::script;
      if (tag_starts(text, "<style")) s.context = ReverseState::style;
      return;
    case ReverseState::comment:
      if (text.substr(0, 3) == "-->") {
        put_outside(s, "--");
        advance(s, 2);
        s.context = ReverseState::text;
      }
      return;
    case ReverseState::script:
      if (tag_starts(text, "</script")) s.context = ReverseState::text;
      return;
    case ReverseState::style:
      if (tag_starts(text, "</style")) s.context = ReverseState::text;
      return;
  }
}

// --- a run of Greek

RunItem item_of(const Token& t, RunItem::Kind kind) {
  RunItem item{kind, std::string(t.greek.keys, t.greek.size), std::string(t.raw)};
  item.code_point = t.code_point;
  item.line = t.line;
  item.column = t.column;
  return item;
}

// The combining marks after the last letter: the letter takes what makes
// one of its precomposed characters, in the order they came when it cannot
// take them all; the rest have no notation.
void settle_marks(ReverseState& s) {
  if (s.marks.empty()) return;
  // The letter is copied out: the marks it cannot take join the run behind
  // it, which may move the run's items.
  bool has_letter = !s.run.empty() && s.run.back().kind == RunItem::letter;
  std::size_t letter_at = s.run.size() - 1;
  RunItem taker;
  RunItem* letter = nullptr;
  if (has_letter) {
    taker = s.run.back();
    letter = &taker;
  }
  MarkSet all = letter ? letter->marks : 0;
  bool apart = false;  // a mark twice
  for (const RunItem& mark : s.marks) {
    apart = apart || (all & mark.marks);
    all |= mark.marks;
  }
  if (letter && !apart && has_row(letter->key, all)) {
    letter->marks = all;
  } else {
    for (RunItem& mark : s.marks) {
      bool takes = letter && !(letter->marks & mark.marks) &&
                   has_row(letter->key, letter->marks | mark.marks);
      if (takes) {
        letter->marks |= mark.marks;
      } else {
        warn_no_notation(s, mark);
        s.run.push_back(std::move(mark));
      }
    }
  }
  if (has_letter) s.run[letter_at].marks = letter->marks;
  s.marks.clear();
}

// A quotation key where polytag's pairing gives that very mark back.
void settle_quote(ReverseState& s, RunItem& item) {
  if (item.kind != RunItem::quote) return;
  if (item.closing == (s.quote_parity == 1)) {
    s.quote_parity ^= 1;
    return;
  }
  warn_no_notation(s, item);
  item.kind = RunItem::hole;
}

std::string keys_of(const RunItem& letter) {
  std::string keys;
  for (MarkSet mark : typing_order) {
    if (letter.marks & mark) keys += key_of(mark);
  }
  return keys + static_cast<char>(letter.key);
}

// What the item writes first in its section, or 0 when the section ends
// before it.
char first_key(const std::vector<RunItem>& items, std::size_t i) {
  if (i >= items.size() || items[i].kind == RunItem::hole) return 0;
  const RunItem& item = items[i];
  return item.kind == RunItem::letter ? keys_of(item)[0] : item.text[0];
}

void write_run(ReverseState& s) {
  settle_marks(s);
  std::vector<RunItem>& items = s.run;
  bool in_section = false;
  auto open = [&] {
    if (!in_section) put(s, "$");
    in_section = true;
  };
  auto close = [&] {
    if (in_section) put(s, "$");
    in_section = false;
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    RunItem& item = items[i];
    if (item.kind == RunItem::hole) {
      close();
      put_outside(s, item.raw);
      continue;
    }
    open();
    if (item.kind != RunItem::letter) {
      put(s, item.text);
      continue;
    }
    std::string keys = keys_of(item);
    if (item.key == 's' || item.key == 'j') {
      // s is medial or final by what follows it in the section.
      bool medial_after = keeps_sigma_medial(first_key(items, i + 1));
      if (item.key == 'j' && !medial_after) keys = "s";
      if (item.key == 's' && !medial_after) {
        // A mark key and the end of the section keep it medial: $</oss>$.
        put(s, "s>");
        close();
        continue;
      }
    }
    put(s, keys);
  }
  close();
  items.clear();
}

// The run ends: its spaces and signs after the last Greek character are
// written as they were.
void end_run(ReverseState& s) {
  if (!s.run.empty() || !s.marks.empty()) write_run(s);
  for (const RunItem& item : s.after)
    put_outside(s, item.raw);
  s.after.clear();
}

// A Greek character joins the run, and with it the spaces and signs before it.
void join_run(ReverseState& s, RunItem item) {
  settle_marks(s);
  // The spaces and signs between Greek words are the run's own.
  for (RunItem& between : s.after)
    s.run.push_back(std::move(between));
  s.after.clear();
  if (item.kind == RunItem::quote) settle_quote(s, item);
  s.run.push_back(std::move(item));
}

bool in_run(const ReverseState& s) { return !s.run.empty(); }

void take_greek(ReverseState& s, const Token& t) {
  switch (t.greek.kind) {
    case GreekKind::letter: {
      RunItem item = item_of(t, RunItem::letter);
      item.key = t.greek.keys[0];
      item.marks = t.greek.marks;
      return join_run(s, std::move(item));
    }
    case GreekKind::mark: {
      RunItem mark = item_of(t, RunItem::hole);
      mark.marks = t.greek.marks;
      if (in_run(s) && s.after.empty()) return s.marks.push_back(std::move(mark));
      // A mark with no letter to take it.
      warn_no_notation(s, mark);
      if (in_run(s)) return join_run(s, std::move(mark));
      return put_outside(s, mark.raw);
    }
    case GreekKind::opening_quote:
    case GreekKind::closing_quote: {
      RunItem quote = item_of(t, RunItem::quote);
      quote.closing = t.greek.kind == GreekKind::closing_quote;
      return join_run(s, std::move(quote));
    }
    case GreekKind::sign: {
      if (!in_run(s)) return put_outside(s, t.raw);
      // Psili and dasia are Greek characters: the run takes them at once.
      // The other signs are its own only when more Greek follows.
      bool greek = reverse_detail::is_greek(t.code_point);
      RunItem sign = item_of(t, RunItem::sign);
      if (greek) return join_run(s, std::move(sign));
      settle_marks(s);
      return s.after.push_back(std::move(sign));
    }
    case GreekKind::outside:
      end_run(s);
      return put_outside(s, {t.greek.keys, t.greek.size});
    case GreekKind::other_greek: {
      RunItem hole = item_of(t, RunItem::hole);
      warn_no_notation(s, hole);
      return join_run(s, std::move(hole));
    }
    case GreekKind::none:
      break;
  }
}

void take_token(ReverseState& s, const Token& t) {
  if (s.context != ReverseState::text) {
    end_run(s);  // the run before the comment, script or style
    return put_outside(s, t.raw);
  }
  if (t.greek.kind != GreekKind::none) return take_greek(s, t);
  if (t.raw == " " && in_run(s)) {
    settle_marks(s);
    RunItem space{RunItem::space, " ", " "};
    return s.after.push_back(std::move(space));
  }
  end_run(s);
  put_outside(s, t.raw);
}

}  // namespace

bool reverse_document(ReverseState& s, const Source& source, const Sink& sink,
                      const NoteSink* notes) {
  s.source = source;
  s.sink = sink;
  s.notes = notes;
  s.notes_failed = false;
  s.report = {};
  s.window.clear();
  s.at = 0;
  s.input_ended = false;
  s.line = s.column = 1;
  s.context = ReverseState::text;
  s.run.clear();
  s.after.clear();
  s.marks.clear();
  s.out.clear();
  s.output_failed = false;
  for (;;) {
    ensure(s, 1);
    if (s.at == s.window.size() || s.report) break;
    follow_context(s);
    take_token(s, next_token(s));
  }
  end_run(s);
  flush(s);
  return !s.report;
}

}  // namespace polytag
