#include "engine/byte_stream.h"

#include <algorithm>
#include <utility>

namespace polytag {

void start_stream(ByteStream& s, const Source& source, const Sink& sink) {
  s.source = source;
  s.sink = sink;
  s.in_next = s.in_end = s.counted_to = s.in_block;
  s.block_offset = 0;
  s.input_ended = false;
  s.out_used = 0;
  s.out_limit = sink.block == 0
                    ? output_block_size
                    : std::clamp(sink.block, least_output_block_size, output_block_size);
  s.output_failed = false;
  s.report = {};
  s.position = {source.name, 1, 0};
  s.block_line = 1;
  s.block_line_start = 0;
  s.block_done = nullptr;
}

Report report_here(ByteStream& s, ReportKind kind, std::string value) {
  std::int64_t column = current_column(s);
  Report r;
  r.kind = kind;
  r.path = s.position.path;
  r.line = s.position.line;
  r.column = column;
  r.value = std::move(value);
  return r;
}

Place last_byte_place(ByteStream& s) {
  const unsigned char* byte = s.in_next - 1;
  std::int64_t line = current_line(s);
  std::int64_t offset = s.block_offset + (byte - s.in_block);
  if (*byte != '\n') return {line, offset - s.position.line_start + 1};
  // The line it ends started after the line end before it in the block,
  // or where the block's first line started.
  const unsigned char* start = byte;
  while (start > s.in_block && start[-1] != '\n')
    --start;
  std::int64_t line_start =
      start > s.in_block ? s.block_offset + (start - s.in_block) : s.block_line_start;
  return {line - 1, offset - line_start + 1};
}

// The stream's count stands at the line of the next byte; a byte before
// that line's start is on the line that many line ends before it, which
// starts after the line end before the byte, or where the block's first
// line started.
Place place_of_offset(ByteStream& s, std::int64_t offset) {
  // A byte of a block gone is not there to count from: its reader was to
  // reckon its place before (block_done).
  offset = std::max(offset, s.block_offset);
  count_lines_to(s, s.in_next);
  if (offset >= s.position.line_start) return {s.position.line, offset - s.position.line_start + 1};
  const unsigned char* byte = s.in_block + (offset - s.block_offset);
  const unsigned char* line_start = s.in_block + (s.position.line_start - s.block_offset);
  std::int64_t lines = std::count(byte, line_start, '\n');
  const unsigned char* start = byte;
  while (start > s.in_block && start[-1] != '\n')
    --start;
  std::int64_t start_offset =
      start > s.in_block ? s.block_offset + (start - s.in_block) : s.block_line_start;
  return {s.position.line - lines, offset - start_offset + 1};
}

// The line ends of [from, to): a loop the compiler vectorises, in chunks
// whose count fits a byte, of whole vectors (a chunk of 255 bytes left
// a tail of 15, counted one at a time); the last one is then found
// from the end.
void count_lines_to(ByteStream& s, const unsigned char* to) {
  if (to < s.counted_to) {  // a byte given back: count the block again
    s.counted_to = s.in_block;
    s.position.line = s.block_line;
    s.position.line_start = s.block_line_start;
  }
  const unsigned char* from = s.counted_to;
  std::size_t size = static_cast<std::size_t>(to - from);
  // A counter of a byte for each place of a 64-byte stretch, summed before
  // any can pass 255: a loop of whole vectors' compares to the compiler,
  // two or four of them a stretch.
  constexpr std::size_t lanes = 64, most_stretches = 255;
  std::size_t lines = 0, at = 0;
  while (size - at >= lanes) {
    std::size_t end = at + std::min((size - at) / lanes, most_stretches) * lanes;
    unsigned char lane[lanes] = {};
    for (; at < end; at += lanes) {
      for (std::size_t i = 0; i < lanes; ++i)
        lane[i] = static_cast<unsigned char>(lane[i] + (from[at + i] == '\n'));
    }
    for (unsigned char count : lane)
      lines += count;
  }
  for (; at < size; ++at)
    lines += from[at] == '\n';
  s.counted_to = to;
  if (lines == 0) return;
  const unsigned char* last = to;
  while (*--last != '\n') {}
  s.position.line += static_cast<std::int64_t>(lines);
  s.position.line_start = s.block_offset + (last + 1 - s.in_block);
}

void stop(ByteStream& s, ReportKind kind, std::string value) {
  stop(s, report_here(s, kind, std::move(value)));
}

void stop(ByteStream& s, Report report) {
  if (s.report) return;
  s.report = std::move(report);
  // The block ends here, and no refill follows: every reader meets the end
  // of input.
  s.input_ended = true;
  s.in_end = s.in_next;
}

bool refill_input(ByteStream& s) {
  if (s.input_ended) return false;
  if (s.block_done) s.block_done(s);
  // The block is done with: its line ends are counted once, here.
  count_lines_to(s, s.in_end);
  s.block_line = s.position.line;
  s.block_line_start = s.position.line_start;
  s.block_offset += s.in_end - s.in_block;
  s.in_next = s.in_end = s.counted_to = s.in_block;
  std::ptrdiff_t n = s.source.read(s.source.context, s.in_block, block_size);
  if (n <= 0) {
    s.input_ended = true;
    if (n < 0) stop(s, ReportKind::read_failed, s.source.name);
    return false;
  }
  s.in_end = s.in_block + n;
  return true;
}

bool ensure_ahead(ByteStream& s, std::size_t size) {
  std::size_t left = static_cast<std::size_t>(s.in_end - s.in_next);
  if (left >= size) return true;
  if (s.input_ended) return false;
  if (s.block_done) s.block_done(s);
  // The block up to in_next is done with: its line ends are counted, and the
  // block starts again at in_next.
  count_lines_to(s, s.in_next);
  s.block_line = s.position.line;
  s.block_line_start = s.position.line_start;
  s.block_offset += s.in_next - s.in_block;
  std::memmove(s.in_block, s.in_next, left);
  s.in_next = s.counted_to = s.in_block;
  s.in_end = s.in_block + left;
  while (left < size) {
    std::ptrdiff_t n = s.source.read(s.source.context, s.in_block + left, block_size - left);
    if (n <= 0) {
      // The bytes already read are still read to their end.
      s.input_ended = true;
      if (n < 0 && !s.report) s.report = report_here(s, ReportKind::read_failed, s.source.name);
      return false;
    }
    left += static_cast<std::size_t>(n);
    s.in_end = s.in_block + left;
  }
  return true;
}

// Bytes for the sink; after a refused write nothing more is offered.
static void write_to_sink(ByteStream& s, const char* bytes, std::size_t size) {
  if (s.output_failed || size == 0) return;
  if (!s.sink.write(s.sink.context, bytes, size)) {
    s.output_failed = true;
    stop(s, ReportKind::write_failed, s.sink.name);
  }
}

void flush_output(ByteStream& s) {
  std::size_t n = s.out_used;
  s.out_used = 0;
  write_to_sink(s, s.out_block, n);
}

void write_bytes_across(ByteStream& s, const char* bytes, std::size_t size) {
  while (size > 0) {
    if (s.out_used >= s.out_limit) flush_output(s);
    std::size_t n = std::min(size, s.out_limit - s.out_used);
    std::memcpy(s.out_block + s.out_used, bytes, n);
    s.out_used += n;
    bytes += n;
    size -= n;
  }
}

}  // namespace polytag
