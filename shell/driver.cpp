#include "shell/driver.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

#include "platform/file_identity.h"
#include "platform/streams.h"
#include "shell/diagnostics.h"

// One byte from a descriptor, unbuffered, a signal's interruption retried.
static int read_byte(int fd, char* c) {
#ifdef _WIN32
  return _read(fd, c, 1);
#else
  for (;;) {
    ssize_t n = read(fd, c, 1);
    if (n >= 0 || errno != EINTR) return static_cast<int>(n);
  }
#endif
}

static constexpr char prompt[] = "\nPress <ENTER> to terminate...";

void output_name(const char* input_path, std::string& name) {
  name = input_path;
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += ".html";
}

using polytag::ReportKind;

// An open failure is reported at the start of the file it concerns.
static polytag::Report open_failure(const char* input_path, ReportKind kind, const char* path) {
  polytag::Report r;
  r.kind = kind;
  r.path = input_path;
  r.line = r.column = 1;
  r.value = path;
  return r;
}

void convert_file(polytag::Converter& converter, const char* input_path, const char* output_path) {
  std::FILE* input = std::fopen(input_path, "r");
  fatal_if(!input, open_failure(input_path, ReportKind::open_for_reading, input_path));
  if (is_directory(input)) {
    std::fclose(input);
    fatal_if(true, open_failure(input_path, ReportKind::open_for_reading, input_path));
  }
  // Creating an output that is the input would empty it before it is read.
  bool is_input = false;
  std::FILE* output = open_output(input, output_path, is_input);
  fatal_if(!output,
           open_failure(input_path,
                        is_input ? ReportKind::output_is_input : ReportKind::open_for_writing,
                        output_path));
  // After a report both files stay open until the end of the process. What
  // was written before the report is on its way to the file before the
  // report and the prompt, so an interrupted prompt loses none of it; a
  // failure of that last write changes nothing: the report stands.
  // A failed close is the converter's to report, where the reading reached: the end.
  Stream in{input}, out{output};
  polytag::Sink sink = stream_sink(out, output_path);
  sink.finish = [](void* context) {
    Stream& stream = *static_cast<Stream*>(context);
    bool closed = std::fclose(stream.file) == 0;
    stream.file = nullptr;
    return closed;
  };
  if (!converter.convert(stream_source(in, input_path), sink)) {
    if (out.file) std::fflush(out.file);
    fatal_if(true, converter.report());
  }
  std::fclose(input);
}

// The answer is at most three characters, up to a line end. From a pipe or
// a file exactly those bytes are taken, one at a time, and the rest is left
// for whoever reads next. A terminal is read to the end of the typed line:
// what stayed in its queue would be read next by the shell, as a command.
void exit_prompt() {
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  if (isatty(0)) {
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {}
    return;
  }
  for (int taken = 0; taken < 3; ++taken) {
    char c;
    if (read_byte(0, &c) != 1 || c == '\n') return;
  }
}
