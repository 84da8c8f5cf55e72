// The per-document pass: copies plain text, finds Greek sections, and owns
// the one way the rest of the engine reads the input and writes the output.
#pragma once

#include <cstring>
#include <string>

#include "engine/converter_state.h"

// Converts one document from `source` to `sink`, on the run's state `s`.
// Returns true when the whole document was converted; false when the
// conversion stopped, with the reason in s.report. Either way every byte
// produced has been offered to the sink. The quotation mark parity carries
// from one document of the run to the next.
bool convert_document(ConverterState& s, const Source& source, const Sink& sink);

// A report of `message` at the position reached, with `value` for its "%s".
Report report_here(const ConverterState& s, const char* message, std::string value);

// Stops the conversion with a report: nothing more is read, and only the
// first report of a conversion stands.
void stop(ConverterState& s, Report report);
void stop(ConverterState& s, const char* message, std::string value);

// Refills the input block; false at the end of input.
bool refill_input(ConverterState& s);
// Hands the output block to the sink; a failed write stops the conversion.
void flush_output(ConverterState& s);

// The input offset of the next byte to be read.
inline std::int64_t next_offset(const ConverterState& s) {
  return s.block_offset + (s.in_next - s.in_block);
}

// The column of the next character to be read, counted from 1.
inline std::int64_t current_column(const ConverterState& s) {
  return next_offset(s) - s.position.line_start + 1;
}

void set_position(ConverterState& s, const char* path, std::int64_t line, std::int64_t column);

// Returns the next input byte or end_of_input, and advances the position:
// by one column, or to the start of the next line after a line end.
inline int read_counted(ConverterState& s) {
  if (s.in_next == s.in_end && !refill_input(s)) return end_of_input;
  int c = *s.in_next++;
  if (c == '\n') {
    s.saved_line_start = s.position.line_start;
    ++s.position.line;
    s.position.line_start = next_offset(s);
  }
  return c;
}

// Gives back the byte that the most recent read_counted returned, and the
// position it took.
inline void push_back(ConverterState& s, int c) {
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

template <std::size_t copied>
inline void write_fixed(ConverterState& s, const char* text, std::size_t size) {
  static_assert(copied <= block_slack);
  if (s.out_used >= block_size) flush_output(s);
  std::memcpy(s.out_block + s.out_used, text, copied);
  s.out_used += size;
}

inline void write_byte(ConverterState& s, int c) {
  if (s.out_used >= block_size) flush_output(s);
  s.out_block[s.out_used++] = static_cast<char>(c);
}
