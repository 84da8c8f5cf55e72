// polytag-filter: polytag's conversion as a Unix filter, from files or
// standard input to standard output, with UTF-8 output and a checking mode.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/polytag.h"
#include "filter/character_columns.h"
#include "filter/options.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/streams.h"

namespace {

using polytag::ReportKind;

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

// The notes of a check or of the way back, each on standard error as soon
// as the engine has it. A note that cannot be written ends the run.
struct NoteLines {
  bool usable;                   // standard error was open for writing when the run began
  bool strict;                   // a warning fails the run
  CharacterColumns* characters;  // for --column-unit=char, or null
  bool failed = false;           // an error, or under `strict` a warning, was written
};

// A note's line, with its line end, its column in the unit asked for.
std::string note_line(const polytag::Note& note, CharacterColumns* characters) {
  if (!characters) return polytag::diagnostic_line(note) + "\n";
  polytag::Place at = polytag::place_of(note);
  at.column = characters->column_of(at);
  return polytag::diagnostic_line(note.report.path ? note.report.path : "", at,
                                  polytag::severity_of(note.kind), polytag::name_of(note.kind),
                                  polytag::shown_message(note)) +
         "\n";
}

// A copy for columns in characters that could not be written: the run
// fails, since its notes counted bytes.
bool copy_failed(const Input& in, CharacterColumns* characters) {
  if (!characters || !characters->error()) return false;
  file_problem("keep a copy of", in.name, characters->error());
  return true;
}

// The input as the engine reads it: for columns in characters, through a
// copy from which a note's line is read back.
polytag::Source source_of(Input& in, CharacterColumns* characters) {
  polytag::Source source = stream_source(in.stream, in.name);
  if (!characters) return source;
  if (!characters->start(source)) {
    file_problem("keep a copy of", in.name, characters->error());
    std::exit(2);
  }
  return characters->source();
}

bool write_note(void* context, const polytag::Note& note) {
  auto& lines = *static_cast<NoteLines*>(context);
  polytag::Severity severity = polytag::severity_of(note.kind);
  lines.failed = lines.failed || severity == polytag::Severity::error ||
                 (lines.strict && severity == polytag::Severity::warning);
  std::string line = note_line(note, lines.characters);
  return lines.usable && std::fwrite(line.data(), 1, line.size(), stderr) == line.size();
}

int convert(const Options& options, polytag::Converter& converter, CharacterColumns* characters) {
  Stream out{stdout};
  for (const char* name : options.files) {
    Input in = open_input(name);
    if (!in.opened()) return 2;
    bool done = converter.convert(source_of(in, characters), stream_sink(out, "standard output"));
    if (copy_failed(in, characters)) return 2;
    if (!done) {
      const polytag::Report& report = converter.report();
      if (report.kind == ReportKind::read_failed) {
        file_problem("read", name, in.stream.error);
        return 2;
      }
      if (report.kind == ReportKind::write_failed) output_failed(out.error);
      // What was converted before the mistake is written out before its line.
      if (std::fflush(stdout) != 0) output_failed(errno);
      say(note_line({polytag::NoteKind::error, report}, characters));
      return 1;
    }
    close_input(in);
  }
  errno = 0;
  if (std::fflush(stdout) != 0) output_failed(errno);
  return 0;
}

int check(const Options& options, polytag::Converter& converter, NoteLines& lines) {
  polytag::NoteSink notes{write_note, &lines, "standard error"};
  bool unreadable = false;
  for (const char* name : options.files) {
    Input in = open_input(name);
    if (!in.opened()) {
      unreadable = true;
      continue;
    }
    bool done = converter.check(source_of(in, lines.characters), notes);
    if (copy_failed(in, lines.characters)) return 2;
    close_input(in);
    if (done) continue;
    if (converter.report().kind == ReportKind::write_failed) return 2;  // nowhere to say it
    file_problem("read", name, in.stream.error);
    unreadable = true;
  }
  return unreadable ? 2 : lines.failed ? 1 : 0;
}

// The way back: each file's Greek in the notation, and its warnings.
int reverse(const Options& options, polytag::Converter& converter, NoteLines& lines) {
  polytag::NoteSink notes{write_note, &lines, "standard error"};
  Stream out{stdout};
  for (const char* name : options.files) {
    Input in = open_input(name);
    if (!in.opened()) return 2;
    bool done = converter.reverse(source_of(in, lines.characters),
                                  stream_sink(out, "standard output"), &notes);
    if (copy_failed(in, lines.characters)) return 2;
    close_input(in);
    if (done) continue;
    if (converter.report().kind != ReportKind::write_failed) {
      file_problem("read", name, in.stream.error);
      return 2;
    }
    if (out.error || std::ferror(stdout)) output_failed(out.error);
    return 2;  // a warning that could not be written
  }
  errno = 0;
  if (std::fflush(stdout) != 0) output_failed(errno);
  return lines.failed ? 1 : 0;
}

bool reads_standard_input(const Options& options) {
  for (const char* name : options.files) {
    if (std::strcmp(name, "-") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  StandardStreams standard = prepare_process();
  binary_standard_streams();
  Options options = parse_options(argc, argv);
  if (!options.error.empty()) usage_error(options.error);
  // Output that would go to a null device in place of a closed standard
  // output is lost: that is a failure, said before anything is read.
  if (!options.check && !standard.usable[1]) {
    file_problem("write", "standard output", EBADF);
    return 2;
  }
  if (options.help) {
    std::fputs(usage_text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  if (options.version) {
    std::fputs("polytag-filter " POLYTAG_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  if (options.files.empty()) options.files.push_back("-");
  // A closed standard input is no empty document: a run that would read it
  // fails, before anything of it is written.
  if (!standard.usable[0] && reads_standard_input(options)) {
    file_problem("read", "standard input", EBADF);
    return 2;
  }
  polytag::Converter converter(options.engine);  // one run, all its documents
  CharacterColumns characters;
  CharacterColumns* in_characters = options.character_columns ? &characters : nullptr;
  NoteLines lines{standard.usable[2], options.strict, in_characters};
  if (options.reverse) return reverse(options, converter, lines);
  return options.check ? check(options, converter, lines)
                       : convert(options, converter, in_characters);
}
