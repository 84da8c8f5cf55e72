// Bytes in memory as the engine's source and sink, for the fuzz targets.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/converter_state.h"

struct Input {
  std::string_view bytes;
  std::size_t next = 0;
  std::size_t chunk = static_cast<std::size_t>(-1);  // the most a read gives
};

inline std::ptrdiff_t read_input(void* context, unsigned char* block, std::size_t size) {
  auto& in = *static_cast<Input*>(context);
  std::size_t n = std::min({size, in.bytes.size() - in.next, in.chunk});
  std::memcpy(block, in.bytes.data() + in.next, n);
  in.next += n;
  return static_cast<std::ptrdiff_t>(n);
}

inline bool keep_output(void* context, const char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return true;
}
