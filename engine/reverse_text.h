// The way back's text: the parts of a page in which a browser decodes
// character references, with their Greek written in the notation, run by
// run, as the bytes come. Nothing of a run is kept but what the next
// decision needs: the last letter and its marks, the marks it did not take,
// and what follows its last Greek character, each in a buffer of fixed size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/converter_state.h"

namespace polytag {

// What a text's byte means to the reader: 0 a byte of no interest, text_stop
// where the text ends and the page's structure takes the byte (a '<' in a
// page's text, the closing quote of an attribute value); text_own bytes the
// reader takes itself: the escape character, '&' and every non-ASCII byte.
enum TextByte : std::uint8_t { plain_byte = 0, text_stop = 1, text_own = 2 };
struct TextStops {
  std::uint8_t byte[256];
};

// Bytes waiting for what comes next, as written and as a section writes them.
struct PendingText {
  static constexpr std::size_t capacity = 256;
  char raw[capacity];
  char keys[capacity];
  std::size_t raw_size = 0, keys_size = 0;
};

struct Run {
  enum State : std::uint8_t {
    idle,     // no Greek
    lead_in,  // an opening quotation mark in `after`, waiting for Greek
    active,   // a run of Greek, and in `after` what came after its last Greek character
  } state = idle;
  bool open = false;       // a '$' written whose section is not closed
  bool committed = false;  // `after` overflowed: what follows is the run's, up to its end
  // The last letter, written once its marks are settled and its next key known.
  bool letter = false;
  char key = 0;
  MarkSet marks = 0;
  std::uint32_t blocked[8] = {};  // combining classes of the marks left over
  bool blocking = false;          // some bit of `blocked` is set
  // The combining marks after the letter that it did not take, as written.
  char leftover[PendingText::capacity];
  std::size_t leftover_size = 0;
  PendingText after;
};

struct ReverseText {
  const NoteSink* notes = nullptr;  // the [no-notation] warnings
  int quote_parity = 0;             // as polytag will count the quotation keys written
  // Whether the bytes before in_block[0] end like the start of a character
  // reference, so that a ';' after them could end it.
  bool reference_tail = false;
  Run run;
};

// Starts a document: nothing pending, the quotation parity kept.
void start_text(ReverseText& t, const NoteSink* notes);

// At least `size` unread bytes if the input has them; returns how many there are.
std::size_t more_input(ReverseText& t, ConverterState& s, std::size_t size);

// Reads decoded text up to the next byte that `stops` marks text_stop (left
// unread) or the end of input, and writes it with its Greek in the notation.
// The run ends there: no stop byte can belong to one.
void take_text(ReverseText& t, ConverterState& s, const TextStops& stops);

// Copies bytes in which a browser decodes nothing, up to the next byte that
// `stops` marks text_stop (left unread) or the end of input; every escape
// character is doubled, so that it stays itself.
void copy_text(ReverseText& t, ConverterState& s, const TextStops& stops);

// Writes bytes of the page's structure as they are (no escape character among them).
inline void write_page_bytes(ConverterState& s, const unsigned char* bytes, std::size_t size) {
  write_bytes(s, reinterpret_cast<const char*>(bytes), size);
}

}  // namespace polytag
