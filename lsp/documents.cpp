/*
 * Changes a document's text and rebuilds its line index with it; both flags are cleared because
 * the findings belong to the text before the change.
 */
#include "lsp/documents.h"

#include <algorithm>

void Document::set_text(std::string new_text) {
  text = std::move(new_text);
  lines = LineIndex(text);
  checked = published = false;
}

void Document::replace(Position from, Position to, std::string_view inserted,
                       polytag::ColumnUnit unit) {
  std::size_t begin = offset_of(text, lines, from, unit);
  // An end before the start becomes an empty range, so the change is a plain insertion.
  std::size_t end = std::max(begin, offset_of(text, lines, to, unit));
  text.replace(begin, end - begin, inserted);
  lines = LineIndex(text);
  checked = published = false;
}
