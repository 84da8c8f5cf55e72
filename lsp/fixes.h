// The certain fixes of a check's notes, as edits of the document's bytes.
// Each is held against the document's own bytes before it is offered: a
// note whose text and place do not show what it names offers none.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/polytag.h"
#include "lsp/findings.h"

// The fix of `note`, which stands at byte `at` of `document`, if it has
// one. Outside a page (in Markdown's spans and blocks) a '$' only ever
// closes the section, and no '$$' is offered for it.
void add_fix(std::vector<Fix>& fixes, const polytag::Note& note, std::string_view document,
             std::size_t at, bool in_page);

// The document with `fixes` applied, each that does not overlap one before
// it; `applied` counts them.
std::string apply_fixes(std::string_view document, const std::vector<Fix>& fixes,
                        std::size_t& applied);
