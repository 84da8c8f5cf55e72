// A str as the UTF-8 that the engine reads, and the engine's UTF-8 output
// as a new str, both without the GIL (but for the moments in which the str
// is made): a conversion's text goes through these and nothing else, so
// that threads convert str side by side.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "polytag/output_object.h"

// Reads a str as UTF-8, a block at a time, as a polytag::Source does. The
// str is immutable and its caller holds it for the whole call.
class StrReader {
 public:
  explicit StrReader(PyObject* str);
  // Fills up to `size` bytes: 0 at the end, -1 at a lone surrogate, which
  // UTF-8 cannot carry.
  std::ptrdiff_t read(unsigned char* block, std::size_t size);
  // The str's characters, and those whose UTF-8 makes its first `bytes`
  // bytes, of those read so far: as the last read spread them where they
  // fall in it, as all reads did before it.
  std::size_t length() const { return length_; }
  std::size_t characters_in(std::uint64_t bytes) const;

 private:
  std::ptrdiff_t read_block(unsigned char* block, std::size_t size);
  template <class Unit>
  std::size_t encode(const Unit* units, unsigned char* block, std::size_t size);
  bool take_one();

  int kind_;
  const void* data_;
  std::size_t length_, next_ = 0;
  std::uint64_t bytes_ = 0;               // given for the next_ characters
  std::uint64_t last_read_bytes_ = 0;     // those before the last read that gave any,
  std::size_t last_read_characters_ = 0;  // and their characters
  bool failed_ = false;
  // A character's bytes that did not fit in the last block.
  unsigned char pending_[4];
  int pending_size_ = 0, pending_at_ = 0;
};

// The engine's UTF-8 output decoded, as it comes, into the str that the
// call returns: made with the kind of the largest character met so far and
// made again, wider, when a larger one comes (three times at most).
class StrOutput final : public Output {
 public:
  using Output::Output;
  ~StrOutput() override { Py_XDECREF(str_); }  // with the GIL
  bool write(const char* bytes, std::size_t size) override;
  // The str; for output that is not valid UTF-8, Python's own decoder's
  // error.
  PyObject* take() override;
  // Blocks still in the cache when they are decoded, and no more of the
  // engine's block faulted in. (Bytes keep the engine's own: a smaller
  // block's first write foretells their size less well, and bytes that
  // grow on the heap are copied.)
  std::size_t block() const override { return 64 * 1024; }

 private:
  bool take_whole(const unsigned char* bytes, std::size_t size);
  bool make_room(std::size_t length, Py_UCS4 max_char);
  bool remake(std::size_t length, Py_UCS4 max_char);
  PyObject* decoded_by_python();

  PyObject* str_ = nullptr;
  std::size_t length_ = 0, room_ = 0;  // characters written, and room for
  Py_UCS4 max_char_ = 0;               // of str_'s kind: 127, 255, 0xFFFF or 0x10FFFF
  // A character's first bytes, which the last write cut.
  unsigned char pending_[4];
  int pending_size_ = 0;
  // The output from its first byte that is not valid UTF-8 on, kept for
  // Python's decoder to say what is wrong.
  bool broken_ = false;
  std::string rest_;
};
