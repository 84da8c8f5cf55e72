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

namespace {
struct Input {
  std::string_view bytes;
  std::size_t next = 0;
};

std::ptrdiff_t read_input(void* context, unsigned char* block, std::size_t size) {
  auto& in = *static_cast<Input*>(context);
  // Short reads of varying size, so that sections cross block boundaries.
  std::size_t n = std::min({size, in.bytes.size() - in.next, 1 + in.bytes.size() % 7919});
  std::memcpy(block, in.bytes.data() + in.next, n);
  in.next += n;
  return static_cast<std::ptrdiff_t>(n);
}

bool keep_output(void* context, const char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto state = std::make_unique<ConverterState>();
  *state = ConverterState();
  Input in{{reinterpret_cast<const char*>(data), size}};
  std::string output;
  bool done =
      convert_document(*state, {read_input, &in, "doc.txt"}, {keep_output, &output, "doc.html"});
  // Text without an escape character is copied as it is, and never reported.
  if (!std::memchr(data, '$', size) && (!done || output != in.bytes)) std::abort();
  // A report names a character that was read.
  if (!done && (state->report.line < 1 || state->report.column < 1)) std::abort();
  return 0;
}
