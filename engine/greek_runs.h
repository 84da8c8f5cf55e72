// The way back's text: the parts of a page in which a browser decodes
// character references, with their Greek written in the notation, run by
// run, as the bytes come through the converter's byte stream. Nothing of a
// run is kept but what the next decision needs: the last letter, the marks
// it did not take, and what follows its last Greek character, each in a
// buffer of fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/converter_state.h"
#include "engine/reverse_table.h"
#include "engine/tables/section_tables.h"

namespace polytag {

struct TextStops;

struct ReverseRun {
  bool active = false;  // Greek read since the run began
  bool open = false;    // a '$' written whose section is not closed
  // The last letter, written once the key after it is known: a key letter,
  // or in the extended notation a code; the marks it has, and those it can
  // take (the extended notation's rules).
  bool letter = false;
  char keys[most_keys] = {};
  std::uint8_t keys_size = 0;
  MarkSet marks = 0, allowed = 0;
  // The code last written in the section, while nothing follows it: a key
  // written next might be read as more of it.
  bool after_code = false;
  char code[longest_code] = {};
  std::uint8_t code_size = 0;
  // The marks it did not take, as written: they follow it outside the section.
  static constexpr std::size_t capacity = 256;
  char left[capacity] = {};
  std::size_t left_size = 0;
  // The spaces and signs after the last Greek character, as written and as
  // keys: the run's own only if more Greek follows. Should more come than
  // fit, the run ends before them.
  char after_raw[capacity] = {}, after_keys[capacity] = {};
  std::size_t after_raw_size = 0, after_keys_size = 0;
};

struct ReverseText {
  const NoteSink* notes = nullptr;  // the warnings, [no-notation]
  bool notes_failed = false;
  int quote_parity = 0;  // as polytag will count the quotation keys written
  // Whether the input before the block ends like the start of a character
  // reference, so that a ';' after it could end one.
  bool reference_tail = false;
  ReverseRun run;
  // The bytes that the sections of `steps` copy as they are.
  struct Copied {
    const SectionSteps* steps = nullptr;
    bool byte[256] = {};
  } copied;
  // Stops that a reader of runs was given, and whether none starts a character.
  struct EndsSeen {
    const TextStops* ends = nullptr;
    bool greek_free = false;
  } ends_seen;
  // The references last read in runs of letters, each by the bytes after
  // its '&' up to its ';' as a word: what it is among the Greek blocks'
  // characters (their slot, greek_runs.cpp), and its size; none read yet
  // where the size is 0. A page writes a few hundred of them over and over.
  struct ReadReference {
    std::uint64_t key = 0;
    std::uint16_t slot = 0;
    std::uint8_t size = 0;
  };
  static constexpr std::size_t references_kept = 512;
  ReadReference references[references_kept] = {};
};

// A document starts: nothing pending, the quotation mark parity kept.
void start_text(ReverseText& t, const NoteSink* notes);

// Refills the input block when it is read to its end; false at the end of input.
bool refill(ReverseText& t, ConverterState& s);
// At least `size` unread bytes, unless the input ends first; how many there are.
std::size_t look_ahead(ReverseText& t, ConverterState& s, std::size_t size);

// Reads one character of decoded text (at least a byte) and writes it, its
// Greek in the notation, run by run.
void take_character(ReverseText& t, ConverterState& s);
// A character of decoded text, as take_character reads it, and after it
// more while a run is open, up to a byte of `ends`: the common ones at once.
void take_text(ReverseText& t, ConverterState& s, const TextStops& ends);
// The run ends here: what it holds is written.
void end_run(ReverseText& t, ConverterState& s);

// A note of `kind` at the next byte of the input, sent at once.
void note_here(ReverseText& t, ConverterState& s, NoteKind kind, const char* value);

// Bytes of the page as they are; a byte outside the sections, with the
// escape character doubled so that it stays itself.
void write_raw(ConverterState& s, const unsigned char* bytes, std::size_t size);
void put_outside(ConverterState& s, int c);

inline std::size_t unread(const ConverterState& s) {
  return static_cast<std::size_t>(s.in_end - s.in_next);
}

// The bytes at which a reader of the page must look; the rest of a stretch
// is copied at once while no run is open.
struct TextStops {
  bool stop[256] = {};
};

constexpr TextStops text_stops(std::string_view bytes, bool non_ascii) {
  TextStops t;
  for (char c : bytes)
    t.stop[static_cast<unsigned char>(c)] = true;
  t.stop[default_escape_char] = true;
  for (int c = 0x80; c < 256 && non_ascii; ++c)
    t.stop[c] = true;
  return t;
}

}  // namespace polytag
