// A text in memory as the engine's source, and a string as its sink.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/polytag.h"

// Hands a string to the engine block by block, and takes bytes back into another string. The
// struct itself is the context of the Source it makes, so it must stay in place for as long as
// that Source is read.
struct MemoryText {
  std::string_view text;
  std::size_t at = 0;

  static std::ptrdiff_t read(void* context, unsigned char* block, std::size_t size) {
    auto& m = *static_cast<MemoryText*>(context);
    std::size_t n = std::min(size, m.text.size() - m.at);
    std::copy_n(m.text.data() + m.at, n, block);
    m.at += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  polytag::Source source(const char* name) { return {read, this, name}; }
};

inline bool append_to_string(void* context, const char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return true;
}
