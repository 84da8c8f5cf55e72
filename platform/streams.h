// Open streams as the engine's sources and sinks.
#pragma once

#include <cstdio>

#include "engine/polytag.h"

// A stream and the system's error number of its last failed read or write.
struct Stream {
  std::FILE* file;
  int error = 0;
};

// Reads `stream` to its end; a short read at the end of input ends the
// document, so a terminal needs one end-of-input key, not two.
polytag::Source stream_source(Stream& stream, const char* name);
polytag::Sink stream_sink(Stream& stream, const char* name);
