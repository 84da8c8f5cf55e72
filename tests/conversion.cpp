#include "tests/conversion.h"

#include "engine/scanner.h"
#include "shell/diagnostics.h"

std::unique_ptr<ConverterState> new_state() { return std::make_unique<ConverterState>(); }

Conversion convert_text(std::string_view input, ConverterState& state) {
  MemorySource in{input};
  MemorySink out;
  bool done = convert_document(state, in.source("doc.txt"), out.sink("doc.html"));
  return {out.bytes, done ? "" : report_text(state.report), done ? 0 : 1};
}

Conversion convert_text(std::string_view input) { return convert_text(input, *new_state()); }
