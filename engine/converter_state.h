// The record of one conversion run. The engine keeps no state of its own:
// whoever converts makes a ConverterState, gives it a source to read and a
// sink to write, and finds the report in it when a conversion stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
  const char* path = nullptr;   // the name the caller gave the source
  std::int64_t line = 1;        // counted from 1
  std::int64_t line_start = 0;  // input offset of the current line's first byte
};

// Where a document comes from. `read` fills up to `size` bytes of `block`
// and returns how many it filled: 0 at the end of input, less than 0 after a
// read error. Once it has returned 0 or less it is not asked again.
struct Source {
  std::ptrdiff_t (*read)(void* context, unsigned char* block, std::size_t size);
  void* context;
  const char* name;  // what reports name as the path
};

// Where a converted document goes. `write` takes bytes the engine has
// produced and says whether they were written; after a false it is not asked again.
struct Sink {
  bool (*write)(void* context, const char* bytes, std::size_t size);
  void* context;
  const char* name;  // what a write report names
};

// Why a conversion stopped: one of the catalogue's messages, where, and the
// text for the message's "%s". An empty report (`message` null) means none.
struct Report {
  const char* message = nullptr;
  const char* path = nullptr;
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::string value;
};

struct SectionSteps;

constexpr std::size_t block_size = 1 << 16;
// Room behind the output block for the bytes of a fixed-size copy that do not count.
constexpr std::size_t block_slack = 32;

struct ConverterState {
  // Document scanner: the source and sink, the position and the blocks
  // that carry bytes between them and the converter.
  int escape_char = '$';
  Source source{};
  Sink sink{};
  SourcePosition position;
  std::int64_t saved_line_start = 0;       // before the most recent line end was read
  const unsigned char* in_next = nullptr;  // unread bytes of in_block
  const unsigned char* in_end = nullptr;
  std::int64_t block_offset = 0;  // input offset of in_block[0]
  bool input_ended = false;
  std::size_t out_used = 0;    // bytes of out_block not yet handed to the sink;
                               // a little more than block_size after a short write
  bool output_failed = false;  // the sink refused a write: the rest is dropped
  unsigned char in_block[block_size];
  char out_block[block_size + block_slack];

  // Sequence actions: what the next double quote writes, 0 opening, 1 closing.
  int quote_parity = 0;

  // Section translator: the marks typed since the last marked letter, and
  // the tables it translates with (null: the notation's own).
  MarkSet marks = 0;
  const SectionSteps* steps = nullptr;

  // Why the conversion in progress stopped, if it did.
  Report report;
};
