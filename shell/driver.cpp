#include "shell/driver.h"

#include <cstdio>

#include "engine/report.h"
#include "engine/scanner.h"
#include "shell/diagnostics.h"
#include "shell/file_identity.h"

void output_name(const char* input_path, std::string& name) {
  name = input_path;
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += ".html";
}

static std::ptrdiff_t read_stream(void* context, unsigned char* block, std::size_t size) {
  auto* file = static_cast<std::FILE*>(context);
  std::size_t n = std::fread(block, 1, size, file);
  if (n == 0 && std::ferror(file)) return -1;
  return static_cast<std::ptrdiff_t>(n);
}

static bool write_stream(void* context, const char* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, static_cast<std::FILE*>(context)) == size;
}

// An open failure is reported at the start of the file it concerns.
[[noreturn]] static void open_failed(const char* input_path, const char* message,
                                     const char* path) {
  fatal_if({message, input_path, 1, 1, path});
}

void convert_file(ConverterState& s, const char* input_path, const char* output_path) {
  std::FILE* input = std::fopen(input_path, "r");
  if (!input) open_failed(input_path, message::open_for_reading, input_path);
  if (is_directory(input)) {
    std::fclose(input);
    open_failed(input_path, message::open_for_reading, input_path);
  }
  // Creating an output that is the input would empty it before it is read.
  if (names_same_file(input, output_path)) {
    open_failed(input_path, message::output_is_input, output_path);
  }
  std::FILE* output = std::fopen(output_path, "w");
  if (!output) open_failed(input_path, message::open_for_writing, output_path);
  std::setvbuf(output, nullptr, _IOFBF, block_size);
  // After a report both files stay open: the end of the process closes
  // them, and the output keeps what was written before the report.
  if (!convert_document(s, {read_stream, input, input_path}, {write_stream, output, output_path})) {
    fatal_if(s.report);
  }
  if (std::fclose(output) != 0) fatal_if(report_here(s, message::write_failed, output_path));
  std::fclose(input);
}

void exit_prompt() {
  std::fputs(message::exit_prompt, stderr);
  std::fflush(stderr);
  char answer[4];  // three characters at most are taken; the rest stays unread
  if (!std::fgets(answer, sizeof answer, stdin)) return;
}
