/*
 * Searches a stretch for the first byte of a stop set, with one chooser that hands the caller a
 * function pointer to keep. The vector searches take whole chunks and leave the tail, or a set
 * they cannot compare with, to the table loop. Nothing here keeps state, and each search returns
 * end when no stop is found.
 */
#include "engine/page_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define POLYTAG_X86 1
#endif

namespace polytag {

namespace {

const unsigned char* find_by_table(const unsigned char* p, const unsigned char* end,
                                   const ScanStops& k) {
  while (p < end && !k.table.stop[*p])
    ++p;
  return p;
}

#ifdef POLYTAG_X86

// The chunk's stops as a vector of 0xff and 0: the first `keys` bytes of
// the set compared, and the sign bits for the bytes from 0x80.
template <int keys>
__attribute__((target("sse2"))) inline int stops_sse2(__m128i v, const __m128i (&key)[keys],
                                                      bool high) {
  // Places past the set's count repeat its first byte, so comparing with them adds no false stop.
  __m128i m = _mm_cmpeq_epi8(v, key[0]);
  for (int i = 1; i < keys; ++i)
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, key[i]));
  // The mask has one bit per byte, the lowest for the first. The sign bit of v is set just for
  // bytes from 0x80.
  return _mm_movemask_epi8(m) | (high ? _mm_movemask_epi8(v) : 0);
}

template <int keys>
__attribute__((target("sse2"))) const unsigned char* find_sse2_with(const unsigned char* p,
                                                                    const unsigned char* end,
                                                                    const ScanStops& k) {
  __m128i key[keys];
  // The aligned load relies on ScanStops::byte being alignas(32).
  for (int i = 0; i < keys; ++i)
    key[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(k.byte[i]));
  // A load happens only with 16 bytes left, so it never reads past end. Of 40 bytes, two loads
  // take 32 and the table loop the last 8.
  for (; end - p >= 16; p += 16) {
    int bits = stops_sse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), key, k.high);
    // The test comes first because __builtin_ctz is undefined for 0. A first stop at p + 5 leaves
    // bit 5 lowest, so p + 5 is returned.
    if (bits) return p + __builtin_ctz(static_cast<unsigned>(bits));
  }
  return find_by_table(p, end, k);
}

__attribute__((target("sse2"))) const unsigned char* find_sse2(const unsigned char* p,
                                                               const unsigned char* end,
                                                               const ScanStops& k) {
  if (!k.fits) return find_by_table(p, end, k);
  // A set of up to four bytes needs four comparisons a chunk instead of eight.
  if (k.count <= 4) return find_sse2_with<4>(p, end, k);
  return find_sse2_with<ScanStops::most>(p, end, k);
}

template <int keys>
__attribute__((target("avx2"))) inline unsigned stops_avx2(__m256i v, const __m256i (&key)[keys],
                                                           bool high) {
  __m256i m = _mm256_cmpeq_epi8(v, key[0]);
  for (int i = 1; i < keys; ++i)
    m = _mm256_or_si256(m, _mm256_cmpeq_epi8(v, key[i]));
  // The movemask reads just each byte's top bit, so v can be merged in whole.
  if (high) m = _mm256_or_si256(m, v);
  return static_cast<unsigned>(_mm256_movemask_epi8(m));
}

template <int keys>
__attribute__((target("avx2"))) const unsigned char* find_avx2_with(const unsigned char* p,
                                                                    const unsigned char* end,
                                                                    const ScanStops& k) {
  __m256i key[keys];
  for (int i = 0; i < keys; ++i)
    key[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(k.byte[i]));
  for (; end - p >= 32; p += 32) {
    unsigned bits =
        stops_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), key, k.high);
    if (bits) return p + __builtin_ctz(bits);
  }
  return find_by_table(p, end, k);
}

__attribute__((target("avx2"))) const unsigned char* find_avx2(const unsigned char* p,
                                                               const unsigned char* end,
                                                               const ScanStops& k) {
  if (!k.fits) return find_by_table(p, end, k);
  if (k.count <= 4) return find_avx2_with<4>(p, end, k);
  return find_avx2_with<ScanStops::most>(p, end, k);
}

#endif

}  // namespace

FindStop choose_page_scan(SectionPath path) {
  if (path == SectionPath::one_byte) return nullptr;
  if (path == SectionPath::fastest) {
    path = section_path_available(SectionPath::avx2)   ? SectionPath::avx2
           : section_path_available(SectionPath::sse2) ? SectionPath::sse2
                                                       : SectionPath::scalar;
  }
  // A path named outright but not available gives null, not a narrower scan; reverse_document then
  // goes byte by byte.
  if (!section_path_available(path)) return nullptr;
#ifdef POLYTAG_X86
  if (path == SectionPath::avx2) return find_avx2;
  if (path == SectionPath::sse2) return find_sse2;
#endif
  return find_by_table;
}

}  // namespace polytag
