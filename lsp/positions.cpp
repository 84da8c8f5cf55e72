/*
 * Turns byte offsets into the editor's lines and characters and back, by way of a table of line
 * starts. The table holds offsets alone, so it must be used with the text it was built from.
 * Places past a line or the text are clamped, not refused.
 */
#include "lsp/positions.h"

#include <algorithm>

using polytag::ColumnUnit;

LineIndex::LineIndex(std::string_view text) {
  starts_.push_back(0);
  for (std::size_t at = text.find('\n'); at != text.npos; at = text.find('\n', at + 1))
    starts_.push_back(at + 1);
}

std::string_view LineIndex::line(std::string_view text, std::size_t line) const {
  std::size_t begin = starts_[line];
  std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] - 1 : text.size();
  // A '\r' is dropped where a '\n' follows it; at the very end of the text it stays part of the
  // line.
  if (end > begin && end < text.size() && text[end - 1] == '\r') --end;
  return text.substr(begin, end - begin);
}

std::size_t LineIndex::line_of(std::size_t offset) const {
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                  starts_.begin() - 1);
}

std::size_t offset_of(std::string_view text, const LineIndex& index, Position at, ColumnUnit unit) {
  if (at.line < 0) return 0;
  if (static_cast<std::uint64_t>(at.line) >= index.lines()) return text.size();
  std::size_t line = static_cast<std::size_t>(at.line);
  std::string_view bytes = index.line(text, line);
  std::int64_t column = polytag::convert_column(bytes, std::max<std::int64_t>(at.character, 0) + 1,
                                                unit, ColumnUnit::byte) -
                        1;
  return index.start(line) + std::min(static_cast<std::size_t>(column), bytes.size());
}

std::size_t offset_of(std::string_view text, const LineIndex& index, polytag::Place at) {
  if (at.line < 1) return 0;
  if (static_cast<std::uint64_t>(at.line) > index.lines()) return text.size();
  std::size_t line = static_cast<std::size_t>(at.line - 1);
  // The limit here is the next line's start, so a place may stand on the line end itself, which a
  // Position cannot.
  std::size_t end = line + 1 < index.lines() ? index.start(line + 1) : text.size();
  std::size_t column = static_cast<std::size_t>(std::max<std::int64_t>(at.column, 1) - 1);
  return std::min(index.start(line) + column, end);
}

Position PositionWriter::operator()(std::size_t offset) {
  std::size_t line = index_.line_of(offset);
  // An offset on another line, or before the last one, is counted afresh from its line's start;
  // the first call comes here too, as line_ starts at SIZE_MAX.
  if (line != line_ || offset < offset_) {
    line_ = line;
    offset_ = index_.start(line);
    units_ = 0;
  }
  std::string_view rest = text_.substr(offset_, offset - offset_);
  offset_ = offset;
  units_ += polytag::convert_column(rest, static_cast<std::int64_t>(rest.size()) + 1,
                                    ColumnUnit::byte, unit_) -
            1;
  return {static_cast<std::int64_t>(line), units_};
}
