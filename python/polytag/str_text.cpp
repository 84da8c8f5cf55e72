#include "polytag/str_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define POLYTAG_SSE2 1
#endif

namespace {

// Eight bytes at `p` are all ASCII: the common case of a page's markup.
bool ascii8(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

bool is_surrogate(Py_UCS4 c) { return c >= 0xD800 && c <= 0xDFFF; }

// The UTF-8 of `c` into `out` (room for 4); its length.
int utf8_of(Py_UCS4 c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  int size = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  for (int i = size - 1; i > 0; --i, c >>= 6)
    out[i] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  static const unsigned char lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  out[0] = static_cast<unsigned char>(lead[size] | c);
  return size;
}

constexpr std::size_t output_block = 1 << 20;

// A byte that continues a character, 10xxxxxx.
bool continues(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the character that `lead` begins and the range of its
// second byte (Unicode's table of well-formed UTF-8); length 0 for a byte
// that begins none.
struct Lead {
  int length;
  unsigned char low, high;
};

Lead lead_of(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};
  if (c == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
  return {0, 0, 0};
}

// Sixteen bytes at `p` widened into `out` when all are ASCII, the most of
// a converted page; false, with nothing written, when one is not.
template <class Unit>
bool ascii16(const unsigned char* p, Unit* out) {
#ifdef POLYTAG_SSE2
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  if (_mm_movemask_epi8(bytes) != 0) return false;
  __m128i zero = _mm_setzero_si128();
  auto store = [](Unit* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); };
  if constexpr (sizeof(Unit) == 1) {
    store(out, bytes);
  } else {
    __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    if constexpr (sizeof(Unit) == 2) {
      store(out, low);
      store(out + 8, high);
    } else {
      store(out, _mm_unpacklo_epi16(low, zero));
      store(out + 4, _mm_unpackhi_epi16(low, zero));
      store(out + 8, _mm_unpacklo_epi16(high, zero));
      store(out + 12, _mm_unpackhi_epi16(high, zero));
    }
  }
  return true;
#else
  if (!ascii8(p) || !ascii8(p + 8)) return false;
  for (int k = 0; k < 16; ++k)
    out[k] = p[k];
  return true;
#endif
}

// Decodes one block into `into`, which has room for every character that
// the block's count of non-continuation bytes promised. (Locals, not the
// members or references, so that the bytes written alias nothing read.)
template <class Unit>
bool decode_block(const std::string& block, Unit*& into) {
  auto p = reinterpret_cast<const unsigned char*>(block.data());
  std::size_t size = block.size(), i = 0;
  Unit* out = into;
  while (i < size) {
    if (i + 16 <= size && ascii16(p + i, out)) {
      out += 16;
      i += 16;
      continue;
    }
    unsigned char c = p[i];
    if (c < 0x80) {
      *out++ = c;
      ++i;
      continue;
    }
    Lead lead = lead_of(c);
    if (lead.length == 0 || i + lead.length > size) return false;
    unsigned char second = p[i + 1];
    if (second < lead.low || second > lead.high) return false;
    Py_UCS4 code = ((c & (0x7F >> lead.length)) << 6) | (second & 0x3F);
    if (lead.length >= 3) {
      if (!continues(p[i + 2])) return false;
      code = (code << 6) | (p[i + 2] & 0x3F);
    }
    if (lead.length == 4) {
      if (!continues(p[i + 3])) return false;
      code = (code << 6) | (p[i + 3] & 0x3F);
    }
    *out++ = static_cast<Unit>(code);
    i += lead.length;
  }
  into = out;
  return true;
}

template <class Unit>
bool decode_all(const Output& output, void* data) {
  auto out = static_cast<Unit*>(data);
  for (const std::string& block : output.blocks()) {
    if (!decode_block(block, out)) return false;
  }
  return true;
}

}  // namespace

StrReader::StrReader(PyObject* str)
    : kind_(PyUnicode_KIND(str)),
      data_(PyUnicode_DATA(str)),
      length_(static_cast<std::size_t>(PyUnicode_GET_LENGTH(str))) {
  // An ASCII str is its own UTF-8: its bytes as they are.
  if (PyUnicode_IS_ASCII(str)) kind_ = 0;
}

// The next character into the pending bytes; false at the end or at a surrogate.
bool StrReader::take_one() {
  if (next_ == length_) return false;
  Py_UCS4 c = PyUnicode_READ(kind_ ? kind_ : PyUnicode_1BYTE_KIND, data_, next_);
  if (is_surrogate(c)) {
    failed_ = true;
    return false;
  }
  ++next_;
  pending_size_ = utf8_of(c, pending_);
  pending_at_ = 0;
  return true;
}

// Sixteen units at `units` narrowed into `block` when all are ASCII;
// false, with nothing written, when one is not.
template <class Unit>
bool narrow16(const Unit* units, unsigned char* block) {
#ifdef POLYTAG_SSE2
  if constexpr (sizeof(Unit) <= 2) {
    auto load = [](const Unit* at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    __m128i bytes;
    if constexpr (sizeof(Unit) == 1) {
      bytes = load(units);
      if (_mm_movemask_epi8(bytes) != 0) return false;
    } else {
      __m128i low = load(units), high = load(units + 8);
      __m128i above = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(-0x80));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xFFFF) return false;
      bytes = _mm_packus_epi16(low, high);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block), bytes);
    return true;
  }
#endif
  Unit any = 0;
  for (int k = 0; k < 16; ++k)
    any |= units[k];
  if (any >= 0x80) return false;
  for (int k = 0; k < 16; ++k)
    block[k] = static_cast<unsigned char>(units[k]);
  return true;
}

// Whole characters while the block has room for sixteen bytes: sixteen
// ASCII characters at once, or one of any other.
template <class Unit>
std::size_t StrReader::encode(const Unit* units, unsigned char* block, std::size_t size) {
  std::size_t n = 0, next = next_, length = length_;
  while (n + 16 <= size && next < length) {
    if (next + 16 <= length && narrow16(units + next, block + n)) {
      n += 16;
      next += 16;
      continue;
    }
    Py_UCS4 c = units[next];
    if (is_surrogate(c)) break;  // take_one reports it
    n += utf8_of(c, block + n);
    ++next;
  }
  next_ = next;
  return n;
}

std::ptrdiff_t StrReader::read(unsigned char* block, std::size_t size) {
  std::size_t n = 0;
  while (n < size && pending_at_ < pending_size_)
    block[n++] = pending_[pending_at_++];
  if (kind_ == 0) {
    std::size_t count = std::min(size - n, length_ - next_);
    std::memcpy(block + n, static_cast<const char*>(data_) + next_, count);
    next_ += count;
    return static_cast<std::ptrdiff_t>(n + count);
  }
  if (kind_ == PyUnicode_1BYTE_KIND)
    n += encode(static_cast<const Py_UCS1*>(data_), block + n, size - n);
  if (kind_ == PyUnicode_2BYTE_KIND)
    n += encode(static_cast<const Py_UCS2*>(data_), block + n, size - n);
  if (kind_ == PyUnicode_4BYTE_KIND)
    n += encode(static_cast<const Py_UCS4*>(data_), block + n, size - n);
  // The block's last few bytes, one character at a time.
  while (n < size && take_one()) {
    while (n < size && pending_at_ < pending_size_)
      block[n++] = pending_[pending_at_++];
  }
  if (failed_ && n == 0) return -1;
  return static_cast<std::ptrdiff_t>(n);
}

// A new block takes over the start of a character that the last one cut.
void Output::start_block() {
  std::string next;
  next.reserve(output_block);
  if (!blocks_.empty()) {
    std::string& last = blocks_.back();
    std::size_t start = last.size();
    while (start > 0 && last.size() - start < 3 && continues(last[start - 1]))
      --start;
    if (start > 0 && !continues(last[start - 1])) --start;  // the lead byte
    Lead lead = start < last.size() ? lead_of(static_cast<unsigned char>(last[start])) : Lead{};
    if (lead.length > static_cast<int>(last.size() - start)) {
      next.assign(last, start, std::string::npos);
      last.resize(start);
    }
  }
  blocks_.push_back(std::move(next));
}

bool Output::write(const char* bytes, std::size_t size) {
  try {
    size_ += size;
    while (size > 0) {
      if (blocks_.empty() || blocks_.back().size() == output_block) start_block();
      std::string& block = blocks_.back();
      std::size_t n = std::min(size, output_block - block.size());
      block.append(bytes, n);
      bytes += n;
      size -= n;
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Adds to `length` the characters that begin in `size` bytes at `p`, and
// raises `top` to their largest byte.
void measure(const unsigned char* p, std::size_t size, std::size_t& length, unsigned char& top) {
  std::size_t i = 0;
#ifdef POLYTAG_SSE2
  const __m128i zero = _mm_setzero_si128();
  // Continuation bytes, 0x80 to 0xBF, are the signed bytes below -64.
  const __m128i first_lead = _mm_set1_epi8(-64);
  __m128i largest = zero;
  std::size_t continuing = 0;
  while (i + 16 <= size) {
    // Up to 255 rounds counted in the byte lanes, then summed.
    __m128i counts = zero;
    for (int round = 0; round < 255 && i + 16 <= size; ++round, i += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      largest = _mm_max_epu8(largest, bytes);
      counts = _mm_sub_epi8(counts, _mm_cmplt_epi8(bytes, first_lead));
    }
    __m128i sums = _mm_sad_epu8(counts, zero);
    continuing += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                  static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  length += i - continuing;
  unsigned char lanes[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), largest);
  top = std::max(top, *std::max_element(lanes, lanes + 16));
#endif
  for (; i < size; ++i) {
    length += !continues(p[i]);
    top = std::max(top, p[i]);
  }
}

StrShape shape_of(const Output& output) {
  std::size_t length = 0;
  unsigned char top = 0;
  for (const std::string& block : output.blocks())
    measure(reinterpret_cast<const unsigned char*>(block.data()), block.size(), length, top);
  // The largest lead byte says the largest code point's class.
  Py_UCS4 max_char = top < 0x80 ? 0x7F : top < 0xC4 ? 0xFF : top < 0xF0 ? 0xFFFF : 0x10FFFF;
  return {length, max_char};
}

bool decode_into(const Output& output, PyObject* str) {
  void* data = PyUnicode_DATA(str);
  switch (PyUnicode_KIND(str)) {
    case PyUnicode_1BYTE_KIND:
      return decode_all<Py_UCS1>(output, data);
    case PyUnicode_2BYTE_KIND:
      return decode_all<Py_UCS2>(output, data);
    default:
      return decode_all<Py_UCS4>(output, data);
  }
}
