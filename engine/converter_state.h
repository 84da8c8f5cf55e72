// The one record of run state. Every part of the converter works on the
// single instance `converter`; its fields are grouped by the code that owns them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A document character is a byte, 0 to 255; the end of input lies outside that range.
constexpr int end_of_input = -1;

// Diacritic marks pending before a letter, packed as the sum of their bits.
using MarkSet = int;
enum : MarkSet {
  SMOOTH = 1,
  ROUGH = 2,
  ACUTE = 4,
  GRAVE = 8,
  CIRCUMFLEX = 16,
  DIAERESIS = 32,
  IOTA_SUBSCRIPT = 64,
};

// Where the next character of the input will be read from. The column is
// not counted character by character but derived when it is asked for, from
// where the current line starts (see current_column). Lines and offsets are
// 64-bit, so that no file, however long its lines, can overflow them.
struct SourcePosition {
  const char* path = nullptr;   // the command-line argument itself
  std::int64_t line = 1;        // counted from 1
  std::int64_t line_start = 0;  // input offset of the current line's first byte
};

constexpr std::size_t block_size = 1 << 16;
// Room behind the output block for the bytes of a fixed-size copy that do not count.
constexpr std::size_t block_slack = 32;

struct ConverterState {
  // Document scanner: the two streams, the position and the blocks that
  // carry bytes between the streams and the converter.
  int escape_char = '$';
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  const char* output_path = nullptr;
  SourcePosition position;
  std::int64_t saved_line_start = 0;       // before the most recent line end was read
  const unsigned char* in_next = nullptr;  // unread bytes of in_block
  const unsigned char* in_end = nullptr;
  std::int64_t block_offset = 0;  // input offset of in_block[0]
  bool input_ended = false;
  std::size_t out_used = 0;  // bytes of out_block not yet handed to the stream;
                             // a little more than block_size after a short write
  unsigned char in_block[block_size];
  char out_block[block_size + block_slack];

  // Sequence actions: what the next double quote writes, 0 opening, 1 closing.
  int quote_parity = 0;

  // Section translator: the marks typed since the last marked letter.
  MarkSet marks = 0;
};

extern ConverterState converter;
