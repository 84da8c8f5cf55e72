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

// A place in the input: its line, and where that line starts. Nothing is
// counted as characters are read: the line ends of a block are counted when
// a position is asked for (see current_column) or the block is done with.
// Lines and offsets are 64-bit, so that no file, however long its lines,
// can overflow them.
struct SourcePosition {
  const char* path = nullptr;   // the name the caller gave the source
  std::int64_t line = 1;        // counted from 1
  std::int64_t line_start = 0;  // input offset of that line's first byte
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
// A diacritic report also names the character it describes and the marks;
// a warning of a check has its name.
struct Report {
  const char* message = nullptr;
  const char* path = nullptr;
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::string value;
  int character = -1;
  int marks = 0;
  const char* warning = nullptr;
};

// Where a check sends each error and warning, in the order they are found.
struct Notes {
  void (*note)(void* context, const Report& report);
  void* context;
};

// What a check remembers of a section and a document, for its warnings.
struct CheckState {
  std::int64_t section_line = 0, section_column = 0;  // the opening escape character
  bool section_start = false;                         // nothing of it read yet
  int previous = end_of_input;                        // the character read before
  int mark_keys = 0;                                  // mark keys typed since marks were empty
  int before_marks = end_of_input;                    // the character before the first of them
  bool carried = false;  // something that is neither letter nor mark key came after them
  std::int64_t mark_line = 0, mark_column = 0;
  std::int64_t quotes = 0, quote_line = 0, quote_column = 0;
  int tag = 0, entity = 0;  // where the tag and reference shapes stand
  std::int64_t tag_line = 0, tag_column = 0, entity_line = 0, entity_column = 0;
  char tag_name[16] = {};
  int tag_name_size = 0, tag_quote = 0;
};

struct SectionSteps;

// The escape character that opens and closes Greek sections.
constexpr int default_escape_char = '$';

constexpr std::size_t block_size = 1 << 16;
// Room behind the output block for the bytes of a fixed-size copy that do not count.
constexpr std::size_t block_slack = 32;

struct ConverterState {
  // Document scanner: the source and sink, the position and the blocks
  // that carry bytes between them and the converter.
  int escape_char = default_escape_char;
  Source source{};
  Sink sink{};
  SourcePosition position;                            // as of counted_to
  const unsigned char* counted_to = nullptr;          // line ends before it are in position
  std::int64_t block_line = 1, block_line_start = 0;  // the position at in_block[0]
  const unsigned char* in_next = nullptr;             // unread bytes of in_block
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
  bool one_byte_path = false;  // every byte through the reference path (for tests)

  // Why the conversion in progress stopped, if it did.
  Report report;

  // A check: when `notes` is set, errors and warnings go there, and the
  // conversion goes on after an error.
  Notes notes{};
  CheckState check;
};
