// libFuzzer target: converts arbitrary bytes as a document, in memory,
// through the engine's public interface. A report is an ordinary outcome.
// The first bytes of the input choose the sink's behaviour: it refuses the
// write that would pass an input-chosen size, so that failed writes are
// met at every point of a conversion.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/polytag.h"
#include "tests/memory_io.h"

namespace {

struct Outcome {
  bool done;
  std::string output;
  polytag::Report report;
};

// Converts with short reads of varying size, so that sections cross block
// boundaries; `one_byte_path` sends every byte through the one-byte path.
Outcome convert(std::string_view document, bool one_byte_path, std::size_t refuse_after) {
  polytag::Options options;
  options.one_byte_path = one_byte_path;
  polytag::Converter converter(options);
  MemorySource in{document, 1 + document.size() % 7919};
  MemorySink out;
  out.refuse_after = refuse_after;
  bool done = converter.convert(in.source("doc.txt"), out.sink("doc.html"));
  return {done, std::move(out.bytes), converter.report()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // One byte in four refuses: after 0 to 255 times 997 bytes of output.
  std::size_t refuse_after = data[0] % 4 == 0 ? data[1] * std::size_t(997) : std::size_t(-1);
  std::string_view document(reinterpret_cast<const char*>(data + 2), size - 2);
  Outcome fast = convert(document, false, std::size_t(-1));
  // Text without an escape character is copied as it is, and never reported.
  if (!std::memchr(document.data(), '$', document.size()) &&
      (!fast.done || fast.output != document)) {
    std::abort();
  }
  // A report names a character that was read.
  if (!fast.done && (fast.report.line < 1 || fast.report.column < 1)) std::abort();
  // The fast section loop writes what the one-byte path writes, and stops where it stops.
  Outcome one_byte = convert(document, true, std::size_t(-1));
  if (fast.output != one_byte.output || fast.done != one_byte.done ||
      fast.report.line != one_byte.report.line || fast.report.column != one_byte.report.column) {
    std::abort();
  }
  // A sink that refuses stops the conversion with its report, unless an
  // earlier one stands; what it took is the beginning of the whole output.
  if (refuse_after != std::size_t(-1)) {
    Outcome refused = convert(document, false, refuse_after);
    if (fast.output.size() > refuse_after) {
      bool write_report = refused.report.kind == polytag::ReportKind::write_failed;
      if (refused.done || !(write_report || refused.report.kind == fast.report.kind)) std::abort();
    }
    if (fast.output.compare(0, refused.output.size(), refused.output) != 0) std::abort();
  }
  return 0;
}
