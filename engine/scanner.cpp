#include "engine/scanner.h"

#include <string_view>

#include "engine/file_identity.h"
#include "engine/translator.h"
#include "shell/diagnostics.h"

ConverterState converter;

void set_position(const char* path, std::int64_t line, std::int64_t column) {
  converter.position = {path, line, next_offset() - column + 1};
}

bool refill_input() {
  ConverterState& s = converter;
  if (s.input_ended) return false;
  s.block_offset += s.in_end - s.in_block;
  s.in_next = s.in_end = s.in_block;
  std::size_t n = std::fread(s.in_block, 1, block_size, s.input);
  if (n == 0) {
    fatal_if(std::ferror(s.input), message::read_failed, s.position.path);
    s.input_ended = true;  // a terminal may deliver more; the document has ended
    return false;
  }
  s.in_end = s.in_block + n;
  return true;
}

static bool hand_block_to_stream() {
  ConverterState& s = converter;
  std::size_t n = s.out_used;
  s.out_used = 0;
  return std::fwrite(s.out_block, 1, n, s.output) == n;
}

void report_write_failure() {
  converter.out_used = 0;  // nothing more of this output can be saved
  fatal_if(true, message::write_failed, converter.output_path);
  end_run(1);  // not reached
}

void flush_output() {
  if (!hand_block_to_stream()) report_write_failure();
}

void save_written_output() {
  if (converter.output) hand_block_to_stream();
}

static void open_document(const char* input_path, const char* output_path) {
  ConverterState& s = converter;
  // An open failure is reported at the start of the file it concerns.
  s.in_next = s.in_end = s.in_block;
  s.block_offset = 0;
  set_position(input_path, 1, 1);
  s.input = std::fopen(input_path, "r");
  fatal_if(!s.input, message::open_for_reading, input_path);
  if (is_directory(s.input)) {
    std::fclose(s.input);
    s.input = nullptr;
    fatal_if(true, message::open_for_reading, input_path);
  }
  // Creating an output that is the input would empty it before it is read.
  fatal_if(names_same_file(s.input, output_path), message::output_is_input, output_path);
  s.output = std::fopen(output_path, "w");
  fatal_if(!s.output, message::open_for_writing, output_path);
  std::setvbuf(s.output, nullptr, _IOFBF, block_size);
  s.output_path = output_path;
  s.input_ended = false;
  s.out_used = 0;
}

static void close_document() {
  ConverterState& s = converter;
  bool written = hand_block_to_stream();
  written = std::fclose(s.output) == 0 && written;
  s.output = nullptr;
  fatal_if(!written, message::write_failed, s.output_path);
  std::fclose(s.input);
  s.input = nullptr;
}

// Moves the position over the line ends of a run of the input block that
// was taken without read_counted. The count is a loop the compiler can
// vectorise; the last line end is then found from the end of the run.
static void count_lines(const unsigned char* run, std::size_t size) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < size; ++i)
    lines += run[i] == '\n';
  if (lines == 0) return;
  const unsigned char* last = run + size;
  while (*--last != '\n') {}
  ConverterState& s = converter;
  s.position.line += static_cast<std::int64_t>(lines);
  s.position.line_start = s.block_offset + (last + 1 - s.in_block);
}

// A run of plain text: a short one joins the output block, a long one goes
// to the stream straight from the input block, as a copy would.
static void write_run(std::string_view run) {
  ConverterState& s = converter;
  if (run.size() < block_size / 16) {
    if (s.out_used + run.size() > block_size) flush_output();
    std::memcpy(s.out_block + s.out_used, run.data(), run.size());
    s.out_used += run.size();
    return;
  }
  flush_output();
  if (std::fwrite(run.data(), 1, run.size(), s.output) != run.size()) report_write_failure();
}

// Copies the bytes of the input block up to the next escape character at once.
static void copy_plain_run() {
  ConverterState& s = converter;
  std::size_t available = s.in_end - s.in_next;
  const void* escape = std::memchr(s.in_next, s.escape_char, available);
  std::size_t size = escape ? static_cast<const unsigned char*>(escape) - s.in_next : available;
  if (size == 0) return;
  write_run({reinterpret_cast<const char*>(s.in_next), size});
  count_lines(s.in_next, size);
  s.in_next += size;
}

static void scan_document() {
  ConverterState& s = converter;
  for (;;) {
    copy_plain_run();
    int c = read_counted();
    if (c == end_of_input) return;
    if (c != s.escape_char) {
      write_byte(c);  // the first byte of a block just refilled
      continue;
    }
    int next = read_counted();
    if (next == s.escape_char) {
      write_byte(s.escape_char);
    } else {
      push_back(next);
      translate_section();
    }
  }
}

void convert_file(const char* input_path, const char* output_path) {
  open_document(input_path, output_path);
  scan_document();
  close_document();
}
