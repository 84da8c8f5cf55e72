// The tables of section_tables.h and combination_table.h, folded when the
// program is compiled into what the section loop needs: one look-up for
// each character it reads. The loop translates with any set of steps that
// derive_steps makes, so a key table with one more row is a new key. The
// extended notation's steps come from the same tables and its own
// (extended_tables.h); its new marks, its codes and the letters that no
// precomposed character carries go to the one-byte path.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/byte_stream.h"
#include "engine/tables/code_points.h"
#include "engine/tables/combination_table.h"
#include "engine/tables/extended_tables.h"
#include "engine/tables/section_tables.h"

namespace polytag {

// A text of the rarer steps, padded for a fixed-size copy.
constexpr std::size_t short_text_size = 8;
struct ShortText {
  char bytes[short_text_size] = {};
  std::uint8_t size = 0;
};

// A text padded for the copy that the fast loop makes of every text.
struct PaddedText {
  char bytes[padded_text_size] = {};
  std::uint8_t size = 0;
};

// A byte as the fast loop takes it. The pending marks are the loop's state:
// after the byte they are (marks & keep) | set, so no branch depends on the
// byte; a letter takes them in the same step. A rare byte (the escape
// character, a quotation or pair key, a letter without a row for the marks)
// goes to the one-byte path, which says what every byte does; the fast loop must
// match it. Every text of the fast loop is written with one 16-byte store: a
// longer one (the word kai as references) makes its byte rare.
constexpr std::size_t fast_text_size = 16;
struct alignas(32) FastStep {
  char text[fast_text_size] = {};
  // The text's size, and 1 << 8 for a rare step: one load reads both.
  std::uint16_t size_and_rare = 0;
};
constexpr unsigned fast_rare_bit = 1 << 8;

// Where the fast steps' texts stand: one for each byte; then s, final,
// medial and before a code key, side by side, since the loop adds what
// keeps_medial says to the final one (s before a code is rare: the one-byte
// path reads the code first); then the marked letters, by their row of
// combination_table counted from 1; and last three rare entries, since an s
// that goes to the one-byte path may have 1 or 2 added too. A fast step, by
// pending marks and byte, is the index of its text.
constexpr unsigned fast_final_sigma = 256;
constexpr unsigned fast_medial_sigma = fast_final_sigma + 1;
constexpr unsigned fast_code_sigma = fast_final_sigma + 2;
constexpr unsigned fast_marked = fast_code_sigma;  // + the row, counted from 1
constexpr unsigned fast_rare = fast_marked + 1 + std::size(combination_table);
constexpr unsigned fast_texts = fast_rare + 3;
static_assert(fast_medial_sigma == fast_final_sigma + 1 && fast_marked + 1 > fast_code_sigma);
static_assert(fast_texts <= 1 << 16, "a fast step is a 16-bit index");

// What the fast loop needs of a byte, in one word: the marks after it are
// (marks & keep) | set, and for s all bits of the third byte, a mask of
// keeps_medial.
constexpr std::uint32_t byte_facts(unsigned keep, unsigned set, bool sigma) {
  return keep | set << 8 | (sigma ? 0xffu : 0u) << 16;
}

// What a character does in a section, apart from taking pending marks: it
// writes its text (a character without a slot or a key writes itself, a text
// of one byte), adds a mark, or starts a sequence. A pair key's text is its
// pair output. A text too long for its slot (a decomposed word, in NFD) is
// written from the tables by the one-byte path.
enum class StepKind : std::uint8_t { text, add_mark, quote, pair, sigma, code, long_text };

struct SectionStep {
  char text[padded_text_size] = {};  // padded, for a fixed-size copy
  std::uint8_t size = 0;
  StepKind kind = StepKind::text;
  std::uint16_t mark = 0;
};

// Sets of marks, the extended notation's among them.
constexpr int mark_sets = 1024;
// The sets that the fast loop and the table of marked letters take.
constexpr int standard_mark_sets = 128;

// keeps_medial after s: a code key makes the one-byte path read the code.
constexpr std::uint8_t medial_by_code = 2;
static_assert(fast_code_sigma == fast_final_sigma + medial_by_code);

struct SectionSteps {
  OutputForm form;
  bool extended = false;  // the extended notation's steps
  SectionStep step[256];
  ReportKind rule[mark_sets] = {};          // the first rule each set of marks breaks
  std::uint8_t combination[128][128] = {};  // by letter and marks: 1 + the row's position
  PaddedText combined[256];                 // what that row writes
  bool combined_long[256] = {};             // ... unless too long: then the one-byte path does
  MarkSet allowed[128] = {};                // the extended notation's marks of each letter
  ShortText code_text[std::size(codes)];    // by row of codes
  ShortText quote[2];                       // by quote_parity
  ShortText medial_sigma, final_sigma;
  // The fast loop's texts and steps; s, and the bytes that keep it medial.
  FastStep fast[fast_texts];
  std::uint16_t fast_step[128][256] = {};
  std::uint32_t facts[256] = {};        // by byte: see byte_facts
  std::uint8_t keeps_medial[256] = {};  // after s: a letter or a follower, or medial_by_code
  std::uint8_t rule_broken[128] = {};   // marks that break a rule: the next byte is rare
  bool complete = true;                 // every text was understood and fits its slot
};

namespace section_steps_detail {

constexpr int count_marks(MarkSet marks) {
  int n = 0;
  for (; marks != 0; marks &= marks - 1)
    ++n;
  return n;
}

// The first rule that pending marks break, in the order they are tested:
// 0 for none, else its place in rule_kinds. The dot below, macron and
// breve do not count toward the three: an edition dots a marked letter.
inline constexpr ReportKind rule_kinds[] = {ReportKind::none, ReportKind::mixed_breathings,
                                            ReportKind::mixed_accents, ReportKind::too_many_marks,
                                            ReportKind::mixed_lengths};
constexpr int broken_rule(MarkSet marks) {
  if (count_marks(marks & (SMOOTH | ROUGH)) == 2) return 1;
  if (count_marks(marks & (ACUTE | GRAVE | CIRCUMFLEX)) > 1) return 2;
  if (count_marks(marks & (standard_mark_sets - 1)) > 3) return 3;
  if (count_marks(marks & (MACRON | BREVE)) == 2) return 4;
  return 0;
}

// The longest text a form writes for one key: a letter with every mark it
// can take, one reference each.
constexpr std::size_t long_text_size = 64;

// A table's text as a form writes it.
struct Rendered {
  char bytes[long_text_size] = {};
  std::size_t size = 0;
  bool understood = true;
  constexpr void put(char c) {
    if (size < long_text_size) {
      bytes[size++] = c;
    } else {
      understood = false;
    }
  }
};

constexpr void put_utf8(Rendered& r, char32_t c) {
  if (c < 0x80) {
    r.put(static_cast<char>(c));
  } else if (c < 0x800) {
    r.put(static_cast<char>(0xc0 | (c >> 6)));
    r.put(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    r.put(static_cast<char>(0xe0 | (c >> 12)));
    r.put(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    r.put(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

// A numeric reference as the tables write them: lower-case hexadecimal,
// with at least `least` digits.
constexpr void put_reference(Rendered& r, char32_t c, int least = 1) {
  char digits[8] = {};
  int n = 0;
  for (; c != 0 || n < least; c >>= 4)
    digits[n++] = "0123456789abcdef"[c & 0xf];
  for (char p : std::string_view("&#x"))
    r.put(p);
  while (n > 0)
    r.put(digits[--n]);
  r.put(';');
}

constexpr char32_t named_code_point(std::string_view name) {
  for (const NamedReference& named : named_references) {
    if (named.name == name) return named.code_point;
  }
  return 0;
}

constexpr char32_t nfc_of(char32_t c) {
  for (const NfcChange& change : nfc_changes) {
    if (change.from == c) return change.to;
  }
  for (const NfcChange& change : extended_nfc_changes) {
    if (change.from == c) return change.to;
  }
  return c;
}

constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of a reference's name or number, 0 when there is none.
constexpr char32_t code_point_of(std::string_view body) {
  if (body.size() < 3 || body[0] != '#' || (body[1] != 'x' && body[1] != 'X')) {
    return named_code_point(body);
  }
  char32_t c = 0;
  for (char digit : body.substr(2)) {
    if (hex_digit(digit) < 0) return 0;
    c = c * 16 + static_cast<char32_t>(hex_digit(digit));
  }
  return c;
}

// The letter and marks of a precomposed character of the tables, whichever
// of its forms (oxia or tonos) it is; no marks for any other character.
struct LetterAndMarks {
  int letter = 0;
  MarkSet marks = 0;
};

// The precomposed characters of the tables, read once: each row's code
// point and its NFC, so that a form's texts are decomposed with a look-up
// that compilers' limits on constant evaluation allow for every text.
struct Decomposed {
  char32_t code_point, nfc;
  LetterAndMarks parts;
};

inline constexpr auto decomposed = [] {
  std::array<Decomposed, std::size(combination_table) + std::size(length_rows)> all{};
  std::size_t n = 0;
  auto add = [&](const CombinationRow& row, bool nfc) {
    char32_t p = code_point_of(row.reference.substr(1, row.reference.size() - 2));
    all[n++] = {p, nfc ? nfc_of(p) : p, {row.letter, row.marks}};
  };
  for (const CombinationRow& row : combination_table)
    add(row, true);
  for (const CombinationRow& row : length_rows)
    add(row, false);
  return all;
}();

constexpr LetterAndMarks decomposition(char32_t c) {
  for (const Decomposed& d : decomposed) {
    if (d.code_point == c || d.nfc == c) return d.parts;
  }
  return {};
}

// A combining mark or a character that no table names: a numeric reference,
// or its UTF-8.
constexpr void put_code_point(Rendered& r, char32_t c, OutputForm form) {
  if (form.utf8) {
    put_utf8(r, c);
  } else {
    put_reference(r, c);
  }
}

constexpr Rendered render(std::string_view text, OutputForm form);

// The marks of `marks`, in the order they are written after their letter.
constexpr void put_marks(Rendered& r, MarkSet marks, OutputForm form) {
  for (const WrittenMark& m : written_order) {
    if (marks & m.mark) put_code_point(r, m.code_point, form);
  }
}

// The tables' texts are character references; each is written as it is
// (html; xml writes a named one as a numeric one), as the UTF-8 of its
// character (utf8), under NFC as the character it becomes there, and under
// NFD as its letter and marks.
constexpr Rendered render(std::string_view text, OutputForm form) {
  Rendered r;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(';', at);
    if (text[at] != '&' || end == std::string_view::npos) {
      r.understood = false;
      return r;
    }
    std::string_view reference = text.substr(at, end + 1 - at);
    char32_t c = code_point_of(text.substr(at + 1, end - at - 1));
    char32_t written = form.nfc || form.nfd ? nfc_of(c) : c;
    LetterAndMarks parts = form.nfd ? decomposition(c) : LetterAndMarks{};
    if (c == 0) r.understood = false;
    if (parts.marks != 0) {
      Rendered letter = render(letter_table[parts.letter - 32], form);
      for (std::size_t i = 0; i < letter.size; ++i)
        r.put(letter.bytes[i]);
      put_marks(r, parts.marks, form);
    } else if (form.utf8) {
      put_utf8(r, written);
    } else if (written != c) {
      put_reference(r, written);
    } else if (form.xml && reference[1] != '#') {
      put_reference(r, c, 4);  // as the tables write theirs: &#x03b1; for &alpha;
    } else {
      for (char p : reference)
        r.put(p);
    }
    at = end + 1;
  }
  return r;
}

// The precomposed character of a letter with exactly `marks`, if there is one.
constexpr std::string_view precomposed(int letter, MarkSet marks) {
  for (const CombinationRow& row : combination_table) {
    if (row.letter == letter && row.marks == marks) return row.reference;
  }
  for (const CombinationRow& row : length_rows) {
    if (row.letter == letter && row.marks == marks) return row.reference;
  }
  return {};
}

// The marks that NFC composes with `letter`: in the written order, each
// that is not blocked (a mark left standing before it of its class or a
// higher one) and makes a precomposed character with those before it.
constexpr MarkSet composed_marks(int letter, MarkSet marks) {
  MarkSet composed = 0;
  int blocking = 0;  // the class of the last mark left standing
  for (const WrittenMark& m : written_order) {
    if (!(marks & m.mark)) continue;
    if (blocking < m.combining_class && !precomposed(letter, composed | m.mark).empty()) {
      composed |= m.mark;
    } else {
      blocking = m.combining_class;
    }
  }
  return composed;
}

// A letter with its marks, from `base`, the letter's own text: the one
// precomposed character that carries exactly those marks, where there is
// one; otherwise, and always under NFC, the NFC of the letter and its marks
// in the written order; under NFD the letter and the marks in that order.
constexpr Rendered compose_letter(int letter, MarkSet marks, std::string_view base,
                                  OutputForm form) {
  std::string_view whole = precomposed(letter, marks);
  if (!form.nfc && !form.nfd && !whole.empty()) return render(whole, form);
  MarkSet composed = form.nfd ? 0 : composed_marks(letter, marks);
  OutputForm nfc = form;
  nfc.nfc = !form.nfd;
  Rendered r = composed ? render(precomposed(letter, composed), nfc) : render(base, form);
  put_marks(r, marks & ~composed, form);
  return r;
}

// The marks a letter takes in the extended notation.
constexpr MarkSet allowed_marks(int letter) {
  if (!is_letter(letter)) return 0;
  MarkSet marks = DOT_BELOW;
  for (const CombinationRow& row : combination_table) {
    if (row.letter == letter) marks |= row.marks;
  }
  for (const CombinationRow& row : length_rows) {
    if (row.letter == letter) marks |= row.marks;
  }
  return marks;
}

// A text too long for the slot is the one-byte path's to write.
constexpr void set_text(SectionSteps& d, SectionStep& step, std::string_view text,
                        OutputForm form) {
  Rendered r = render(text, form);
  d.complete = d.complete && r.understood && r.size < long_text_size;
  if (r.size > padded_text_size) {
    if (step.kind != StepKind::text) d.complete = false;  // a pair's text must fit
    step.kind = StepKind::long_text;
    return;
  }
  for (std::size_t i = 0; i < r.size; ++i)
    step.text[i] = r.bytes[i];
  step.size = static_cast<std::uint8_t>(r.size);
}

template <class Text>
constexpr void set_short_text(SectionSteps& d, Text& t, std::string_view text, OutputForm form) {
  Rendered r = render(text, form);
  d.complete = d.complete && r.understood && r.size <= sizeof t.bytes;
  for (std::size_t i = 0; i < r.size && i < sizeof t.bytes; ++i)
    t.bytes[i] = r.bytes[i];
  t.size = static_cast<std::uint8_t>(r.size);
}

constexpr StepKind step_kind(KeyAction action) {
  switch (action) {
    case KeyAction::add_mark:
      return StepKind::add_mark;
    case KeyAction::quote:
      return StepKind::quote;
    case KeyAction::pair:
      return StepKind::pair;
    case KeyAction::code:
      return StepKind::code;
    case KeyAction::sigma:
      break;
  }
  return StepKind::sigma;
}

// What a character of letter_table writes: its slot, or for the apostrophe
// the elision mark chosen.
constexpr std::string_view slot_text(int c, Elision elision) {
  if (c == '\'') return elision_marks[static_cast<int>(elision)];
  return letter_table[c - 32];
}

// The character's own step: its key (the first row wins), its letter_table
// slot, or itself.
template <class Keys>
constexpr SectionStep plain_step(SectionSteps& d, const Keys& keys, int c, OutputForm form,
                                 Elision elision) {
  SectionStep step;
  for (const KeyBinding& binding : keys) {
    if (binding.key != c) continue;
    step.kind = step_kind(binding.action);
    step.mark = static_cast<std::uint16_t>(binding.mark);
    if (binding.action == KeyAction::pair) set_text(d, step, binding.pair_output, form);
    return step;
  }
  if (c >= 32 && c < 128 && !letter_table[c - 32].empty()) {
    set_text(d, step, slot_text(c, elision), form);
  } else {
    step.text[0] = static_cast<char>(c);
    step.size = 1;
  }
  return step;
}

// A text that does not fit the fast loop's store makes its step rare.
constexpr void copy_text(FastStep& f, const char* text, std::size_t size) {
  if (size > fast_text_size) {
    f.size_and_rare = fast_rare_bit;
    return;
  }
  for (std::size_t i = 0; i < size; ++i)
    f.text[i] = text[i];
  f.size_and_rare = static_cast<std::uint16_t>(size);
}

constexpr bool is_rare(const FastStep& f) { return (f.size_and_rare & fast_rare_bit) != 0; }

constexpr void derive_fast_steps(SectionSteps& d, OutputForm form) {
  for (int c = 0; c < 256; ++c) {
    const SectionStep& step = d.step[c];
    FastStep& f = d.fast[c];
    bool new_mark = step.kind == StepKind::add_mark && step.mark >= standard_mark_sets;
    bool sigma = step.kind == StepKind::sigma;
    unsigned set = step.kind == StepKind::add_mark && !new_mark ? step.mark : 0;
    d.facts[c] = byte_facts(is_letter(c) ? 0 : 127, set, sigma);
    if (step.kind == StepKind::text) copy_text(f, step.text, step.size);
    // s is the fast loop's own (see fast_final_sigma); quotation marks,
    // pairs, codes, long texts and the extended notation's marks go to the
    // one-byte path.
    bool sequence = step.kind == StepKind::quote || step.kind == StepKind::pair ||
                    step.kind == StepKind::code || step.kind == StepKind::long_text;
    if (sequence || new_mark || c == default_escape_char) f.size_and_rare = fast_rare_bit;
    // The extended notation's marks keep s medial, as the others do.
    bool follower = sigma_followers.find(static_cast<char>(c)) != std::string_view::npos;
    d.keeps_medial[c] = is_letter(c) || follower || new_mark;
    if (step.kind == StepKind::code) d.keeps_medial[c] = medial_by_code;
  }
  for (int medial = 0; medial < 2; ++medial) {
    Rendered r = render(medial ? medial_sigma : final_sigma, form);
    copy_text(d.fast[fast_final_sigma + medial], r.bytes, r.size);
  }
  d.fast[fast_code_sigma].size_and_rare = fast_rare_bit;
  for (unsigned rare = fast_rare; rare < fast_texts; ++rare)
    d.fast[rare].size_and_rare = fast_rare_bit;
  for (std::size_t row = 1; row <= std::size(combination_table); ++row)
    copy_text(d.fast[fast_marked + row], d.combined[row].bytes, d.combined[row].size);
  for (MarkSet marks = 0; marks < 128; ++marks)
    d.rule_broken[marks] = broken_rule(marks) != 0;
  // Each step: a rule broken by the marks, a letter without a row for them,
  // or a rare byte goes to the one-byte path; a letter takes the marks; any
  // other byte writes its text and keeps them, or adds its own.
  for (unsigned marks = 0; marks < 128; ++marks) {
    for (unsigned c = 0; c < 256; ++c) {
      const FastStep& f = d.fast[c];
      unsigned index = c;
      if ((d.facts[c] >> 16) != 0 && marks == 0) index = fast_final_sigma;
      if (marks != 0 && is_letter(static_cast<int>(c))) {
        unsigned row = d.combination[c][marks];
        index = row && !d.combined_long[row] ? fast_marked + row : fast_rare;
      }
      if (d.rule_broken[marks] || is_rare(f)) index = fast_rare;
      d.fast_step[marks][c] = static_cast<std::uint16_t>(index);
    }
  }
}

}  // namespace section_steps_detail

// The steps of a section loop for a key table, an output form and an
// elision mark, made in `d`, which is too large for a caller's stack at
// run time. Whether every text was understood and fits is in `complete`.
template <class Keys>
constexpr void fill_steps(SectionSteps& d, const Keys& keys, OutputForm form, NotationKind notation,
                          Elision elision = Elision::psili) {
  using namespace section_steps_detail;
  d.form = form;
  d.extended = notation == NotationKind::extended;
  d.complete = !(form.nfc && form.nfd) && !(form.utf8 && form.xml);
  for (int c = 0; c < 256; ++c)
    d.step[c] = plain_step(d, keys, c, form, elision);
  for (MarkSet marks = 0; marks < mark_sets; ++marks)
    d.rule[marks] = rule_kinds[broken_rule(marks)];
  d.complete = d.complete && std::size(combination_table) < 255;
  for (std::size_t i = 0; i < std::size(combination_table); ++i) {
    const CombinationRow& row = combination_table[i];
    d.combination[row.letter][row.marks] = static_cast<std::uint8_t>(i + 1);
    // A decomposed letter with many marks is the one-byte path's to write.
    d.combined_long[i + 1] = render(row.reference, form).size > sizeof d.combined[0].bytes;
    if (!d.combined_long[i + 1]) set_short_text(d, d.combined[i + 1], row.reference, form);
  }
  for (int c = 0; c < 128; ++c)
    d.allowed[c] = allowed_marks(c);
  for (std::size_t i = 0; i < std::size(codes); ++i)
    set_short_text(d, d.code_text[i], codes[i].reference, form);
  for (int parity = 0; parity < 2; ++parity)
    set_short_text(d, d.quote[parity], quote_marks[parity], form);
  set_short_text(d, d.medial_sigma, medial_sigma, form);
  set_short_text(d, d.final_sigma, final_sigma, form);
  for (const KeyBinding& binding : keys) {
    int c = binding.key;
    if (c >= 32 && c < 128 && !letter_table[c - 32].empty()) d.complete = false;
  }
  derive_fast_steps(d, form);
}

template <class Keys>
constexpr SectionSteps derive_steps(const Keys& keys, OutputForm form = {},
                                    NotationKind notation = NotationKind::standard) {
  SectionSteps d;
  fill_steps(d, keys, form, notation);
  return d;
}

// The notation's steps in each output form, made when the program is compiled.
const SectionSteps& steps_for(OutputForm form, NotationKind notation = NotationKind::standard);

// The steps with another elision mark than the notation's own, made when a
// converter asks for them (each form and notation could take each mark).
std::unique_ptr<SectionSteps> steps_with_elision(OutputForm form, NotationKind notation,
                                                 Elision elision);

}  // namespace polytag
