// Runs the engine inside the test process on documents held in memory.
#pragma once

#include <string>
#include <string_view>

#include "engine/polytag.h"
#include "tests/memory_io.h"

struct Conversion {
  std::string output;  // every byte the engine handed to the sink
  std::string report;  // the report as polytag prints it, empty when none
  int status;          // 0, or 1 after a report
};

// Converts `input` as the document "doc.txt" with `converter`; the quotation
// mark parity carries over from the conversion before, as within one run.
// `chunk` is the most a read of the input gives.
Conversion convert_text(std::string_view input, polytag::Converter& converter,
                        std::size_t chunk = static_cast<std::size_t>(-1));
// The same with a fresh converter.
Conversion convert_text(std::string_view input, const polytag::Options& options = {});
