// Runs the engine inside the test process on documents held in memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/converter_state.h"
#include "tests/memory_io.h"

struct Conversion {
  std::string output;  // every byte the engine handed to the sink
  std::string report;  // the report as polytag prints it, empty when none
  int status;          // 0, or 1 after a report
};

// A fresh run's state, on the heap: it holds two 64 KiB blocks.
std::unique_ptr<ConverterState> new_state();

// Converts `input` as the document "doc.txt" on `state`; the quotation mark
// parity carries over from the conversion before, as within one run.
Conversion convert_text(std::string_view input, ConverterState& state);
// The same on a fresh state.
Conversion convert_text(std::string_view input);
