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
Report report_here(ConverterState& s, const char* message, std::string value);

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

// Counts the line ends of the block before `to` into the position.
void count_lines_to(ConverterState& s, const unsigned char* to);

// The line and column of the next character to be read, counted from 1.
inline std::int64_t current_line(ConverterState& s) {
  count_lines_to(s, s.in_next);
  return s.position.line;
}
inline std::int64_t current_column(ConverterState& s) {
  count_lines_to(s, s.in_next);
  return next_offset(s) - s.position.line_start + 1;
}

// Sets the position of the next character, which starts the input block.
void set_position(ConverterState& s, const char* path, std::int64_t line, std::int64_t column);

// Returns the next input byte or end_of_input. The position follows from
// where the reading stands: every byte counts once, however often it is read.
inline int read_counted(ConverterState& s) {
  if (s.in_next == s.in_end && !refill_input(s)) return end_of_input;
  return *s.in_next++;
}

// Gives back the byte that the most recent read_counted returned.
inline void push_back(ConverterState& s, int c) {
  if (c == end_of_input) return;
  --s.in_next;  // the byte is still in the block: reads never move it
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
