// What the editor shows over a section: its Greek as it will be shown, the
// code points and Unicode names of the letter under the cursor, and what
// the key under it types.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/polytag.h"
#include "lsp/pieces.h"

struct HoverText {
  std::string text;                // empty outside a section
  std::size_t begin = 0, end = 0;  // the section's bytes in the document, '$' signs and all
};

HoverText hover_at(std::string_view document, Reading reading, std::size_t offset,
                   polytag::NotationKind notation);

// The UTF-8 of a document converted as polytag-filter --to=utf8 does, or
// the filter's message when it stops.
std::string converted(std::string_view input, polytag::NotationKind notation, bool& stopped);
