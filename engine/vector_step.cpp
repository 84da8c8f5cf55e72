#include "engine/vector_step.h"

#include <cstddef>
#include <cstring>

#include "engine/section_steps.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define POLYTAG_X86 1
#endif

namespace polytag {

// What the vector step must know of each byte, said as few bytes it
// compares with, or as nibble tables: the marks it adds (each mark key is
// one byte), and s. The letters, which take the pending marks, are A-Z and
// a-z (is_letter). Made from the steps and checked against them byte by
// byte: AVX2 reads the nibble tables, SSE2 the rows (SSE2 has no byte
// shuffle); steps that neither can say take the scalar loop.
//
// And the texts of the fast steps again, each in a slot of its own, as far
// from the slot's start as the text is long, so that one number, its place,
// says both where a text is and how far it moves the output; the place of
// each byte's step by the byte's key, and after them the places of an s
// before each kind of byte, so that an s's form is a key like any other.
constexpr int vector_mark_keys = 8;
constexpr int vector_sigmas = 2;
constexpr int vector_medial_keys = 16;
constexpr std::size_t s_key = standard_mark_sets * 256;  // + keeps_medial of the next byte
constexpr std::size_t text_slot = 64;
constexpr std::uint16_t rare_place = 0xffff;
static_assert(fast_text_size + sizeof(FastStep) <= text_slot,
              "a whole step's copy from a text's place stays in its slot");
static_assert(fast_texts * text_slot <= rare_place, "a place is 16 bits, below rare_place");
struct ByteClasses {
  bool usable = false;                              // the rows say every byte
  bool nibbles = false;                             // the nibble tables say every byte
  std::uint16_t place[s_key + medial_by_code + 1];  // all set by classify
  alignas(text_slot) char texts[fast_texts * text_slot];
  // mark_low[c & 15] & mark_high[c >> 4] is the byte's marks.
  alignas(32) unsigned char mark_low[32] = {}, mark_high[32] = {};  // repeated for both lanes
  // A byte to compare with and what it means, each repeated for every lane.
  struct Row {
    alignas(32) unsigned char key[32] = {}, value[32] = {};
  };
  Row mark_key[vector_mark_keys];
  unsigned char sigma[vector_sigmas] = {};
  // The bytes other than letters that keep an s before them medial, and
  // keeps_medial of each. As nibble tables, letters among them: a bit for
  // each value and set of low nibbles, and the bits that mean medial_by_code.
  Row medial_key[vector_medial_keys];
  alignas(32) unsigned char medial_low[32] = {}, medial_high[32] = {};
  unsigned char by_code_bits = 0;
  // The classification's constants, each byte repeated for every lane,
  // read from memory where they are used: GCC builds a constant it knows
  // anew in a register for each use, three instructions.
  struct Lanes {
    alignas(32) unsigned char byte[32];
  };
  Lanes letter_bit, marks_bits, low_nibble, one, case_bit, from_a, letter_limit, s_key_high,
      sigma_at[2], by_code;
};

namespace {

// A byte's facts as the fast loop reads them.
struct Fact {
  unsigned keep, set;
  bool sigma;
};
Fact fact_of(const SectionSteps& steps, int c) {
  ByteFacts f = steps.facts[c];
  return {f.keep(), f.set(), f.sigma_mask() != 0};
}

void set_row(ByteClasses::Row& row, int c, unsigned value) {
  std::memset(row.key, c, sizeof row.key);
  std::memset(row.value, static_cast<int>(value), sizeof row.value);
}

unsigned marks_by_keys(const ByteClasses& k, int c) {
  unsigned marks = 0;
  for (int i = 0; i < vector_mark_keys; ++i)
    marks |= k.mark_key[i].key[0] == c ? k.mark_key[i].value[0] : 0u;
  return marks;
}

bool is_sigma(const ByteClasses& k, int c) { return k.sigma[0] == c || k.sigma[1] == c; }

unsigned medial_by_keys(const ByteClasses& k, int c) {
  unsigned medial = is_letter(c) ? 1 : 0;
  for (int i = 0; i < vector_medial_keys; ++i)
    medial |= k.medial_key[i].key[0] == c ? k.medial_key[i].value[0] : 0u;
  return medial;
}

unsigned medial_by_nibbles(const ByteClasses& k, int c) {
  unsigned bits = c < 128 ? k.medial_low[c & 15] & k.medial_high[c >> 4] : 0u;
  return (bits != 0) + ((bits & k.by_code_bits) != 0);
}

// The bytes other than letters that keep s medial, as rows; false when
// they do not fit.
bool medial_rows(ByteClasses& k, const SectionSteps& steps) {
  int keys = 0;
  for (int c = 0; c < 256; ++c) {
    unsigned medial = steps.keeps_medial[c];
    if (medial == 0 || is_letter(c)) continue;
    if (keys == vector_medial_keys || medial > medial_by_code) return false;
    set_row(k.medial_key[keys++], c, medial);
  }
  bool fits = true;
  for (int c = 0; c < 256; ++c)
    fits = fits && medial_by_keys(k, c) == steps.keeps_medial[c];
  return fits;
}

// Every byte that keeps s medial, as nibble tables: high nibbles whose
// bytes of one value have the same low nibbles share a bit. False when they
// do not fit.
bool medial_nibbles(ByteClasses& k, const SectionSteps& steps) {
  std::uint16_t lows[medial_by_code + 1][8] = {};  // by value and high nibble
  for (int c = 0; c < 256; ++c) {
    unsigned medial = steps.keeps_medial[c];
    if (medial == 0) continue;
    if (c >= 128 || medial > medial_by_code) return false;
    lows[medial][c >> 4] = static_cast<std::uint16_t>(lows[medial][c >> 4] | 1u << (c & 15));
  }
  unsigned value_of[8] = {};
  std::uint16_t lows_of[8] = {};
  int bits = 0;
  for (unsigned medial = 1; medial <= medial_by_code; ++medial) {
    for (int high = 0; high < 8; ++high) {
      std::uint16_t low = lows[medial][high];
      if (low == 0) continue;
      int bit = 0;
      while (bit < bits && !(value_of[bit] == medial && lows_of[bit] == low))
        ++bit;
      if (bit == 8) return false;
      value_of[bit] = medial;
      lows_of[bit] = low;
      bits = bit == bits ? bits + 1 : bits;
      k.medial_high[high] = static_cast<unsigned char>(k.medial_high[high] | 1u << bit);
      for (int l = 0; l < 16; ++l) {
        if (low >> l & 1) k.medial_low[l] = static_cast<unsigned char>(k.medial_low[l] | 1u << bit);
      }
      if (medial == medial_by_code)
        k.by_code_bits = static_cast<unsigned char>(k.by_code_bits | 1u << bit);
    }
  }
  for (int i = 0; i < 16; ++i) {
    k.medial_low[16 + i] = k.medial_low[i];
    k.medial_high[16 + i] = k.medial_high[i];
  }
  bool fits = true;
  for (int c = 0; c < 256; ++c)
    fits = fits && medial_by_nibbles(k, c) == steps.keeps_medial[c];
  return fits;
}

// An s with marks pending is left to the one-byte path whatever follows
// it, so the vector step reads the byte after an s only when none are.
bool sigma_with_marks_is_rare(const SectionSteps& steps, int c) {
  for (unsigned marks = 1; marks < standard_mark_sets; ++marks) {
    if (!(steps.fast[steps.fast_step[marks][c]].size_and_rare & fast_rare_bit)) return false;
  }
  return steps.fast_step[0][c] == fast_final_sigma;
}

void set_lanes(ByteClasses& k) {
  auto set = [](ByteClasses::Lanes& lanes, unsigned value) {
    std::memset(lanes.byte, static_cast<int>(value), sizeof lanes.byte);
  };
  set(k.letter_bit, 0x80);
  set(k.marks_bits, standard_mark_sets - 1);
  set(k.low_nibble, 0x0f);
  set(k.one, 1);
  set(k.case_bit, 0x20);
  set(k.from_a, 0x80 - 'a');  // a to z, less 'a', past 0x80: the least signed bytes
  set(k.letter_limit, 0x80 + 26);
  set(k.s_key_high, s_key >> 8);
  set(k.sigma_at[0], k.sigma[0]);
  set(k.sigma_at[1], k.sigma[1]);
  set(k.by_code, k.by_code_bits);
}

void classify(ByteClasses& k, const SectionSteps& steps) {
  std::uint16_t place_of[fast_texts];
  for (unsigned step = 0; step < fast_texts; ++step) {
    const FastStep& f = steps.fast[step];
    char* slot = k.texts + step * text_slot;
    std::memset(slot, 0, text_slot);
    bool rare = f.size_and_rare & fast_rare_bit;
    std::size_t size = f.size_and_rare & fast_size_bits;
    if (!rare) std::memcpy(slot + size, f.text, size);
    place_of[step] = rare ? rare_place : static_cast<std::uint16_t>(slot + size - k.texts);
  }
  for (std::size_t key = 0; key < s_key; ++key)
    k.place[key] = place_of[(&steps.fast_step[0][0])[key]];
  for (unsigned medial = 0; medial <= medial_by_code; ++medial)
    k.place[s_key + medial] = place_of[fast_final_sigma + medial];
  // What every path needs, what the rows say and what the nibble tables say.
  int keys = 0, sigmas = 0;
  bool common = true, rows = true, nibbles = true;
  for (int c = 0; c < 256; ++c) {
    Fact f = fact_of(steps, c);
    common = common && f.keep == (is_letter(c) ? 0u : standard_mark_sets - 1);
    if (f.set != 0) {
      rows = rows && keys < vector_mark_keys && c != 0;
      if (keys < vector_mark_keys) {
        set_row(k.mark_key[keys++], c, f.set);
      }
      k.mark_low[c & 15] = static_cast<unsigned char>(k.mark_low[c & 15] | f.set);
      k.mark_high[(c >> 4) & 15] = static_cast<unsigned char>(k.mark_high[(c >> 4) & 15] | f.set);
      nibbles = nibbles && c < 128;  // the nibble tables give a byte above 127 no marks
    }
    if (f.sigma) {
      common = common && sigmas < vector_sigmas && c != 0 && sigma_with_marks_is_rare(steps, c);
      if (sigmas < vector_sigmas) k.sigma[sigmas++] = static_cast<unsigned char>(c);
    }
  }
  if (sigmas == 1) k.sigma[1] = k.sigma[0];
  for (int c = 0; c < 256; ++c) {
    Fact f = fact_of(steps, c);
    unsigned by_nibbles = c < 128 ? k.mark_low[c & 15] & k.mark_high[c >> 4] : 0u;
    nibbles = nibbles && by_nibbles == f.set;
    rows = rows && marks_by_keys(k, c) == f.set;
    common = common && is_sigma(k, c) == f.sigma;
  }
  for (int i = 0; i < 16; ++i) {
    k.mark_low[16 + i] = k.mark_low[i];
    k.mark_high[16 + i] = k.mark_high[i];
  }
  k.usable = common && rows && medial_rows(k, steps);
  k.nibbles = common && nibbles && medial_nibbles(k, steps);
  set_lanes(k);
}

// The chunk's bytes, each as its pending marks and itself (the index of
// its fast step), or as s_key and what the byte after it keeps; the marks
// pending before each byte apart, for a stop, and after the chunk.
constexpr int widest_chunk = 32;
struct Chunk {
  std::uint16_t key[widest_chunk];
  unsigned char pending[widest_chunk];
  unsigned marks_after;
};

// A fast step's text at `out`, of `size` bytes, with 16-byte copies.
inline void write_fast_text(char* out, const char* text, std::size_t size) {
  std::memcpy(out, text, fast_copy_size);
  if (size > fast_copy_size)
    std::memcpy(out + fast_copy_size, text + fast_copy_size, fast_text_size - fast_copy_size);
}

// A copy of a whole step's size, 32 bytes, as one vector where the caller
// has one.
typedef char WholeStep __attribute__((vector_size(sizeof(FastStep)), aligned(1)));

// Writes the chunk's texts, each with 16-byte copies or, `whole`, with one
// copy of its whole step; false at a byte that the one-byte path takes,
// where the stretch then stands.
template <std::size_t size, bool whole>
inline __attribute__((always_inline)) bool copy_texts(FastStretch& run, const ByteClasses& k,
                                                      const Chunk& chunk) {
  char* out = run.out;
#pragma GCC unroll 32
  for (std::size_t i = 0; i < size; ++i) {
    std::size_t place = k.place[chunk.key[i]];
    if (place == rare_place) {
      run.in += i;
      run.out = out;
      run.marks = chunk.pending[i];
      return false;
    }
    const char* text = k.texts + place;
    std::size_t text_size = place % text_slot;
    if constexpr (whole) {
      *reinterpret_cast<WholeStep*>(out) = *reinterpret_cast<const WholeStep*>(text);
    } else {
      write_fast_text(out, text, text_size);
    }
    out += text_size;
  }
  run.in += size;
  run.out = out;
  run.marks = chunk.marks_after;
  return true;
}

#ifdef POLYTAG_X86

// The marks pending after each byte, from the marks each byte adds and
// whether it is a letter (bit 7): a letter takes the marks before it, so
// each byte combines with the ones before it as later | (earlier unless
// later has a letter), doubling the reach each round.
__attribute__((target("sse2"))) inline __m128i combine(__m128i later, __m128i earlier) {
  __m128i has_letter = _mm_cmpgt_epi8(_mm_setzero_si128(), later);
  return _mm_or_si128(later, _mm_andnot_si128(has_letter, earlier));
}

// The row's value where a byte is its key.
__attribute__((target("sse2"))) inline __m128i by_row(__m128i c, const ByteClasses::Row& row) {
  __m128i key = _mm_cmpeq_epi8(c, _mm_load_si128(reinterpret_cast<const __m128i*>(row.key)));
  return _mm_and_si128(key, _mm_load_si128(reinterpret_cast<const __m128i*>(row.value)));
}

__attribute__((target("sse2"))) inline __m128i lanes128(const ByteClasses::Lanes& l) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(l.byte));
}

__attribute__((target("sse2"))) inline __m128i letters(__m128i c, const ByteClasses& k) {
  __m128i from_a = _mm_add_epi8(_mm_or_si128(c, lanes128(k.case_bit)), lanes128(k.from_a));
  return _mm_cmpgt_epi8(lanes128(k.letter_limit), from_a);
}

__attribute__((target("sse2"))) inline void classify_sse2(const unsigned char* in, unsigned marks,
                                                          const ByteClasses& k, Chunk& chunk) {
  const __m128i zero = _mm_setzero_si128();
  __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  __m128i y = _mm_and_si128(letters(c, k), lanes128(k.letter_bit));
  for (const ByteClasses::Row& row : k.mark_key)
    y = _mm_or_si128(y, by_row(c, row));
  y = combine(y, _mm_slli_si128(y, 1));
  y = combine(y, _mm_slli_si128(y, 2));
  y = combine(y, _mm_slli_si128(y, 4));
  y = combine(y, _mm_slli_si128(y, 8));
  __m128i before = _mm_set1_epi8(static_cast<char>(marks));
  __m128i after = _mm_or_si128(_mm_and_si128(y, lanes128(k.marks_bits)),
                               _mm_andnot_si128(_mm_cmpgt_epi8(zero, y), before));
  __m128i pending =
      _mm_or_si128(_mm_slli_si128(after, 1), _mm_cvtsi32_si128(static_cast<int>(marks)));
  // An s with no marks pending: s_key and what the byte after it keeps.
  __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
  __m128i medial = _mm_and_si128(letters(next, k), lanes128(k.one));
  for (const ByteClasses::Row& row : k.medial_key)
    medial = _mm_or_si128(medial, by_row(next, row));
  __m128i sigma = _mm_or_si128(_mm_cmpeq_epi8(c, lanes128(k.sigma_at[0])),
                               _mm_cmpeq_epi8(c, lanes128(k.sigma_at[1])));
  sigma = _mm_and_si128(sigma, _mm_cmpeq_epi8(pending, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk.pending), pending);
  c = _mm_or_si128(_mm_andnot_si128(sigma, c), _mm_and_si128(sigma, medial));
  pending = _mm_or_si128(pending, _mm_and_si128(sigma, lanes128(k.s_key_high)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk.key), _mm_unpacklo_epi8(c, pending));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk.key + 8), _mm_unpackhi_epi8(c, pending));
  chunk.marks_after = static_cast<unsigned>(_mm_extract_epi16(after, 7)) >> 8;
}

// Two chunks in turn: each one's keys are stored while the one before is
// copied, so that no load of a key waits for the store that wrote it.
__attribute__((target("sse2"))) void take_sse2(FastStretch& stretch, const ByteClasses& k) {
  constexpr std::ptrdiff_t width = 16;
  FastStretch run = stretch;  // in registers: the texts' stores could alias the caller's
  Chunk a{}, b{};             // b is classified before it is read, though GCC cannot tell
  if (run.end - run.in >= width) {
    classify_sse2(run.in, run.marks, k, a);
    for (;;) {
      bool next = run.end - run.in >= 2 * width;
      if (next) classify_sse2(run.in + width, a.marks_after, k, b);
      if (!copy_texts<width, false>(run, k, a) || !next) break;
      next = run.end - run.in >= 2 * width;
      if (next) classify_sse2(run.in + width, b.marks_after, k, a);
      if (!copy_texts<width, false>(run, k, b) || !next) break;
    }
  }
  stretch = run;
}

__attribute__((target("avx2"))) inline __m256i lanes(const ByteClasses::Lanes& l) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(l.byte));
}

// Bytes moved up by n across the two lanes, the bytes of `fill` shifted in.
template <int n>
__attribute__((target("avx2"))) inline __m256i shift_up(__m256i v, __m256i fill) {
  __m256i low_up = _mm256_permute2x128_si256(v, fill, 0x02);  // (fill's low lane, v's low lane)
  if constexpr (n == 16) {
    return low_up;
  } else {
    return _mm256_alignr_epi8(v, low_up, 16 - n);
  }
}

// later | (earlier unless later has a letter), as combine.
__attribute__((target("avx2"))) inline __m256i combine256(__m256i later, __m256i earlier) {
  return _mm256_blendv_epi8(_mm256_or_si256(later, earlier), later, later);
}

__attribute__((target("avx2"))) inline __m256i letters256(__m256i c, const ByteClasses& k) {
  __m256i from_a = _mm256_add_epi8(_mm256_or_si256(c, lanes(k.case_bit)), lanes(k.from_a));
  return _mm256_cmpgt_epi8(lanes(k.letter_limit), from_a);
}

// The bits of a byte's nibbles in two tables, as product.
__attribute__((target("avx2"))) inline __m256i by_nibbles(__m256i c, const ByteClasses& k,
                                                          const unsigned char* low,
                                                          const unsigned char* high) {
  __m256i l = _mm256_and_si256(c, lanes(k.low_nibble));
  __m256i h = _mm256_and_si256(_mm256_srli_epi16(c, 4), lanes(k.low_nibble));
  // A byte above 127 has a high nibble of 8 or more, whose entry is empty.
  return _mm256_and_si256(
      _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(low)), l),
      _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(high)), h));
}

// keeps_medial of each byte: 1 for any bit, and 1 more for a bit of a code.
__attribute__((target("avx2"))) inline __m256i medial_of(__m256i c, const ByteClasses& k) {
  __m256i bits = by_nibbles(c, k, k.medial_low, k.medial_high);
  __m256i by_code = _mm256_and_si256(bits, lanes(k.by_code));
  return _mm256_add_epi8(_mm256_min_epu8(bits, lanes(k.one)),
                         _mm256_min_epu8(by_code, lanes(k.one)));
}

__attribute__((target("avx2"))) inline void classify_avx2(const unsigned char* in, unsigned marks,
                                                          const ByteClasses& k, Chunk& chunk) {
  __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  __m256i y = _mm256_or_si256(_mm256_and_si256(letters256(c, k), lanes(k.letter_bit)),
                              by_nibbles(c, k, k.mark_low, k.mark_high));
  const __m256i zero = _mm256_setzero_si256();
  y = combine256(y, shift_up<1>(y, zero));
  y = combine256(y, shift_up<2>(y, zero));
  y = combine256(y, shift_up<4>(y, zero));
  y = combine256(y, shift_up<8>(y, zero));
  y = combine256(y, shift_up<16>(y, zero));
  __m256i before = _mm256_set1_epi8(static_cast<char>(marks));
  __m256i after = _mm256_and_si256(combine256(y, before), lanes(k.marks_bits));
  __m256i pending = shift_up<1>(after, before);
  // An s with no marks pending: s_key and what the byte after it keeps.
  __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 1));
  __m256i sigma = _mm256_or_si256(_mm256_cmpeq_epi8(c, lanes(k.sigma_at[0])),
                                  _mm256_cmpeq_epi8(c, lanes(k.sigma_at[1])));
  sigma = _mm256_and_si256(sigma, _mm256_cmpeq_epi8(pending, zero));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(chunk.pending), pending);
  c = _mm256_blendv_epi8(c, medial_of(next, k), sigma);
  pending = _mm256_or_si256(pending, _mm256_and_si256(sigma, lanes(k.s_key_high)));
  __m256i low = _mm256_unpacklo_epi8(c, pending), high = _mm256_unpackhi_epi8(c, pending);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(chunk.key),
                      _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(chunk.key + 16),
                      _mm256_permute2x128_si256(low, high, 0x31));
  chunk.marks_after = static_cast<unsigned>(_mm256_extract_epi8(after, 31)) & 0xff;
}

// Two chunks in turn: each one's keys are stored while the one before is
// copied, so that no load of a key waits for the store that wrote it.
__attribute__((target("avx2"))) void take_avx2(FastStretch& stretch, const ByteClasses& k) {
  constexpr std::ptrdiff_t width = 32;
  FastStretch run = stretch;  // in registers: the texts' stores could alias the caller's
  Chunk a{}, b{};             // b is classified before it is read, though GCC cannot tell
  if (run.end - run.in >= width) {
    classify_avx2(run.in, run.marks, k, a);
    for (;;) {
      bool next = run.end - run.in >= 2 * width;
      if (next) classify_avx2(run.in + width, a.marks_after, k, b);
      if (!copy_texts<width, true>(run, k, a) || !next) break;
      next = run.end - run.in >= 2 * width;
      if (next) classify_avx2(run.in + width, b.marks_after, k, a);
      if (!copy_texts<width, true>(run, k, b) || !next) break;
    }
  }
  stretch = run;
}

bool processor_has(SectionPath path) {
  __builtin_cpu_init();
  if (path == SectionPath::avx2) return __builtin_cpu_supports("avx2");
  if (path == SectionPath::sse2) return __builtin_cpu_supports("sse2");
  return true;
}

#else

bool processor_has(SectionPath path) {
  return path != SectionPath::sse2 && path != SectionPath::avx2;
}

#endif

}  // namespace

void ByteClassesDeleter::operator()(ByteClasses* classes) const { delete classes; }

bool section_path_available(SectionPath path) { return processor_has(path); }

void choose_vector_step(VectorStep& vector, SectionPath path, const SectionSteps& steps) {
  vector.chosen = true;
  if (path == SectionPath::fastest) {
    path = processor_has(SectionPath::avx2)   ? SectionPath::avx2
           : processor_has(SectionPath::sse2) ? SectionPath::sse2
                                              : SectionPath::scalar;
  }
  if (!processor_has(path) || (path != SectionPath::avx2 && path != SectionPath::sse2)) return;
  vector.classes.reset(new ByteClasses);
  classify(*vector.classes, steps);
#ifdef POLYTAG_X86
  // AVX2 reads the nibble tables; steps they cannot say take SSE2's rows.
  if (path == SectionPath::avx2 && vector.classes->nibbles) vector.take = take_avx2;
  if (!vector.take && vector.classes->usable) vector.take = take_sse2;
#endif
}

}  // namespace polytag
