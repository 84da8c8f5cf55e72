// The per-file pass: copies plain text, finds Greek sections, and owns the
// one way the rest of the converter reads the input and writes the output.
#pragma once

#include <cstring>
#include <string_view>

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

// Returns the next input byte or end_of_input, and advances the position.
inline int read_counted() {
  ConverterState& s = converter;
  s.saved_line = s.position.line;
  s.saved_column = s.position.column;
  if (s.in_next == s.in_end && !refill_input()) return end_of_input;
  int c = *s.in_next++;
  if (c == '\n') {
    ++s.position.line;
    s.position.column = 1;
  } else {
    ++s.position.column;
  }
  return c;
}

// Gives back the byte that the most recent read_counted returned.
inline void push_back(int c) {
  ConverterState& s = converter;
  if (c == end_of_input) return;
  --s.in_next;  // the byte is still in the block: reads never move it
  s.position.line = s.saved_line;
  s.position.column = s.saved_column;
}

inline void write_byte(int c) {
  ConverterState& s = converter;
  if (s.out_used == block_size) flush_output();
  s.out_block[s.out_used++] = static_cast<char>(c);
}

inline void write_text(std::string_view text) {
  ConverterState& s = converter;
  if (text.size() > block_size - s.out_used) {
    flush_output();
    if (text.size() > block_size) {
      if (std::fwrite(text.data(), 1, text.size(), s.output) != text.size()) {
        report_write_failure();
      }
      return;
    }
  }
  std::memcpy(s.out_block + s.out_used, text.data(), text.size());
  s.out_used += text.size();
}
