// The one way the engine reads a document and writes its output: an input
// block refilled from the source, an output block handed to the sink, and
// the position of every byte. Every part of the engine reads and writes
// through it, and nothing below it knows of sections or notation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/polytag.h"

namespace polytag {

// A document character is a byte, 0 to 255; the end of input lies outside that range.
constexpr int end_of_input = -1;

// The input is read in blocks that stay in the processor's second-level
// cache while they are scanned; the output goes to the sink in blocks large
// enough that a write costs little beside the bytes it carries.
constexpr std::size_t block_size = 1 << 16;
constexpr std::size_t output_block_size = 1 << 20;
// The smallest block a sink can ask for: room for a stretch of the fast
// steps' texts (translator.cpp) and more.
constexpr std::size_t least_output_block_size = 1 << 14;
// Room behind the output block for the bytes of a fixed-size copy that do not count.
constexpr std::size_t block_slack = 32;

// A place in the input: its line, and where that line starts. Nothing is
// counted as bytes are read: the line ends of a block are counted when a
// position is asked for (see current_column) or the block is done with.
// Lines and offsets are 64-bit, so that no file, however long its lines,
// can overflow them.
struct SourcePosition {
  const char* path = nullptr;   // the name the caller gave the source
  std::int64_t line = 1;        // counted from 1
  std::int64_t line_start = 0;  // input offset of that line's first byte
};

// The stream's cursors keep in_block <= in_next <= in_end at every step:
// nothing moves in_next past in_end, and stop() only ever sets in_end down
// to in_next, so a cursor that advanced before a write cannot be left
// beyond the end by a write that failed.
struct ByteStream {
  Source source{};
  Sink sink{};
  SourcePosition position;                            // as of counted_to
  const unsigned char* counted_to = nullptr;          // line ends before it are in position
  std::int64_t block_line = 1, block_line_start = 0;  // the position at in_block[0]
  const unsigned char* in_next = nullptr;             // unread bytes of in_block
  const unsigned char* in_end = nullptr;
  std::int64_t block_offset = 0;  // input offset of in_block[0]
  bool input_ended = false;
  std::size_t out_used = 0;                   // bytes of out_block not yet handed to the sink;
                                              // a little more than out_limit after a fixed copy
  std::size_t out_limit = output_block_size;  // the block's part in use, as the sink asks
  bool output_failed = false;                 // the sink refused a write: the rest is dropped
  Report report;                              // why the stream stopped, if it did
  // Called while the bytes read so far are still in the block, before they
  // go: for a reader that keeps offsets whose places it has yet to reckon.
  void (*block_done)(ByteStream&) = nullptr;
  unsigned char in_block[block_size];
  char out_block[output_block_size + block_slack];
};

// Starts a document on the stream: nothing read, nothing written, no report.
void start_stream(ByteStream& s, const Source& source, const Sink& sink);

// Refills the input block; false at the end of input.
bool refill_input(ByteStream& s);
// At least `size` unread bytes in the block, for a reader that looks ahead,
// unless the input ends first: the unread bytes move to the front of the
// block and the source fills the rest. False when fewer are left. The bytes
// before in_next are gone afterwards, so nothing read before it can be
// given back. `size` is at most block_size / 2.
bool ensure_ahead(ByteStream& s, std::size_t size);
// Hands the output block to the sink; a failed write stops the stream.
void flush_output(ByteStream& s);

// Stops the stream with a report: nothing more is read, and only the first
// report of a document stands. A byte given back after this is read once
// more, harmlessly.
void stop(ByteStream& s, Report report);
void stop(ByteStream& s, ReportKind kind, std::string value);

// The input offset of the next byte to be read.
inline std::int64_t next_offset(const ByteStream& s) {
  return s.block_offset + (s.in_next - s.in_block);
}

// Counts the line ends of the block before `to` into the position.
void count_lines_to(ByteStream& s, const unsigned char* to);

// The line and column of the next byte to be read, counted from 1.
inline std::int64_t current_line(ByteStream& s) {
  count_lines_to(s, s.in_next);
  return s.position.line;
}
inline std::int64_t current_column(ByteStream& s) {
  count_lines_to(s, s.in_next);
  return next_offset(s) - s.position.line_start + 1;
}

// The place of the byte that the last read returned, which is still in the
// block: a line end stands at the end of its own line.
Place last_byte_place(ByteStream& s);

// The place of the byte at input `offset`, which has been read and is still
// in the block: a line end stands at the end of its own line.
Place place_of_offset(ByteStream& s, std::int64_t offset);

// A report of `kind` at the position of the next byte, with `value` for its "%s".
Report report_here(ByteStream& s, ReportKind kind, std::string value);

// Returns the next input byte or end_of_input. The position follows from
// where the reading stands: every byte counts once, however often it is read.
inline int read_counted(ByteStream& s) {
  if (s.in_next == s.in_end && !refill_input(s)) return end_of_input;
  return *s.in_next++;
}

// Gives back the byte that the most recent read_counted returned.
inline void push_back(ByteStream& s, int c) {
  if (c == end_of_input) return;
  --s.in_next;  // the byte is still in the block: reads never move it
}

// The unread bytes of the block, taken at once: the cursor moves first, so
// that a write of them that fails leaves it where it must be.
inline const unsigned char* take_input(ByteStream& s, std::size_t size) {
  const unsigned char* taken = s.in_next;
  s.in_next += size;
  return taken;
}

// Texts from the tables are written with fixed-size copies, which the
// compiler turns into a few moves: `copied` bytes, of which `size` count.
constexpr std::size_t padded_text_size = 24;

template <std::size_t copied>
inline void write_fixed(ByteStream& s, const char* text, std::size_t size) {
  static_assert(copied <= block_slack);
  if (s.out_used >= s.out_limit) flush_output(s);
  std::memcpy(s.out_block + s.out_used, text, copied);
  s.out_used += size;
}

inline void write_byte(ByteStream& s, int c) {
  if (s.out_used >= s.out_limit) flush_output(s);
  s.out_block[s.out_used++] = static_cast<char>(c);
}

// Bytes of any length, copied into the output block: the sink is given
// whole blocks, however the runs fall.
void write_bytes_across(ByteStream& s, const char* bytes, std::size_t size);

// Most writes are short and fit the block: those need no call.
inline void write_bytes(ByteStream& s, const char* bytes, std::size_t size) {
  if (s.out_used <= s.out_limit && size <= s.out_limit - s.out_used) {
    std::memcpy(s.out_block + s.out_used, bytes, size);
    s.out_used += size;
    return;
  }
  write_bytes_across(s, bytes, size);
}

}  // namespace polytag
