// The notation as data, for whoever shows it: views of the tables.
#include <iterator>

#include "engine/report.h"
#include "engine/tables/combination_table.h"
#include "engine/tables/extended_tables.h"
#include "engine/tables/greek_names.h"
#include "engine/tables/letter_names.h"
#include "engine/tables/section_tables.h"

namespace polytag {

// The array's length is deduced from its type, so a view's count follows its table; the view owns
// nothing.
template <class Row, std::size_t n>
static constexpr Rows<Row> rows(const Row (&table)[n]) {
  return {table, n};
}

// The values are matched to Notation's members by position. Neighbours such as alphabet and
// sign_names have the same row type, so swapping them would still compile.
static constexpr Notation the_notation = {
    rows(letter_table),  rows(key_table),   rows(combination_table),
    rows(mark_words),    rows(alphabet),    rows(sign_names),
    other_sigma,         rows(greek_names), {quote_marks[0], quote_marks[1]},
    medial_sigma,        final_sigma,       sigma_followers,
    rows(extended_keys), rows(codes),       rows(length_rows),
    rows(written_order),
};

const Notation& notation() { return the_notation; }

}  // namespace polytag
