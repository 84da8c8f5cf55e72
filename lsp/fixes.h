// The check's fixes applied to a document's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/findings.h"

// The document with `fixes` applied, each that does not overlap one before
// it; `applied` counts them.
std::string apply_fixes(std::string_view document, const std::vector<Fix>& fixes,
                        std::size_t& applied);
