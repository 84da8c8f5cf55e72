// The fast loop's vector step: a chunk of 16 or 32 bytes classified at
// once (the marks pending before each byte, the form of each s), so that
// each byte is an independent index into the padded texts, which are then
// copied with independent loads. The processor's features choose the step
// when the program runs; a processor without them, or a build for another
// machine, takes the scalar loop. Every path writes what the one-byte path
// writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace polytag {

struct SectionSteps;
struct ByteClasses;

// The ways through a section, from the reference to the widest.
enum class SectionPath : std::uint8_t { fastest, one_byte, scalar, sse2, avx2 };

// A stretch of the fast loop: the bytes before `end` are its own, and the
// byte at `end` may be read (an s looks at the byte after it); the output
// has room for fast_text_size bytes for each byte, and a whole step after
// the last.
struct FastStretch {
  const unsigned char* in;
  const unsigned char* end;
  char* out;
  unsigned marks;  // pending, fewer than 128
};

// What the vector step knows of each byte, made from the steps.
struct ByteClassesDeleter {
  void operator()(ByteClasses* classes) const;
};

// A converter's vector step, chosen the first time a stretch is long
// enough for one. `take` takes whole chunks of a stretch, up to the first
// byte that the fast steps leave to the one-byte path (which stays unread)
// or until less than a chunk and its next byte are left; none for the
// one-byte and scalar paths, for a path the processor lacks, and for
// steps whose bytes it cannot classify.
struct VectorStep {
  bool chosen = false;
  void (*take)(FastStretch& run, const ByteClasses& classes) = nullptr;
  std::unique_ptr<ByteClasses, ByteClassesDeleter> classes;
};

// A section within a line of prose is over before a vector step pays for
// itself: the scalar loop takes the first bytes of every stretch.
constexpr std::ptrdiff_t vector_step_lead = 64;

// The step that `path` asks for, or for fastest the widest that this
// processor has.
void choose_vector_step(VectorStep& vector, SectionPath path, const SectionSteps& steps);

// Whether this processor can take the path.
bool section_path_available(SectionPath path);

}  // namespace polytag
