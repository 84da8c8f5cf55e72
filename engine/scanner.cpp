#include "engine/scanner.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/checks.h"
#include "engine/report.h"
#include "engine/translator.h"

void set_position(ConverterState& s, const char* path, std::int64_t line, std::int64_t column) {
  s.position = {path, line, next_offset(s) - column + 1};
  s.counted_to = s.in_next;
  s.block_line = s.position.line;
  s.block_line_start = s.position.line_start;
}

Report report_here(ConverterState& s, const char* message, std::string value) {
  std::int64_t column = current_column(s);
  return {message, s.position.path, s.position.line, column, std::move(value)};
}

// The line ends of [from, to): a loop the compiler vectorises, in chunks
// whose count fits a byte; the last one is then found from the end.
void count_lines_to(ConverterState& s, const unsigned char* to) {
  if (to < s.counted_to) {  // a byte given back: count the block again
    s.counted_to = s.in_block;
    s.position.line = s.block_line;
    s.position.line_start = s.block_line_start;
  }
  const unsigned char* from = s.counted_to;
  std::size_t size = static_cast<std::size_t>(to - from);
  std::size_t lines = 0;
  for (std::size_t at = 0; at < size; at += 255) {
    std::size_t end = std::min(size, at + 255);
    unsigned char chunk = 0;
    for (std::size_t i = at; i < end; ++i)
      chunk = static_cast<unsigned char>(chunk + (from[i] == '\n'));
    lines += chunk;
  }
  s.counted_to = to;
  if (lines == 0) return;
  const unsigned char* last = to;
  while (*--last != '\n') {}
  s.position.line += static_cast<std::int64_t>(lines);
  s.position.line_start = s.block_offset + (last + 1 - s.in_block);
}

void stop(ConverterState& s, const char* message, std::string value) {
  stop(s, report_here(s, message, std::move(value)));
}

void stop(ConverterState& s, Report report) {
  if (s.report.message) return;
  s.report = std::move(report);
  // The block ends here, and no refill follows: every reader meets the end
  // of input. A byte given back after this is read once more, harmlessly.
  s.input_ended = true;
  s.in_end = s.in_next;
}

bool refill_input(ConverterState& s) {
  if (s.input_ended) return false;
  // The block is done with: its line ends are counted once, here.
  count_lines_to(s, s.in_end);
  s.block_line = s.position.line;
  s.block_line_start = s.position.line_start;
  s.block_offset += s.in_end - s.in_block;
  s.in_next = s.in_end = s.counted_to = s.in_block;
  std::ptrdiff_t n = s.source.read(s.source.context, s.in_block, block_size);
  if (n <= 0) {
    s.input_ended = true;
    if (n < 0) stop(s, message::read_failed, s.source.name);
    return false;
  }
  s.in_end = s.in_block + n;
  return true;
}

// Bytes for the sink; after a refused write nothing more is offered.
static void write_to_sink(ConverterState& s, const char* bytes, std::size_t size) {
  if (s.output_failed || size == 0) return;
  if (!s.sink.write(s.sink.context, bytes, size)) {
    s.output_failed = true;
    stop(s, message::write_failed, s.sink.name);
  }
}

void flush_output(ConverterState& s) {
  std::size_t n = s.out_used;
  s.out_used = 0;
  write_to_sink(s, s.out_block, n);
}

// A run of plain text: a short one joins the output block, a long one goes
// to the sink straight from the input block, as a copy would.
static void write_run(ConverterState& s, std::string_view run) {
  if (run.size() < block_size / 16) {
    if (s.out_used + run.size() > block_size) flush_output(s);
    std::memcpy(s.out_block + s.out_used, run.data(), run.size());
    s.out_used += run.size();
    return;
  }
  flush_output(s);
  write_to_sink(s, run.data(), run.size());
}

// Copies the bytes of the input block up to the next escape character at once.
static void copy_plain_run(ConverterState& s) {
  std::size_t available = s.in_end - s.in_next;
  const void* escape = std::memchr(s.in_next, s.escape_char, available);
  std::size_t size = escape ? static_cast<const unsigned char*>(escape) - s.in_next : available;
  if (size == 0) return;
  write_run(s, {reinterpret_cast<const char*>(s.in_next), size});
  s.in_next += size;
}

static void scan_document(ConverterState& s) {
  for (;;) {
    copy_plain_run(s);
    int c = read_counted(s);
    if (c == end_of_input) return;
    if (c != s.escape_char) {
      write_byte(s, c);  // the first byte of a block just refilled
      continue;
    }
    int next = read_counted(s);
    if (next == s.escape_char) {
      write_byte(s, s.escape_char);
    } else {
      push_back(s, next);
      translate_section(s);
    }
  }
}

bool convert_document(ConverterState& s, const Source& source, const Sink& sink) {
  s.source = source;
  s.sink = sink;
  s.in_next = s.in_end = s.counted_to = s.in_block;
  s.block_offset = 0;
  s.input_ended = false;
  s.out_used = 0;
  s.output_failed = false;
  s.report = {};
  set_position(s, source.name, 1, 1);
  if (s.notes.note) start_check(s);
  scan_document(s);
  if (s.notes.note) end_check(s);
  flush_output(s);
  return s.report.message == nullptr;
}
