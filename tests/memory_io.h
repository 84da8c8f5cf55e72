// Bytes in memory as the engine's source and sink, for the unit tests and
// the fuzz targets.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/converter_state.h"

// At most `chunk` bytes a read, so that blocks can be made to end anywhere.
struct MemorySource {
  std::string_view bytes;
  std::size_t chunk = static_cast<std::size_t>(-1);
  std::size_t next = 0;

  Source source(const char* name) {
    auto read = [](void* context, unsigned char* block, std::size_t size) -> std::ptrdiff_t {
      auto& m = *static_cast<MemorySource*>(context);
      std::size_t n = std::min({size, m.chunk, m.bytes.size() - m.next});
      std::memcpy(block, m.bytes.data() + m.next, n);
      m.next += n;
      return static_cast<std::ptrdiff_t>(n);
    };
    return {read, this, name};
  }
};

// Collects what the engine writes.
struct MemorySink {
  std::string bytes;

  Sink sink(const char* name) {
    auto write = [](void* context, const char* data, std::size_t size) {
      static_cast<MemorySink*>(context)->bytes.append(data, size);
      return true;
    };
    return {write, this, name};
  }
};
