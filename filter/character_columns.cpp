#include "filter/character_columns.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

namespace {

constexpr std::int64_t checkpoint_lines = 4096;
constexpr std::size_t chunk = 64 * 1024;

}  // namespace

bool CharacterColumns::start(const polytag::Source& inner) {
  close();
  copy_ = std::tmpfile();
  inner_ = inner;
  source_ = {read_and_keep, this, inner.name};
  size_ = 0;
  at_end_ = true;
  line_ = 1;
  line_start_ = 0;
  checkpoints_.assign(1, 0);
  walked_line_ = walked_bytes_ = walked_characters_ = 0;
  error_ = copy_ ? 0 : (errno ? errno : EIO);
  return copy_ != nullptr;
}

void CharacterColumns::close() {
  if (copy_) std::fclose(copy_);
  copy_ = nullptr;
}

std::ptrdiff_t CharacterColumns::read_and_keep(void* context, unsigned char* block,
                                               std::size_t size) {
  auto& c = *static_cast<CharacterColumns*>(context);
  std::ptrdiff_t n = c.inner_.read(c.inner_.context, block, size);
  if (n <= 0 || !c.copy_) return n;
  if (!c.at_end_ && !c.seek(c.size_)) return n;
  c.at_end_ = true;
  if (std::fwrite(block, 1, static_cast<std::size_t>(n), c.copy_) != static_cast<std::size_t>(n)) {
    // Without the copy no later column can be counted: the reading stops
    // here, as at a failed read, and the caller says why.
    c.error_ = errno ? errno : EIO;
    c.close();
    return -1;
  }
  c.size_ += n;
  return n;
}

bool CharacterColumns::seek(std::int64_t offset) {
  if (std::fflush(copy_) != 0) return false;
#ifdef _WIN32
  return _fseeki64(copy_, offset, SEEK_SET) == 0;
#else
  return fseeko(copy_, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Walks from the nearest known line start at or before `line` to its start.
bool CharacterColumns::find_line(std::int64_t line) {
  if (line < line_) {
    const auto k = static_cast<std::size_t>(std::min<std::int64_t>(
        (line - 1) / checkpoint_lines, static_cast<std::int64_t>(checkpoints_.size()) - 1));
    line_ = static_cast<std::int64_t>(k) * checkpoint_lines + 1;
    line_start_ = checkpoints_[k];
  }
  if (line == line_) return true;
  at_end_ = false;
  if (!seek(line_start_)) return false;
  std::string block(chunk, '\0');
  std::int64_t offset = line_start_;
  while (line_ < line && offset < size_) {
    std::size_t n =
        std::fread(&block[0], 1,
                   static_cast<std::size_t>(std::min<std::int64_t>(chunk, size_ - offset)), copy_);
    if (n == 0) return false;
    for (std::size_t i = 0; i < n && line_ < line; ++i) {
      if (block[i] != '\n') continue;
      ++line_;
      line_start_ = offset + static_cast<std::int64_t>(i) + 1;
      if ((line_ - 1) % checkpoint_lines == 0 &&
          static_cast<std::int64_t>(checkpoints_.size()) == (line_ - 1) / checkpoint_lines)
        checkpoints_.push_back(line_start_);
    }
    offset += static_cast<std::int64_t>(n);
  }
  return line_ == line;
}

// The characters of the line before the byte column, a block at a time,
// from the start of the line or from the character that the last note on
// it named, so that a long line with many notes is read once: each block is
// counted up to the start of a character near its end, and the rest carried
// to the next, so that none is cut; the last one holds the column and the
// three bytes after it that tell which character it is in.
std::int64_t CharacterColumns::column_of(polytag::Place at) {
  using polytag::ColumnUnit;
  if (!copy_ || at.line < 1 || at.column < 1 || !find_line(at.line)) return at.column;
  if (at.line != walked_line_ || at.column - 1 < walked_bytes_) {
    walked_line_ = at.line;
    walked_bytes_ = walked_characters_ = 0;
  }
  at_end_ = false;
  if (!seek(line_start_ + walked_bytes_)) return at.column;
  std::string carried, block(chunk, '\0');
  std::int64_t begins = walked_bytes_;           // where `carried` begins in the line
  std::int64_t counted = walked_characters_;     // the characters before it
  std::int64_t unread = at.column - 1 - begins;  // bytes before the column, not yet read
  for (;;) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(chunk, unread + 4));
    const std::string_view read(block.data(), std::fread(&block[0], 1, want, copy_));
    const std::string_view got = read.substr(0, read.find('\n'));
    const std::string text = carried + std::string(got);
    const std::int64_t column = static_cast<std::int64_t>(carried.size()) + unread + 1;
    if (got.size() < want || static_cast<std::int64_t>(text.size()) >= column + 3) {
      const std::int64_t named =
          convert_column(text, column, ColumnUnit::byte, ColumnUnit::character);
      const std::int64_t start =
          convert_column(text, named, ColumnUnit::character, ColumnUnit::byte) - 1;
      if (start < static_cast<std::int64_t>(text.size())) {  // a character of the line
        walked_bytes_ = begins + start;
        walked_characters_ = counted + named - 1;
      }
      return counted + named;
    }
    const auto near_end = static_cast<std::int64_t>(text.size()) - 3;
    const std::int64_t whole =
        convert_column(text, near_end + 1, ColumnUnit::byte, ColumnUnit::character) - 1;
    const std::int64_t start =
        convert_column(text, whole + 1, ColumnUnit::character, ColumnUnit::byte) - 1;
    counted += whole;
    begins += start;
    unread -= static_cast<std::int64_t>(got.size());
    carried = text.substr(static_cast<std::size_t>(start));
  }
}
