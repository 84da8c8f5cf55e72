// polytag-filter: polytag's conversion as a Unix filter, from files or
// standard input to standard output, with UTF-8 output and a checking mode.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/report.h"
#include "engine/reverse.h"
#include "engine/scanner.h"
#include "filter/diagnostic_lines.h"
#include "filter/options.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/streams.h"

namespace {

constexpr char program[] = "polytag-filter";

void say(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

[[noreturn]] void usage_error(const std::string& error) {
  say(std::string(program) + ": " + error + "\nTry '" + program + " --help'.\n");
  std::exit(2);
}

std::string system_reason(int error) { return error ? std::strerror(error) : "I/O error"; }

// A file that cannot be opened, read or written: its line on standard error.
void file_problem(const char* what, const std::string& name, int error) {
  say(std::string(program) + ": cannot " + what + " '" + name + "': " + system_reason(error) +
      "\n");
}

// One input of the run: a named file, or standard input for "-".
struct Input {
  const char* name;
  Stream stream{nullptr};
  bool opened() const { return stream.file != nullptr; }
};

Input open_input(const char* name) {
  Input in{name};
  if (std::strcmp(name, "-") == 0) {
    in.stream.file = stdin;
    return in;
  }
  errno = 0;
  std::FILE* file = open_binary(name);
  int error = errno;
  if (file && is_directory(file)) {
    std::fclose(file);
    file = nullptr;
    error = EISDIR;
  }
  if (!file) file_problem("open", name, error);
  in.stream.file = file;
  return in;
}

void close_input(Input& in) {
  if (in.opened() && in.stream.file != stdin) std::fclose(in.stream.file);
}

// Standard output that failed: a reader that has gone ends the run quietly.
[[noreturn]] void output_failed(int error) {
  if (error != EPIPE) file_problem("write", "standard output", error);
  std::exit(2);
}

int convert(const Options& options, ConverterState& s) {
  s.steps = &steps_for(options.form);
  Stream out{stdout};
  for (const char* name : options.files) {
    Input in = open_input(name);
    if (!in.opened()) return 2;
    bool done =
        convert_document(s, stream_source(in.stream, name), stream_sink(out, "standard output"));
    if (!done) {
      if (s.report.message == message::read_failed) {
        file_problem("read", name, in.stream.error);
        return 2;
      }
      if (s.report.message == message::write_failed) output_failed(out.error);
      // What was converted before the mistake is written out before its line.
      if (std::fflush(stdout) != 0) output_failed(errno);
      say(diagnostic_line(s.report));
      return 1;
    }
    close_input(in);
  }
  errno = 0;
  if (std::fflush(stdout) != 0) output_failed(errno);
  return 0;
}

bool discard(void*, const char*, std::size_t) { return true; }

bool by_place(const Report& a, const Report& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

void keep_note(void* context, const Report& report) {
  static_cast<std::vector<Report>*>(context)->push_back(report);
}

int check(const Options& options, ConverterState& s) {
  std::vector<Report> notes;
  s.notes = {keep_note, &notes};
  bool unreadable = false, errors = false;
  for (const char* name : options.files) {
    Input in = open_input(name);
    if (!in.opened()) {
      unreadable = true;
      continue;
    }
    notes.clear();
    bool done = convert_document(s, stream_source(in.stream, name), {discard, nullptr, "-"});
    close_input(in);
    // A warning is found where its shape ends; the notes go out in the order
    // of the places they name.
    std::stable_sort(notes.begin(), notes.end(), by_place);
    for (const Report& note : notes) {
      errors = errors || !note.warning;
      say(diagnostic_line(note));
    }
    if (!done) {
      file_problem("read", name, in.stream.error);
      unreadable = true;
    }
  }
  return unreadable ? 2 : errors ? 1 : 0;
}

// The way back: each file's Greek in the notation; its warnings in the
// order of the places they name.
int reverse(const Options& options) {
  auto state = std::make_unique<ReverseState>();
  std::vector<Report> notes;
  state->notes = {keep_note, &notes};
  Stream out{stdout};
  for (const char* name : options.files) {
    Input in = open_input(name);
    if (!in.opened()) return 2;
    notes.clear();
    bool done = reverse_document(*state, stream_source(in.stream, name),
                                 stream_sink(out, "standard output"));
    close_input(in);
    std::stable_sort(notes.begin(), notes.end(), by_place);
    for (const Report& note : notes)
      say(diagnostic_line(note));
    if (!done) {
      if (state->report.message == message::write_failed) output_failed(out.error);
      file_problem("read", name, in.stream.error);
      return 2;
    }
  }
  errno = 0;
  if (std::fflush(stdout) != 0) output_failed(errno);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  binary_standard_streams();
  Options options = parse_options(argc, argv);
  if (!options.error.empty()) usage_error(options.error);
  if (options.help) {
    std::fputs(usage_text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  if (options.version) {
    std::fputs("polytag-filter " POLYTAG_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  if (options.files.empty()) options.files.push_back("-");
  if (options.reverse) return reverse(options);
  auto state = std::make_unique<ConverterState>();  // one run, all its documents
  return options.check ? check(options, *state) : convert(options, *state);
}
