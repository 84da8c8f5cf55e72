// A document's check as the editor shows it: each error and warning of
// polytag-filter --check with its byte range, its notes, and the fixes
// that are certain.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/polytag.h"
#include "lsp/pieces.h"
#include "lsp/settings.h"

// A fix: the bytes [begin, end) of the document replaced by `text`.
struct Fix {
  std::size_t begin, end;
  std::string text;
};

struct Related {
  std::size_t begin, end;
  std::string message;
};

struct Finding {
  polytag::NoteKind kind;
  std::string code;     // the warning's name, or the error's kind
  std::string message;  // as polytag-filter words it
  int severity;         // the protocol's: 1 error, 2 warning, ...
  std::size_t begin, end;
  std::vector<Related> related;
  std::vector<Fix> fixes;
};

// The document's findings, in the engine's order; warnings turned off are
// left out, with their notes.
std::vector<Finding> check_document(std::string_view text, Reading reading,
                                    const Settings& settings);

// The name of an error's kind, as the code of its diagnostic.
const char* error_code(polytag::ReportKind kind);
