#include "engine/vector_step.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <utility>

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
// byte; steps that do not fit take the scalar loop.
//
// And the fast steps again, each as where its text stands in units of 4
// bytes, so that a text's address is one scaled index; after them, the
// steps of an s before each kind of byte, so that an s's form is a key
// like any other.
constexpr int vector_mark_keys = 8;
constexpr int vector_sigmas = 2;
constexpr std::size_t s_key = standard_mark_sets * 256;  // + keeps_medial of the next byte
constexpr unsigned step_scale = sizeof(FastStep) / 4;
static_assert(sizeof(FastStep) == 32 && fast_texts * step_scale < 1 << 16);
static_assert(fast_text_size < fast_rare_bit, "a size never reaches the rare bit");
struct ByteClasses {
  bool usable = false;
  std::uint16_t scaled_step[s_key + medial_by_code + 1] = {};
  bool nibbles = false;  // mark_low[c & 15] & mark_high[c >> 4] is the byte's marks
  alignas(32) unsigned char mark_low[32] = {}, mark_high[32] = {};  // repeated for both lanes
  unsigned char mark_key[vector_mark_keys] = {}, mark_set[vector_mark_keys] = {};
  unsigned char sigma[vector_sigmas] = {};
};

namespace {

// A byte's facts as the fast loop reads them.
struct Fact {
  unsigned keep, set;
  bool sigma;
};
Fact fact_of(const SectionSteps& steps, int c) {
  std::uint32_t f = steps.facts[c];
  return {f & 0xff, (f >> 8) & 0xff, (f >> 16) != 0};
}

unsigned marks_by_keys(const ByteClasses& k, int c) {
  unsigned marks = 0;
  for (int i = 0; i < vector_mark_keys; ++i)
    marks |= k.mark_key[i] == c ? k.mark_set[i] : 0u;
  return marks;
}

bool is_sigma(const ByteClasses& k, int c) { return k.sigma[0] == c || k.sigma[1] == c; }

// An s with marks pending is left to the one-byte path whatever follows
// it, so the vector step reads the byte after an s only when none are.
bool sigma_with_marks_is_rare(const SectionSteps& steps, int c) {
  for (unsigned marks = 1; marks < standard_mark_sets; ++marks) {
    if (!(steps.fast[steps.fast_step[marks][c]].size_and_rare & fast_rare_bit)) return false;
  }
  return steps.fast_step[0][c] == fast_final_sigma;
}

void classify(ByteClasses& k, const SectionSteps& steps) {
  for (std::size_t key = 0; key < s_key; ++key)
    k.scaled_step[key] = static_cast<std::uint16_t>((&steps.fast_step[0][0])[key] * step_scale);
  for (unsigned medial = 0; medial <= medial_by_code; ++medial)
    k.scaled_step[s_key + medial] =
        static_cast<std::uint16_t>((fast_final_sigma + medial) * step_scale);
  int keys = 0, sigmas = 0;
  bool fits = true, nibbles = true;
  for (int c = 0; c < 256; ++c) {
    Fact f = fact_of(steps, c);
    fits = fits && f.keep == (is_letter(c) ? 0u : standard_mark_sets - 1);
    if (f.set != 0) {
      fits = fits && keys < vector_mark_keys && c != 0;
      if (keys < vector_mark_keys) {
        k.mark_key[keys] = static_cast<unsigned char>(c);
        k.mark_set[keys++] = static_cast<unsigned char>(f.set);
      }
      k.mark_low[c & 15] = static_cast<unsigned char>(k.mark_low[c & 15] | f.set);
      k.mark_high[(c >> 4) & 15] = static_cast<unsigned char>(k.mark_high[(c >> 4) & 15] | f.set);
      nibbles = nibbles && c < 128;  // the nibble tables give a byte above 127 no marks
    }
    if (f.sigma) {
      fits = fits && sigmas < vector_sigmas && c != 0 && sigma_with_marks_is_rare(steps, c);
      if (sigmas < vector_sigmas) k.sigma[sigmas++] = static_cast<unsigned char>(c);
    }
  }
  if (sigmas == 1) k.sigma[1] = k.sigma[0];
  for (int c = 0; c < 256; ++c) {
    Fact f = fact_of(steps, c);
    unsigned by_nibbles = c < 128 ? k.mark_low[c & 15] & k.mark_high[c >> 4] : 0u;
    nibbles = nibbles && by_nibbles == f.set;
    fits = fits && marks_by_keys(k, c) == f.set && is_sigma(k, c) == f.sigma;
  }
  for (int i = 0; i < 16; ++i) {
    k.mark_low[16 + i] = k.mark_low[i];
    k.mark_high[16 + i] = k.mark_high[i];
  }
  k.nibbles = nibbles;
  k.usable = fits;
}

// The steps of each notation and form, classified when first asked for.
constexpr OutputForm forms[] = {{false, false}, {false, true},       {false, false, true},
                                {true, false},  {true, true, false}, {true, false, true}};
constexpr NotationKind notations[] = {NotationKind::standard, NotationKind::extended};
constexpr std::size_t slots = std::size(forms) * std::size(notations);

const SectionSteps& steps_in(std::size_t slot) {
  return steps_for(forms[slot % std::size(forms)], notations[slot / std::size(forms)]);
}

template <std::size_t slot>
const ByteClasses& classes_in() {
  static const ByteClasses* classes = [] {
    static ByteClasses k;
    classify(k, steps_in(slot));
    return &k;
  }();
  return *classes;
}

template <std::size_t... slot>
const ByteClasses* classes_of(const SectionSteps& steps, std::index_sequence<slot...>) {
  const ByteClasses* found = nullptr;
  ((found = !found && &steps == &steps_in(slot) ? &classes_in<slot>() : found), ...);
  return found && found->usable ? found : nullptr;
}

const ByteClasses* classes_of(const SectionSteps& steps) {
  return classes_of(steps, std::make_index_sequence<slots>());
}

// The chunk's bytes, each as its pending marks and itself (the index of
// its fast step), or as s_key and what the byte after it keeps; the
// marks after the chunk.
constexpr int widest_chunk = 32;
struct Chunk {
  std::uint16_t key[widest_chunk];
  unsigned marks_after;
};

// Writes the chunk's texts; false at a byte that the one-byte path takes,
// where the stretch then stands.
template <std::size_t size>
inline __attribute__((always_inline)) bool copy_texts(FastStretch& run, const SectionSteps& steps,
                                                      const ByteClasses& k, const Chunk& chunk) {
  const char* fast = reinterpret_cast<const char*>(steps.fast);
  char* out = run.out;
#pragma GCC unroll 4
  for (std::size_t i = 0; i < size; ++i) {
    const FastStep* f =
        reinterpret_cast<const FastStep*>(fast + std::size_t{k.scaled_step[chunk.key[i]]} * 4);
    std::size_t size_and_rare = f->size_and_rare;
    if (size_and_rare >= fast_rare_bit) {
      run.in += i;
      run.out = out;
      run.marks = chunk.key[i] < s_key ? chunk.key[i] >> 8 : 0u;
      return false;
    }
    std::memcpy(out, f->text, fast_text_size);
    out += size_and_rare;
  }
  run.in += size;
  run.out = out;
  run.marks = chunk.marks_after;
  return true;
}

// s is final or medial by the byte after it, when no marks are pending.
inline __attribute__((always_inline)) void sigma_forms(const FastStretch& run,
                                                       const SectionSteps& steps, Chunk& chunk,
                                                       std::uint32_t sigmas) {
  for (; sigmas != 0; sigmas &= sigmas - 1) {
    int i = __builtin_ctz(sigmas);
    chunk.key[i] = static_cast<std::uint16_t>(s_key + steps.keeps_medial[run.in[i + 1]]);
  }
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

__attribute__((target("sse2"))) inline __m128i letters(__m128i c) {
  __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
  __m128i from_a = _mm_xor_si128(_mm_sub_epi8(lower, _mm_set1_epi8('a')),
                                 _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(0x80 + 26)), from_a);
}

__attribute__((target("sse2"))) void take_sse2(FastStretch& run, const SectionSteps& steps,
                                               const ByteClasses& k) {
  const __m128i zero = _mm_setzero_si128();
  Chunk chunk;
  while (run.end - run.in >= 16) {
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run.in));
    __m128i y = _mm_and_si128(letters(c), _mm_set1_epi8(static_cast<char>(0x80)));
    for (int i = 0; i < vector_mark_keys; ++i) {
      __m128i key = _mm_cmpeq_epi8(c, _mm_set1_epi8(static_cast<char>(k.mark_key[i])));
      y = _mm_or_si128(y, _mm_and_si128(key, _mm_set1_epi8(static_cast<char>(k.mark_set[i]))));
    }
    y = combine(y, _mm_slli_si128(y, 1));
    y = combine(y, _mm_slli_si128(y, 2));
    y = combine(y, _mm_slli_si128(y, 4));
    y = combine(y, _mm_slli_si128(y, 8));
    __m128i before = _mm_set1_epi8(static_cast<char>(run.marks));
    __m128i after = _mm_or_si128(_mm_and_si128(y, _mm_set1_epi8(0x7f)),
                                 _mm_andnot_si128(_mm_cmpgt_epi8(zero, y), before));
    __m128i pending =
        _mm_or_si128(_mm_slli_si128(after, 1), _mm_cvtsi32_si128(static_cast<int>(run.marks)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk.key), _mm_unpacklo_epi8(c, pending));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk.key + 8), _mm_unpackhi_epi8(c, pending));
    __m128i sigma = _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(static_cast<char>(k.sigma[0]))),
                                 _mm_cmpeq_epi8(c, _mm_set1_epi8(static_cast<char>(k.sigma[1]))));
    sigma = _mm_and_si128(sigma, _mm_cmpeq_epi8(pending, zero));
    sigma_forms(run, steps, chunk, static_cast<std::uint32_t>(_mm_movemask_epi8(sigma)));
    chunk.marks_after = static_cast<unsigned>(_mm_extract_epi16(after, 7)) >> 8;
    if (!copy_texts<16>(run, steps, k, chunk)) return;
  }
}

// Bytes moved up by n across the two lanes, zeros shifted in.
template <int n>
__attribute__((target("avx2"))) inline __m256i shift_up(__m256i v) {
  __m256i low_up = _mm256_permute2x128_si256(v, v, 0x08);  // (0, low lane)
  if constexpr (n == 16) {
    return low_up;
  } else {
    return _mm256_alignr_epi8(v, low_up, 16 - n);
  }
}

__attribute__((target("avx2"))) inline __m256i combine256(__m256i later, __m256i earlier) {
  __m256i has_letter = _mm256_cmpgt_epi8(_mm256_setzero_si256(), later);
  return _mm256_or_si256(later, _mm256_andnot_si256(has_letter, earlier));
}

__attribute__((target("avx2"))) inline __m256i marks_added(__m256i c, const ByteClasses& k) {
  if (k.nibbles) {
    __m256i low = _mm256_and_si256(c, _mm256_set1_epi8(0x0f));
    __m256i high = _mm256_and_si256(_mm256_srli_epi16(c, 4), _mm256_set1_epi8(0x0f));
    __m256i by_low =
        _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(k.mark_low)), low);
    __m256i by_high =
        _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(k.mark_high)), high);
    // A byte above 127 has a high nibble of 8 or more, whose entry is empty.
    return _mm256_and_si256(by_low, by_high);
  }
  __m256i marks = _mm256_setzero_si256();
  for (int i = 0; i < vector_mark_keys; ++i) {
    __m256i key = _mm256_cmpeq_epi8(c, _mm256_set1_epi8(static_cast<char>(k.mark_key[i])));
    marks = _mm256_or_si256(
        marks, _mm256_and_si256(key, _mm256_set1_epi8(static_cast<char>(k.mark_set[i]))));
  }
  return marks;
}

__attribute__((target("avx2"))) void take_avx2(FastStretch& run, const SectionSteps& steps,
                                               const ByteClasses& k) {
  const __m256i zero = _mm256_setzero_si256();
  Chunk chunk;
  while (run.end - run.in >= 32) {
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.in));
    __m256i lower = _mm256_or_si256(c, _mm256_set1_epi8(0x20));
    __m256i from_a = _mm256_xor_si256(_mm256_sub_epi8(lower, _mm256_set1_epi8('a')),
                                      _mm256_set1_epi8(static_cast<char>(0x80)));
    __m256i letter = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0x80 + 26)), from_a);
    __m256i y = _mm256_or_si256(_mm256_and_si256(letter, _mm256_set1_epi8(static_cast<char>(0x80))),
                                marks_added(c, k));
    y = combine256(y, shift_up<1>(y));
    y = combine256(y, shift_up<2>(y));
    y = combine256(y, shift_up<4>(y));
    y = combine256(y, shift_up<8>(y));
    y = combine256(y, shift_up<16>(y));
    __m256i before = _mm256_set1_epi8(static_cast<char>(run.marks));
    __m256i after = _mm256_or_si256(_mm256_and_si256(y, _mm256_set1_epi8(0x7f)),
                                    _mm256_andnot_si256(_mm256_cmpgt_epi8(zero, y), before));
    __m256i pending = _mm256_or_si256(
        shift_up<1>(after), _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(run.marks)));
    __m256i low = _mm256_unpacklo_epi8(c, pending), high = _mm256_unpackhi_epi8(c, pending);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(chunk.key),
                        _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(chunk.key + 16),
                        _mm256_permute2x128_si256(low, high, 0x31));
    __m256i sigma =
        _mm256_or_si256(_mm256_cmpeq_epi8(c, _mm256_set1_epi8(static_cast<char>(k.sigma[0]))),
                        _mm256_cmpeq_epi8(c, _mm256_set1_epi8(static_cast<char>(k.sigma[1]))));
    sigma = _mm256_and_si256(sigma, _mm256_cmpeq_epi8(pending, zero));
    sigma_forms(run, steps, chunk, static_cast<std::uint32_t>(_mm256_movemask_epi8(sigma)));
    chunk.marks_after = static_cast<unsigned>(_mm256_extract_epi8(after, 31)) & 0xff;
    if (!copy_texts<32>(run, steps, k, chunk)) return;
  }
}

bool processor_has(SectionPath path) {
  static const bool sse2 = (__builtin_cpu_init(), __builtin_cpu_supports("sse2"));
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return path == SectionPath::avx2 ? avx2 : path == SectionPath::sse2 ? sse2 : true;
}

#else

bool processor_has(SectionPath path) {
  return path != SectionPath::sse2 && path != SectionPath::avx2;
}

#endif

std::atomic<SectionPath> forced{SectionPath::fastest};

}  // namespace

bool section_path_available(SectionPath path) { return processor_has(path); }

VectorStep vector_step_for(SectionPath path, const SectionSteps& steps) {
  if (path == SectionPath::fastest) {
    path = processor_has(SectionPath::avx2)   ? SectionPath::avx2
           : processor_has(SectionPath::sse2) ? SectionPath::sse2
                                              : SectionPath::scalar;
  }
  const ByteClasses* classes = classes_of(steps);
  if (!classes || !processor_has(path)) return {};
#ifdef POLYTAG_X86
  if (path == SectionPath::avx2) return {take_avx2, classes};
  if (path == SectionPath::sse2) return {take_sse2, classes};
#endif
  return {};
}

void force_section_path(SectionPath path) { forced.store(path, std::memory_order_relaxed); }
SectionPath forced_section_path() { return forced.load(std::memory_order_relaxed); }

}  // namespace polytag
