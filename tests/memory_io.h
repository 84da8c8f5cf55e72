// Bytes in memory as the engine's source and sink, for the unit tests and
// the fuzz targets.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/polytag.h"

// At most `chunk` bytes a read, so that blocks can be made to end anywhere.
struct MemorySource {
  std::string_view bytes;
  std::size_t chunk = static_cast<std::size_t>(-1);
  std::size_t next = 0;

  polytag::Source source(const char* name) {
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

// Collects what the engine writes, in writes of about `block` bytes (the
// Sink's); with `refuse_after` set, refuses the write that would take it
// past that many bytes, and every write after.
struct MemorySink {
  std::string bytes;
  std::size_t refuse_after = static_cast<std::size_t>(-1);
  int refused = 0;
  std::size_t block = 0;
  std::size_t last = 0, largest = 0;  // the last write, and the largest before it

  polytag::Sink sink(const char* name) {
    auto write = [](void* context, const char* data, std::size_t size) {
      auto& m = *static_cast<MemorySink*>(context);
      if (m.refused || size > m.refuse_after - m.bytes.size()) return ++m.refused, false;
      m.bytes.append(data, size);
      m.largest = std::max(m.largest, m.last);
      m.last = size;
      return true;
    };
    polytag::Sink sink{write, this, name};
    sink.block = block;
    return sink;
  }
};

// Collects the notes of a check, as the filter words them but for the path.
struct MemoryNotes {
  std::string lines;
  polytag::NoteSink sink() {
    auto note = [](void* context, const polytag::Note& n) {
      auto& m = *static_cast<MemoryNotes*>(context);
      m.lines += std::to_string(n.report.line) + ":" + std::to_string(n.report.column) + " " +
                 polytag::shown_message(n) + "\n";
      return true;
    };
    return {note, this, "notes"};
  }
};
