// Runs the converter inside the test process on a document held in memory.
#pragma once

#include <string>
#include <string_view>

// A fatal report ends the run by throwing this instead of ending the process.
struct RunEnded {
  int status;
};

struct Conversion {
  std::string output;  // the output file as it stands after the run
  std::string report;  // what the run wrote to standard error
  int status;          // 0, or the status a report ended the run with
};

std::string temp_path(std::string_view name);
void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);

// Converts `input` as the file "doc.txt" of a fresh directory. The quotation
// mark parity carries over from the conversion before, as within one run.
Conversion convert_text(std::string_view input);
