// The open documents: their text as the editor has it, and their check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lsp/findings.h"
#include "lsp/pieces.h"
#include "lsp/positions.h"

struct Document {
  std::string language;
  std::int64_t version = 0;
  std::string text;
  LineIndex lines;
  Reading reading = Reading::none;
  std::vector<Finding> findings;  // of `version`, once checked
  bool checked = false;
  bool published = false;

  void set_text(std::string new_text);
  // An incremental change: [from, to) replaced by `inserted`.
  void replace(Position from, Position to, std::string_view inserted, polytag::ColumnUnit unit);
};
