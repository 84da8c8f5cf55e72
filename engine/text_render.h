// The tables' texts as an output form writes them: a character reference
// as it is, as the UTF-8 of its character, in NFC or in NFD, and a letter
// with its marks composed. All of it runs when the program is compiled, for
// the steps of every form; the conversion's one-byte path composes with it
// too, and the way back reads a reference's name with its look-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/tables/code_points.h"
#include "engine/tables/combination_table.h"
#include "engine/tables/extended_tables.h"
#include "engine/tables/section_tables.h"

namespace polytag {
namespace rendering {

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

// The code point of a reference's name, for the texts of the tables as
// they are compiled and for the pages the way back reads: the named
// references by a hash of their names, in open addressing, 1 + their place
// in named_references, 0 for none.
struct NameIndex {
  static constexpr std::size_t slots = 128;
  std::uint8_t slot[slots] = {};
  bool complete = true;
};

constexpr std::size_t name_hash(std::string_view name) {
  std::size_t h = name.size();
  for (char c : name)
    h = h * 31 + static_cast<unsigned char>(c);
  return h % NameIndex::slots;
}

constexpr NameIndex derive_name_index() {
  NameIndex index;
  index.complete = std::size(named_references) < NameIndex::slots / 2;
  for (std::size_t i = 0; i < std::size(named_references) && index.complete; ++i) {
    std::size_t slot = name_hash(named_references[i].name);
    while (index.slot[slot] != 0)
      slot = (slot + 1) % NameIndex::slots;
    index.slot[slot] = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}

inline constexpr NameIndex name_index = derive_name_index();
static_assert(name_index.complete);

constexpr char32_t named_code_point(std::string_view name) {
  for (std::size_t slot = name_hash(name); name_index.slot[slot] != 0;
       slot = (slot + 1) % NameIndex::slots) {
    const NamedReference& named = named_references[name_index.slot[slot] - 1];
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

}  // namespace rendering
}  // namespace polytag
