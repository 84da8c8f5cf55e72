/*
 * Converts documents from memory to memory, turning the engine's success or report into one
 * comparable result.
 */
#include "tests/conversion.h"

#include "shell/diagnostics.h"

Conversion convert_text(std::string_view input, polytag::Converter& converter, std::size_t chunk) {
  MemorySource in{input, chunk};
  MemorySink out;
  bool done = converter.convert(in.source("doc.txt"), out.sink("doc.html"));
  // Bytes written before a failure stay in the output beside the report.
  return {out.bytes, done ? "" : report_text(converter.report()), done ? 0 : 1};
}

Conversion convert_text(std::string_view input, const polytag::Options& options) {
  polytag::Converter converter(options);
  return convert_text(input, converter);
}
