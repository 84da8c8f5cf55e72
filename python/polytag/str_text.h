// A str as the UTF-8 that the engine reads, and the engine's UTF-8 output
// as a new str, both without the GIL: a conversion's text goes through
// these and nothing else, so that threads convert str side by side.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <string>
#include <vector>

// Reads a str as UTF-8, a block at a time, as a polytag::Source does. The
// str is immutable and its caller holds it for the whole call.
class StrReader {
 public:
  explicit StrReader(PyObject* str);
  // Fills up to `size` bytes: 0 at the end, -1 at a lone surrogate, which
  // UTF-8 cannot carry.
  std::ptrdiff_t read(unsigned char* block, std::size_t size);

 private:
  template <class Unit>
  std::size_t encode(const Unit* units, unsigned char* block, std::size_t size);
  bool take_one();

  int kind_;
  const void* data_;
  std::size_t length_, next_ = 0;
  bool failed_ = false;
  // A character's bytes that did not fit in the last block.
  unsigned char pending_[4];
  int pending_size_ = 0, pending_at_ = 0;
};

// The engine's output, in blocks that each end where a character does
// (whatever the engine's writes were), so that each decodes on its own.
class Output {
 public:
  // False when memory ran out.
  bool write(const char* bytes, std::size_t size);
  std::size_t size() const { return size_; }
  const std::vector<std::string>& blocks() const { return blocks_; }

 private:
  void start_block();
  std::vector<std::string> blocks_;
  std::size_t size_ = 0;
};

// What a new str for `output` needs: its length in code points, and the
// largest code point class (127, 255, 0xFFFF or 0x10FFFF) it holds, if the
// output is valid UTF-8.
struct StrShape {
  std::size_t length = 0;
  Py_UCS4 max_char = 0;
};
StrShape shape_of(const Output& output);

// Writes the characters of `output` into `str`, a new str made with its
// shape. False at the first byte that is not valid UTF-8, as Python's
// strict decoder has it.
bool decode_into(const Output& output, PyObject* str);
