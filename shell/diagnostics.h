// The one way a run fails: a report on standard error, then the end of the
// process with status 1, through the ordinary exit path so that the exit
// prompt still runs and the open streams are flushed and closed.
#pragma once

#include <string_view>

// Every text the program writes to a standard stream. Each message has one
// "%s"; none ends with a line end.
namespace message {
constexpr char open_for_reading[] = "Cannot open file %s for reading";
constexpr char open_for_writing[] = "Cannot open file %s for writing";
constexpr char output_is_input[] = "Cannot open file %s for writing: it is the input";
constexpr char read_failed[] = "Cannot read file %s";
constexpr char write_failed[] = "Cannot write file %s";
constexpr char mixed_breathings[] = "Cannot mix different breathings: %s";
constexpr char mixed_accents[] = "Cannot mix different accents: %s";
constexpr char too_many_marks[] = "More than three diacritics together: %s";
constexpr char invalid_combination[] = "Invalid diacritic combination: %s";
constexpr char exit_prompt[] = "\nPress <ENTER> to terminate...";
}  // namespace message

// When `condition` holds, reports "path:line:column " and `format` with
// `value` in place of its "%s", and ends the run. `value` is written byte for
// byte, NUL bytes and '%' included.
void fatal_if(bool condition, const char* format, std::string_view value);

// The words for the marks, in the order in which reports name them.
struct MarkWord {
  int mark;
  std::string_view word;
};
extern const MarkWord mark_words[7];

// "C with " and the words for the pending marks, in a buffer that the next
// call overwrites.
std::string_view describe_marks(int c);

// Ends the process with `status`. The program exits; the tests and the fuzz
// target link their own version, which unwinds instead.
[[noreturn]] void end_run(int status);
