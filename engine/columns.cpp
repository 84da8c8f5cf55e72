// Columns in the unit a caller counts: a walk over the line's characters,
// each with its size in every unit.
#include <cstdint>
#include <string_view>

#include "engine/polytag.h"

namespace polytag {
namespace {

// The length of the well-formed UTF-8 character at the start of `rest`, or
// 1 for a byte that begins none (the bounds are Unicode's table of
// well-formed byte sequences: no overlong form, no surrogate, nothing past
// U+10FFFF).
int character_length(std::string_view rest) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
  const unsigned char lead = at(0);
  int length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the bounds of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 1;
  }
  if (rest.size() < static_cast<std::size_t>(length)) return 1;
  if (at(1) < low || at(1) > high) return 1;
  for (int i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xbf) return 1;
  }
  return length;
}

// How many units of `unit` a character of `bytes` UTF-8 bytes takes.
std::int64_t units_of(int bytes, ColumnUnit unit) {
  switch (unit) {
    case ColumnUnit::byte:
      return bytes;
    case ColumnUnit::character:
      return 1;
    case ColumnUnit::utf16:
      return bytes == 4 ? 2 : 1;
  }
  return 1;
}

}  // namespace

std::int64_t convert_column(ColumnWalk& walk, std::int64_t column, ColumnUnit from, ColumnUnit to) {
  const std::int64_t wanted = column < 1 ? 0 : column - 1;  // units before the column
  if (wanted < walk.units_from) walk = ColumnWalk{walk.line};
  std::size_t i = walk.byte;
  std::int64_t before_from = walk.units_from, before_to = walk.units_to;
  while (i < walk.line.size()) {
    const int bytes = character_length(walk.line.substr(i));
    const std::int64_t next_from = before_from + units_of(bytes, from);
    if (wanted < next_from) {
      walk.byte = i;
      walk.units_from = before_from;
      walk.units_to = before_to;
      return before_to + 1;
    }
    before_from = next_from;
    before_to += units_of(bytes, to);
    i += static_cast<std::size_t>(bytes);
  }
  return before_to + (wanted - before_from) + 1;
}

std::int64_t convert_column(std::string_view line, std::int64_t column, ColumnUnit from,
                            ColumnUnit to) {
  ColumnWalk walk{line};
  return convert_column(walk, column, from, to);
}

}  // namespace polytag
