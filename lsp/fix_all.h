// Code actions: a quick fix for each certain fix near the cursor, and
// source.fixAll.polytag for all of them, as plain text edits.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/documents.h"
#include "lsp/settings.h"

inline constexpr char fix_all_kind[] = "source.fixAll.polytag";

// The actions for the range [from, to], of the kinds `only` names (all
// kinds when it is empty).
nlohmann::json code_actions(const std::string& uri, const Document& doc, const Settings& settings,
                            polytag::ColumnUnit unit, Position from, Position to,
                            const std::vector<std::string>& only);

// The document with every fix applied, checked again and fixed again as
// long as fixes are found (a few rounds at most).
std::string fixed_text(std::string_view text, Reading reading, const Settings& settings,
                       int& rounds);
