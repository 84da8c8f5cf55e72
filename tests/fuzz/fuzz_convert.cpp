// libFuzzer target: converts arbitrary bytes as a document, in memory,
// through the engine's own interface. A report is an ordinary outcome.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scanner.h"
#include "tests/fuzz/memory_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto state = std::make_unique<ConverterState>();
  *state = ConverterState();
  // Short reads of varying size, so that sections cross block boundaries.
  Input in{{reinterpret_cast<const char*>(data), size}, 0, 1 + size % 7919};
  std::string output;
  bool done =
      convert_document(*state, {read_input, &in, "doc.txt"}, {keep_output, &output, "doc.html"});
  // Text without an escape character is copied as it is, and never reported.
  if (!std::memchr(data, '$', size) && (!done || output != in.bytes)) std::abort();
  // A report names a character that was read.
  if (!done && (state->report.line < 1 || state->report.column < 1)) std::abort();
  return 0;
}
