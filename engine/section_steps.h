// The steps of a section, as the section loop reads them: one look-up for
// each character it reads, derived from the tables when the program is
// compiled (engine/step_compiler.h, in output_forms.cpp). The loop
// translates with any set of steps that the compiler makes; the extended
// notation's new marks, its codes and the letters that no precomposed
// character carries go to the one-byte path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

#include "engine/byte_stream.h"
#include "engine/tables/combination_table.h"
#include "engine/tables/extended_tables.h"
#include "engine/tables/section_tables.h"

namespace polytag {

// A text of the rarer steps, padded for a fixed-size copy.
constexpr std::size_t short_text_size = 8;
struct ShortText {
  char bytes[short_text_size] = {};
  std::uint8_t size = 0;
};

// A text padded for the copy that the fast loop makes of every text.
struct PaddedText {
  char bytes[padded_text_size] = {};
  std::uint8_t size = 0;
};

// A byte as the fast loop takes it. The pending marks are the loop's state:
// after the byte they are (marks & keep) | set, so no branch depends on the
// byte; a letter takes them in the same step. A rare byte (the escape
// character, a quotation or pair key, a letter without a row for the marks)
// goes to the one-byte path, which says what every byte does; the fast loop must
// match it. A text of the fast loop fits a slot as long as the one-byte
// path's (the word kai as references, 22 bytes, among them). The scalar
// loop writes a text with one copy of fast_copy_size bytes and leaves a
// longer one to the one-byte path; a vector step copies any. What a copy
// writes past a text's size does not count: the next text overwrites it.
constexpr std::size_t fast_text_size = padded_text_size;
constexpr std::size_t fast_copy_size = 16;
struct alignas(32) FastStep {
  char text[fast_text_size] = {};
  // The text's size, 1 << 8 for a rare step and 1 << 9 for a text longer
  // than fast_copy_size: one load reads all three.
  std::uint16_t size_and_rare = 0;
};
static_assert(offsetof(FastStep, text) == 0, "a copy of the whole step is a copy of its text");
constexpr unsigned fast_rare_bit = 1 << 8;
constexpr unsigned fast_long_bit = 1 << 9;
constexpr unsigned fast_size_bits = fast_rare_bit - 1;
static_assert(fast_text_size <= fast_size_bits);

// Where the fast steps' texts stand: one for each byte; then s, final,
// medial and before a code key, side by side, since the loop adds what
// keeps_medial says to the final one (s before a code is rare: the one-byte
// path reads the code first); then the marked letters, by their row of
// combination_table counted from 1; and last three rare entries, since an s
// that goes to the one-byte path may have 1 or 2 added too. A fast step, by
// pending marks and byte, is the index of its text.
constexpr unsigned fast_final_sigma = 256;
constexpr unsigned fast_medial_sigma = fast_final_sigma + 1;
constexpr unsigned fast_code_sigma = fast_final_sigma + 2;
constexpr unsigned fast_first_marked = fast_code_sigma + 1;  // the marked letter of row 1
constexpr unsigned fast_rare = fast_first_marked + std::size(combination_table);
constexpr unsigned fast_texts = fast_rare + 3;
static_assert(fast_texts <= 1 << 16, "a fast step is a 16-bit index");

// What the fast loop needs of a byte beside its step: which pending marks
// it keeps and which it sets, and for s a mask of keeps_medial, which picks
// its text by the byte after it. Made by the step compiler, with its constructor;
// read by marks_after and sigma_offset in the loop. Its parts are packed in
// one word, which the loop reads with one load (three bytes of their own
// cost it three, and a tenth of its speed; a mask on the result of
// marks_after, a few hundredths more).
class ByteFacts {
 public:
  constexpr ByteFacts() = default;
  constexpr ByteFacts(unsigned keep, unsigned set, bool sigma)
      : word_((keep & 0xffu) | (set & 0xffu) << 8 | (sigma ? 0xffu : 0u) << 16) {}
  constexpr unsigned keep() const { return word_ & 0xffu; }
  constexpr unsigned set() const { return (word_ >> 8) & 0xffu; }
  constexpr unsigned sigma_mask() const { return word_ >> 16; }  // all bits for s, else none

  // The pending marks after the byte, from the byte alone, for the marks of
  // the fast loop (below standard_mark_sets). They meet the word itself, whose
  // low byte is keep(): one operation fewer on the path from one step to the next.
  friend constexpr unsigned marks_after(unsigned marks, ByteFacts facts) {
    return (marks & facts.word_) | facts.set();
  }

 private:
  std::uint32_t word_ = 0;
};

// What s adds to its step, by keeps_medial of the byte after it: 0 for
// final, 1 for medial, medial_by_code before a code key; 0 for any other byte.
constexpr unsigned sigma_offset(ByteFacts facts, std::uint8_t keeps_medial) {
  return facts.sigma_mask() & keeps_medial;
}

// What a character does in a section, apart from taking pending marks: it
// writes its text (a character without a slot or a key writes itself, a text
// of one byte), adds a mark, or starts a sequence. A pair key's text is its
// pair output. A text too long for its slot (a decomposed word, in NFD) is
// written from the tables by the one-byte path.
enum class StepKind : std::uint8_t { text, add_mark, quote, pair, sigma, code, long_text };

struct SectionStep {
  char text[padded_text_size] = {};  // padded, for a fixed-size copy
  std::uint8_t size = 0;
  StepKind kind = StepKind::text;
  std::uint16_t mark = 0;
};

// Sets of marks, the extended notation's among them.
constexpr int mark_sets = 1024;
// The sets that the fast loop and the table of marked letters take.
constexpr int standard_mark_sets = 128;
static_assert(standard_mark_sets <= 0x100, "marks_after meets keep() alone of the facts");

// keeps_medial after s: a code key makes the one-byte path read the code.
constexpr std::uint8_t medial_by_code = 2;
static_assert(fast_code_sigma == fast_final_sigma + medial_by_code);

struct SectionSteps {
  OutputForm form;
  bool extended = false;  // the extended notation's steps
  SectionStep step[256];
  ReportKind rule[mark_sets] = {};          // the first rule each set of marks breaks
  std::uint8_t combination[128][128] = {};  // by letter and marks: 1 + the row's position
  PaddedText combined[256];                 // what that row writes
  bool combined_long[256] = {};             // ... unless too long: then the one-byte path does
  MarkSet allowed[128] = {};                // the extended notation's marks of each letter
  ShortText code_text[std::size(codes)];    // by row of codes
  ShortText quote[2];                       // by quote_parity
  ShortText medial_sigma, final_sigma;
  // The fast loop's texts and steps; s, and the bytes that keep it medial.
  FastStep fast[fast_texts];
  std::uint16_t fast_step[128][256] = {};
  ByteFacts facts[256] = {};            // by byte
  std::uint8_t keeps_medial[256] = {};  // after s: a letter or a follower, or medial_by_code
  std::uint8_t rule_broken[128] = {};   // marks that break a rule: the next byte is rare
  bool complete = true;                 // every text was understood and fits its slot
};

// The notation's steps in each output form, made when the program is compiled.
const SectionSteps& steps_for(OutputForm form, NotationKind notation = NotationKind::standard);

// The steps with another elision mark than the notation's own, made when a
// converter asks for them (each form and notation could take each mark).
std::unique_ptr<SectionSteps> steps_with_elision(OutputForm form, NotationKind notation,
                                                 Elision elision);

}  // namespace polytag
