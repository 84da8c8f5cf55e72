// Open streams as the engine's sources and sinks.
#pragma once

#include <cstdio>

#include "engine/converter_state.h"

// A stream and the system's error number of its last failed read or write.
struct Stream {
  std::FILE* file;
  int error = 0;
};

// Reads `stream` to its end; a short read at the end of input ends the
// document, so a terminal needs one end-of-input key, not two.
Source stream_source(Stream& stream, const char* name);
Sink stream_sink(Stream& stream, const char* name);
