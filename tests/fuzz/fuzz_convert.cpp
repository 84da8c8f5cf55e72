// libFuzzer target: converts arbitrary bytes as a document. A report is an
// ordinary outcome, not a crash: the fatal path unwinds back here instead of
// ending the process, and the next input starts afresh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/scanner.h"
#include "shell/diagnostics.h"

namespace {
struct RunEnded {};

std::string work_path(const char* name) {
  static std::string directory = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/polytag-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return directory + "/" + name;
}

std::string read_all(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
      bytes.append(block, n);
    std::fclose(f);
  }
  return bytes;
}
}  // namespace

void end_run(int) { throw RunEnded{}; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = work_path("doc.txt");
  static const std::string output = work_path("doc.html");
  std::FILE* f = std::fopen(input.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();

  converter.quote_parity = 0;
  bool reported = false;
  try {
    convert_file(input.c_str(), output.c_str());
  } catch (const RunEnded&) {
    reported = true;
    for (std::FILE** stream : {&converter.output, &converter.input}) {
      if (*stream) std::fclose(*stream);
      *stream = nullptr;
    }
  }
  // Text without an escape character is copied as it is, and never reported.
  if (!std::memchr(data, '$', size)) {
    if (reported || read_all(output) != std::string(reinterpret_cast<const char*>(data), size)) {
      std::abort();
    }
  }
  return 0;
}
