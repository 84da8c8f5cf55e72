// libFuzzer target: converts arbitrary bytes as a document, in memory,
// through the engine's own interface. A report is an ordinary outcome.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scanner.h"
#include "tests/memory_io.h"

namespace {
// Converts with short reads of varying size, so that sections cross block
// boundaries; `one_byte_path` sends every byte through the reference path.
bool convert(std::string_view document, bool one_byte_path, ConverterState& state,
             std::string& output) {
  state = ConverterState();
  state.one_byte_path = one_byte_path;
  MemorySource in{document, 1 + document.size() % 7919};
  MemorySink out;
  bool done = convert_document(state, in.source("doc.txt"), out.sink("doc.html"));
  output = std::move(out.bytes);
  return done;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto state = std::make_unique<ConverterState>();
  static auto reference = std::make_unique<ConverterState>();
  std::string_view document(reinterpret_cast<const char*>(data), size);
  std::string output, expected;
  bool done = convert(document, false, *state, output);
  // Text without an escape character is copied as it is, and never reported.
  if (!std::memchr(data, '$', size) && (!done || output != document)) std::abort();
  // A report names a character that was read.
  if (!done && (state->report.line < 1 || state->report.column < 1)) std::abort();
  // The fast section loop writes what the one-byte path writes, and stops where it stops.
  bool reference_done = convert(document, true, *reference, expected);
  if (output != expected || done != reference_done ||
      state->report.line != reference->report.line ||
      state->report.column != reference->report.column) {
    std::abort();
  }
  return 0;
}
