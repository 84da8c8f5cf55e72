// libFuzzer target for the way back: for a document of ASCII bytes that
// converts without a report and holds no '&' outside its sections,
// converting the reverse of its output again gives that output, byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/polytag.h"
#include "tests/memory_io.h"

namespace {
// The document's text outside its sections holds an '&'.
bool ampersand_outside(std::string_view d) {
  bool inside = false;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (inside) {
      inside = d[i] != '$';
    } else if (d[i] == '$') {
      if (i + 1 < d.size() && d[i + 1] == '$') {
        ++i;
      } else {
        inside = true;
      }
    } else if (d[i] == '&') {
      return true;
    }
  }
  return false;
}

bool forward(std::string_view document, std::string& output) {
  polytag::Converter converter;
  MemorySource in{document};
  MemorySink out;
  bool done = converter.convert(in.source("d"), out.sink("o"));
  output = std::move(out.bytes);
  return done;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string document(reinterpret_cast<const char*>(data), size);
  for (char& c : document)
    c = static_cast<char>(c & 0x7f);
  std::string output;
  if (ampersand_outside(document) || !forward(document, output)) return 0;

  polytag::Converter back;
  MemorySource in{output};
  MemorySink notation;
  if (!back.reverse(in.source("o"), notation.sink("r"))) std::abort();
  std::string again;
  if (!forward(notation.bytes, again) || again != output) std::abort();
  return 0;
}
