// Places in a document as the protocol counts them: a line from 0 and a
// character from 0 in the unit agreed at initialize (UTF-8 bytes or UTF-16
// units), held against byte offsets. The counting itself is the engine's
// convert_column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/polytag.h"

struct Position {
  std::int64_t line = 0, character = 0;  // from 0
};

// Where each line of a text starts; a line ends at '\n' (a '\r' before it
// belongs to the line end).
class LineIndex {
 public:
  explicit LineIndex(std::string_view text = {});
  std::size_t lines() const { return starts_.size(); }
  std::size_t start(std::size_t line) const { return starts_[line]; }
  // The line's bytes without its line end.
  std::string_view line(std::string_view text, std::size_t line) const;
  std::size_t line_of(std::size_t offset) const;

 private:
  std::vector<std::size_t> starts_;
};

// The byte offset of a position; a line or character past the end stands at
// the end of the text or of its line, as the protocol asks.
std::size_t offset_of(std::string_view text, const LineIndex& index, Position at,
                      polytag::ColumnUnit unit);

// The byte offset of an engine's place (line and byte column from 1).
std::size_t offset_of(std::string_view text, const LineIndex& index, polytag::Place at);

// Positions of many offsets on one text, cheap when they come in order: a
// line is counted from the last offset asked, not from its start.
class PositionWriter {
 public:
  PositionWriter(std::string_view text, const LineIndex& index, polytag::ColumnUnit unit)
      : text_(text), index_(index), unit_(unit) {}
  Position operator()(std::size_t offset);

 private:
  std::string_view text_;
  const LineIndex& index_;
  polytag::ColumnUnit unit_;
  std::size_t line_ = SIZE_MAX, offset_ = 0;  // the last offset counted
  std::int64_t units_ = 0;                    // its column in `unit_`
};
