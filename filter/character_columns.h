// Columns in characters for the filter's report lines (--column-unit=char),
// for editors that count characters where Vim counts bytes. The engine
// counts bytes, and by the time a note goes out its line has left the
// engine's blocks; so the input is copied as it is read into a temporary
// file, from which a note's line is read back, a block at a time: memory
// stays flat whatever the input, and the column is convert_column's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/polytag.h"

class CharacterColumns {
 public:
  CharacterColumns() = default;
  ~CharacterColumns() { close(); }
  CharacterColumns(const CharacterColumns&) = delete;
  CharacterColumns& operator=(const CharacterColumns&) = delete;

  // A source that reads `inner` and keeps a copy of what it reads, for one
  // document. False when no temporary file can be had.
  bool start(const polytag::Source& inner);
  const polytag::Source& source() const { return source_; }
  // The column of `at` in characters of its line, or its column in bytes
  // should the copy fail.
  std::int64_t column_of(polytag::Place at);
  // The system's error number when the copy could not be made or written
  // (the source then stopped, as at a failed read), 0 when it was.
  int error() const { return error_; }

 private:
  static std::ptrdiff_t read_and_keep(void* context, unsigned char* block, std::size_t size);
  bool seek(std::int64_t offset);
  bool find_line(std::int64_t line);
  void close();

  polytag::Source inner_{};
  polytag::Source source_{};
  std::FILE* copy_ = nullptr;
  int error_ = 0;
  std::int64_t size_ = 0;  // bytes copied
  bool at_end_ = true;     // the copy's position is its end
  std::int64_t line_ = 1;  // the line found last, and where it starts
  std::int64_t line_start_ = 0;
  // Where every 4096th line starts, so that a note about an earlier line
  // (where its section opened) reads back from near it.
  std::vector<std::int64_t> checkpoints_{0};
  // The character that the last note named: its line, where it starts in
  // the line and how many characters come before it.
  std::int64_t walked_line_ = 0, walked_bytes_ = 0, walked_characters_ = 0;
};
