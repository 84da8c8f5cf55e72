// The per-file pass: copies plain text, finds Greek sections, and owns the
// one way the rest of the converter reads the input and writes the output.
#pragma once

#include <cstring>

#include "engine/converter_state.h"

// Converts one document and closes both files; does not return after a report.
void convert_file(const char* input_path, const char* output_path);

// Refills the input block; false at the end of input.
bool refill_input();
// Hands the output block to the output stream, reporting a failed write.
void flush_output();
[[noreturn]] void report_write_failure();
// Hands whatever the output block holds to the stream, without reporting:
// the run is ending with a report already, and the partial output is kept.
void save_written_output();

// The input offset of the next byte to be read.
inline std::int64_t next_offset() {
  const ConverterState& s = converter;
  return s.block_offset + (s.in_next - s.in_block);
}

// The column of the next character to be read, counted from 1.
inline std::int64_t current_column() { return next_offset() - converter.position.line_start + 1; }

void set_position(const char* path, std::int64_t line, std::int64_t column);

// Returns the next input byte or end_of_input, and advances the position:
// by one column, or to the start of the next line after a line end.
inline int read_counted() {
  ConverterState& s = converter;
  if (s.in_next == s.in_end && !refill_input()) return end_of_input;
  int c = *s.in_next++;
  if (c == '\n') {
    s.saved_line_start = s.position.line_start;
    ++s.position.line;
    s.position.line_start = next_offset();
  }
  return c;
}

// Gives back the byte that the most recent read_counted returned, and the
// position it took.
inline void push_back(int c) {
  ConverterState& s = converter;
  if (c == end_of_input) return;
  --s.in_next;  // the byte is still in the block: reads never move it
  if (c == '\n') {
    --s.position.line;
    s.position.line_start = s.saved_line_start;
  }
}

// Texts from the tables are written with fixed-size copies, which the
// compiler turns into a few moves: `copied` bytes, of which `size` count.
constexpr std::size_t padded_text_size = 24;
constexpr std::size_t reference_size = 8;

template <std::size_t copied>
inline void write_fixed(const char* text, std::size_t size) {
  static_assert(copied <= block_slack);
  ConverterState& s = converter;
  if (s.out_used >= block_size) flush_output();
  std::memcpy(s.out_block + s.out_used, text, copied);
  s.out_used += size;
}

inline void write_byte(int c) {
  ConverterState& s = converter;
  if (s.out_used >= block_size) flush_output();
  s.out_block[s.out_used++] = static_cast<char>(c);
}
