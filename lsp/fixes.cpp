/*
 * Builds the fixed text in one pass, copying the bytes between the fixes, which are taken by their
 * start.
 */
#include "lsp/fixes.h"

#include <algorithm>

std::string apply_fixes(std::string_view document, const std::vector<Fix>& fixes,
                        std::size_t& applied) {
  std::vector<const Fix*> order;
  for (const Fix& f : fixes)
    order.push_back(&f);
  std::stable_sort(order.begin(), order.end(),
                   [](const Fix* a, const Fix* b) { return a->begin < b->begin; });
  std::string out;
  std::size_t copied = 0;
  applied = 0;
  for (const Fix* f : order) {
    // Offsets are those of the original document. After [2, 5) is applied copied is 5, so [4, 6)
    // is left out and [5, 6) is applied.
    if (f->begin < copied || f->end > document.size()) continue;  // overlaps one applied
    out.append(document.substr(copied, f->begin - copied));
    out += f->text;
    copied = f->end;
    ++applied;
  }
  out.append(document.substr(copied));
  return out;
}
