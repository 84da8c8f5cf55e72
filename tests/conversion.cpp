#include "tests/conversion.h"

#include <algorithm>
#include <cstring>

#include "engine/scanner.h"
#include "shell/diagnostics.h"

Source MemorySource::source(const char* name) {
  auto read = [](void* context, unsigned char* block, std::size_t size) -> std::ptrdiff_t {
    auto& m = *static_cast<MemorySource*>(context);
    std::size_t n = std::min({size, m.chunk, m.bytes.size() - m.next});
    std::memcpy(block, m.bytes.data() + m.next, n);
    m.next += n;
    return static_cast<std::ptrdiff_t>(n);
  };
  return {read, this, name};
}

Sink MemorySink::sink(const char* name) {
  auto write = [](void* context, const char* data, std::size_t size) {
    static_cast<MemorySink*>(context)->bytes.append(data, size);
    return true;
  };
  return {write, this, name};
}

std::unique_ptr<ConverterState> new_state() { return std::make_unique<ConverterState>(); }

Conversion convert_text(std::string_view input, ConverterState& state) {
  MemorySource in{input};
  MemorySink out;
  bool done = convert_document(state, in.source("doc.txt"), out.sink("doc.html"));
  return {out.bytes, done ? "" : report_text(state.report), done ? 0 : 1};
}

Conversion convert_text(std::string_view input) { return convert_text(input, *new_state()); }
