// The notation as data, for whoever shows it: copies of the tables, made
// while this file is compiled, in the rows of engine/notation_views.h, and
// what the steps say of each key and letter.
#include "engine/notation_views.h"

#include <array>
#include <iterator>

#include "engine/report.h"
#include "engine/section_steps.h"
#include "engine/tables/combination_table.h"
#include "engine/tables/extended_tables.h"
#include "engine/tables/greek_names.h"
#include "engine/tables/letter_names.h"
#include "engine/tables/section_tables.h"

namespace polytag {

namespace {

// One overload for each row type, so that copied() can treat every table alike. A row of
// letter_table is a text already and passes through as it is; the others pick out the fields that
// the views show.
constexpr std::string_view entry(std::string_view text) { return text; }
constexpr CombinationEntry entry(const CombinationRow& r) {
  return {r.letter, r.marks, r.reference};
}
constexpr KeyEntry entry(const KeyBinding& k) { return {k.key, k.action, k.mark, k.pair_output}; }
constexpr LetterEntry entry(const LetterName& l) { return {l.key, l.name}; }
constexpr CharacterEntry entry(const CharacterName& c) { return {c.code_point, c.name}; }
constexpr MarkWordEntry entry(const MarkWord& m) { return {m.mark, m.word}; }
constexpr CodeEntry entry(const CodeRow& c) { return {c.typed, c.reference, c.kind, c.name}; }
constexpr WrittenMarkEntry entry(const WrittenMark& w) {
  return {w.mark, w.code_point, w.combining_class};
}

// The element type is whatever entry() returns for the table's rows, and the size comes from the
// table, so a table that grows needs no change here. A row type without an overload of entry()
// does not compile.
template <class Row, std::size_t n>
constexpr auto copied(const Row (&table)[n]) {
  std::array<decltype(entry(table[0])), n> copy{};
  for (std::size_t i = 0; i < n; ++i)
    copy[i] = entry(table[i]);
  return copy;
}

// Holds only a pointer and a count: the array must outlive it, as the constants below do.
template <class Entry, std::size_t n>
constexpr Rows<Entry> rows(const std::array<Entry, n>& copy) {
  return {copy.data(), n};
}

constexpr auto letters = copied(letter_table);
constexpr auto keys = copied(key_table);
constexpr auto combinations = copied(combination_table);
constexpr auto marks = copied(mark_words);
constexpr auto letter_names = copied(alphabet);
constexpr auto signs = copied(sign_names);
constexpr auto characters = copied(greek_names);
constexpr auto extended = copied(extended_keys);
constexpr auto code_rows = copied(codes);
constexpr auto lengths = copied(length_rows);
constexpr auto order = copied(written_order);

// Filled by position, in the order of Notation's fields. Several neighbours share a type
// (letter_names and signs, for one), so two of them swapped would still compile.
constexpr Notation the_notation = {
    rows(letters),      rows(keys),         rows(combinations),
    rows(marks),        rows(letter_names), rows(signs),
    entry(other_sigma), rows(characters),   {quote_marks[0], quote_marks[1]},
    medial_sigma,       final_sigma,        sigma_followers,
    rows(extended),     rows(code_rows),    rows(lengths),
    rows(order),
};

}  // namespace

const Notation& notation() { return the_notation; }

MarkSet mark_of_key(int c, NotationKind notation) {
  // The steps are indexed by byte; a negative value, such as an end of input, is no mark key.
  if (c < 0 || c > 255) return 0;
  const SectionStep& step = steps_for({}, notation).step[c];
  return step.kind == StepKind::add_mark ? step.mark : 0;
}

MarkSet marks_allowed_on(int letter) {
  // Read from the extended steps whatever notation the caller uses; `allowed` is indexed only by
  // codes 0 to 127.
  return letter >= 0 && letter < 128 ? steps_for({}, NotationKind::extended).allowed[letter] : 0;
}

}  // namespace polytag
