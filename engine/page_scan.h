// The way back's scan of a page: the next byte of a stretch that its reader
// must look at, found 16 or 32 bytes at a time where the processor has the
// instructions (chosen when the program runs, as for the sections' vector
// step), through a table of the bytes elsewhere. Every path finds the same
// byte.
#pragma once

#include <cstddef>

#include "engine/greek_runs.h"
#include "engine/vector_step.h"

namespace polytag {

// A reader's stops as the vector scan compares with them: a few ASCII bytes,
// and the bytes from 0x80 all or none. A set that does not fit is read
// through its table alone.
struct ScanStops {
  static constexpr int most = 8;
  // Each byte repeated across a vector, to compare with as it stands;
  // unused places repeat the first.
  alignas(32) unsigned char byte[most][32] = {};
  int count = 0;
  bool high = false;
  bool fits = true;
  TextStops table;
};

constexpr ScanStops scan_stops(const TextStops& table) {
  ScanStops k;
  k.table = table;
  for (int c = 0; c < 0x80; ++c) {
    if (!table.stop[c]) continue;
    if (k.count == ScanStops::most) k.fits = false;
    if (k.count < ScanStops::most) {
      for (unsigned char& b : k.byte[k.count])
        b = static_cast<unsigned char>(c);
      ++k.count;
    }
  }
  k.high = table.stop[0x80];
  for (int c = 0x80; c < 256; ++c)
    k.fits = k.fits && table.stop[c] == k.high;
  k.fits = k.fits && k.count > 0;
  for (int i = k.count; i < ScanStops::most; ++i) {
    for (int j = 0; j < 32; ++j)
      k.byte[i][j] = k.byte[0][j];
  }
  return k;
}

// The first byte in [from, end) that `stops` holds, or end.
using FindStop = const unsigned char* (*)(const unsigned char* from, const unsigned char* end,
                                          const ScanStops& stops);

// The scan that `path` asks for, or for fastest the widest that this
// processor has; none for the one-byte path, on which the page is read a
// byte at a time, as the reference that the others must match.
FindStop choose_page_scan(SectionPath path);

}  // namespace polytag
