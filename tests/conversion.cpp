#include "tests/conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/scanner.h"
#include "shell/diagnostics.h"

void end_run(int status) { throw RunEnded{status}; }

std::string temp_path(std::string_view name) {
  static int serial = 0;
  return testing::TempDir() + "polytag-" + std::to_string(++serial) + "-" + std::string(name);
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

// The output as the program's own text: on Windows, where every line end is
// written as CR-LF, read back in text mode.
static std::string read_output(const std::string& path) {
#ifdef _WIN32
  std::ostringstream bytes;
  bytes << std::ifstream(path).rdbuf();
  return bytes.str();
#else
  return read_file(path);
#endif
}

Conversion convert_text(std::string_view input) {
  std::string in = temp_path("doc.txt");
  std::string out = in + ".html";
  write_file(in, input);
  Conversion result{"", "", 0};
  testing::internal::CaptureStderr();
  try {
    convert_file(in.c_str(), out.c_str());
  } catch (const RunEnded& ended) {
    result.status = ended.status;
    // What the end of the process would do after a report.
    for (std::FILE** stream : {&converter.output, &converter.input}) {
      if (*stream) std::fclose(*stream);
      *stream = nullptr;
    }
  }
  result.report = testing::internal::GetCapturedStderr();
  // Reports name the path; the tests name the document "doc.txt".
  if (result.report.compare(0, in.size(), in) == 0) result.report.replace(0, in.size(), "doc.txt");
  result.output = read_output(out);
  return result;
}
