#include "polytag/str_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define POLYTAG_SSE2 1
#endif

namespace {

// The lowest set bit of a mask that has one.
int lowest_bit(unsigned mask) {
#if defined(__GNUC__)
  return __builtin_ctz(mask);
#else
  int n = 0;
  for (; (mask & 1) == 0; mask >>= 1)
    ++n;
  return n;
#endif
}

bool is_surrogate(Py_UCS4 c) { return c >= 0xD800 && c <= 0xDFFF; }

// The UTF-8 of `c` into `out` (room for 4); its length.
int utf8_of(Py_UCS4 c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {  // two bytes, as the elision mark U+02BC of a typed text takes
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  int size = c < 0x10000 ? 3 : 4;
  for (int i = size - 1; i > 0; --i, c >>= 6)
    out[i] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  static const unsigned char lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  out[0] = static_cast<unsigned char>(lead[size] | c);
  return size;
}

// A byte that continues a character, 10xxxxxx.
bool continues(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the character that `lead` begins and the range of its
// second byte (Unicode's table of well-formed UTF-8); length 0 for a byte
// that begins none.
struct Lead {
  int length;
  unsigned char low, high;
};

constexpr Lead lead_of(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};
  if (c == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
  return {0, 0, 0};
}

// lead_of of every byte, for the decoder's loop.
constexpr std::array<Lead, 256> leads = [] {
  std::array<Lead, 256> all{};
  for (int c = 0; c < 256; ++c)
    all[c] = lead_of(static_cast<unsigned char>(c));
  return all;
}();

// How many of the sixteen bytes at `p`, from the first, are ASCII, the
// most of a converted page: when all sixteen are, they are widened into
// `out`; otherwise nothing is written.
template <class Unit>
int ascii16(const unsigned char* p, Unit* out) {
#ifdef POLYTAG_SSE2
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  if (unsigned other = static_cast<unsigned>(_mm_movemask_epi8(bytes))) return lowest_bit(other);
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
  return 16;
#else
  int run = 0;
  while (run < 16 && p[run] < 0x80)
    ++run;
  if (run < 16) return run;
  for (int k = 0; k < 16; ++k)
    out[k] = p[k];
  return 16;
#endif
}

// A decoding that stopped: at a byte that is not valid UTF-8, as Python's
// strict decoder has it, or at a character above the str's largest.
constexpr std::size_t stopped = static_cast<std::size_t>(-1);

// Decodes `size` bytes at `p` into `out`, which has room for every
// character that their count of non-continuation bytes promises, none of
// them above `largest`; the characters written, or `stopped`.
template <class Unit>
std::size_t decode(const unsigned char* p, std::size_t size, Unit* out, Py_UCS4 largest) {
  Unit* const first = out;
  std::size_t i = 0;
  while (i < size) {
    if (i + 16 <= size) {
      int run = ascii16(p + i, out);
      if (run == 16) {
        out += 16;
        i += 16;
        continue;
      }
      for (int k = 0; k < run; ++k)
        *out++ = p[i + k];
      i += static_cast<std::size_t>(run);  // to a byte that is not ASCII
    } else if (p[i] < 0x80) {
      *out++ = p[i++];
      continue;
    }
    unsigned char c = p[i];
    Lead lead = leads[c];
    if (lead.length == 0 || i + lead.length > size) return stopped;
    unsigned char second = p[i + 1];
    if (second < lead.low || second > lead.high) return stopped;
    Py_UCS4 code = ((c & (0x7F >> lead.length)) << 6) | (second & 0x3F);
    if (lead.length >= 3) {
      if (!continues(p[i + 2])) return stopped;
      code = (code << 6) | (p[i + 2] & 0x3F);
    }
    if (lead.length == 4) {
      if (!continues(p[i + 3])) return stopped;
      code = (code << 6) | (p[i + 3] & 0x3F);
    }
    if (code > largest) return stopped;
    *out++ = static_cast<Unit>(code);
    i += lead.length;
  }
  return static_cast<std::size_t>(out - first);
}

// Decodes into the characters of `str` from `at` on, none above `largest`.
std::size_t decode_into(const unsigned char* p, std::size_t size, PyObject* str, std::size_t at,
                        Py_UCS4 largest) {
  void* data = PyUnicode_DATA(str);
  switch (PyUnicode_KIND(str)) {
    case PyUnicode_1BYTE_KIND:
      return decode(p, size, static_cast<Py_UCS1*>(data) + at, largest);
    case PyUnicode_2BYTE_KIND:
      return decode(p, size, static_cast<Py_UCS2*>(data) + at, largest);
    default:
      return decode(p, size, static_cast<Py_UCS4*>(data) + at, largest);
  }
}

// Sixteen units at `units` narrowed into `block` (room for sixteen); how
// many of them, from the first, are ASCII and so written right.
template <class Unit>
int ascii_run16(const Unit* units, unsigned char* block) {
#ifdef POLYTAG_SSE2
  if constexpr (sizeof(Unit) <= 2) {
    auto load = [](const Unit* at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    __m128i bytes;
    unsigned other;  // a bit for each unit that is not ASCII
    if constexpr (sizeof(Unit) == 1) {
      bytes = load(units);
      other = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    } else {
      __m128i low = load(units), high = load(units + 8);
      // The ASCII units as lanes of ones, packed to a byte a unit.
      auto ascii = [](__m128i v) {
        return _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-0x80)), _mm_setzero_si128());
      };
      __m128i is_ascii = _mm_packs_epi16(ascii(low), ascii(high));
      other = ~static_cast<unsigned>(_mm_movemask_epi8(is_ascii)) & 0xFFFF;
      bytes = _mm_packus_epi16(low, high);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block), bytes);
    return other == 0 ? 16 : lowest_bit(other);
  }
#endif
  int n = 0;
  while (n < 16 && units[n] < 0x80) {
    block[n] = static_cast<unsigned char>(units[n]);
    ++n;
  }
  return n;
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

// The largest code point's class that a largest byte `top` of UTF-8 says.
Py_UCS4 max_char_of(unsigned char top) {
  return top < 0x80 ? 0x7F : top < 0xC4 ? 0xFF : top < 0xF0 ? 0xFFFF : 0x10FFFF;
}

// The bytes at the end of `size` at `p` that begin a character and do not
// finish it.
std::size_t cut_at_end(const unsigned char* p, std::size_t size) {
  std::size_t back = 0;
  while (back < 3 && back < size && continues(p[size - 1 - back]))
    ++back;
  if (back == size) return 0;  // no lead byte: not valid, as the decoder finds
  return lead_of(p[size - 1 - back]).length > static_cast<int>(back + 1) ? back + 1 : 0;
}

// The pages of `count` characters of `str` from `at` on, mapped at once
// where the system can (Linux 5.14 and later), rather than a fault at a
// time as they are first written.
void prefault(PyObject* str, std::size_t at, std::size_t count) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t page = 4096;
  std::size_t unit = static_cast<std::size_t>(PyUnicode_KIND(str));
  if (count * unit < 16 * page) return;
  auto start = reinterpret_cast<std::uintptr_t>(PyUnicode_DATA(str)) + at * unit;
  std::uintptr_t end = start + count * unit;
  start &= ~(page - 1);
  madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)str, (void)at, (void)count;
#endif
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

// Whole characters while the block has room for sixteen bytes: the ASCII
// run of each sixteen characters at once, and the character that ends it.
template <class Unit>
std::size_t StrReader::encode(const Unit* units, unsigned char* block, std::size_t size) {
  std::size_t n = 0, next = next_, length = length_;
  while (n + 16 <= size && next < length) {
    if (next + 16 <= length) {
      int run = ascii_run16(units + next, block + n);
      n += static_cast<std::size_t>(run);
      next += static_cast<std::size_t>(run);
      if (run == 16 || n + 4 > size) continue;  // room for a character of four
    }
    Py_UCS4 c = units[next];
    if (is_surrogate(c)) break;  // take_one reports it
    n += utf8_of(c, block + n);
    ++next;
  }
  next_ = next;
  return n;
}

std::size_t StrReader::characters_in(std::uint64_t bytes) const {
  if (bytes >= bytes_) return next_;
  bool in_last = bytes >= last_read_bytes_;
  std::uint64_t from = in_last ? last_read_bytes_ : 0;
  std::size_t from_characters = in_last ? last_read_characters_ : 0;
  double share = static_cast<double>(bytes - from) / static_cast<double>(bytes_ - from);
  return from_characters +
         static_cast<std::size_t>(share * static_cast<double>(next_ - from_characters));
}

std::ptrdiff_t StrReader::read(unsigned char* block, std::size_t size) {
  std::size_t characters = next_;
  std::ptrdiff_t n = read_block(block, size);
  if (n > 0) {
    last_read_bytes_ = bytes_;
    last_read_characters_ = characters;
    bytes_ += static_cast<std::uint64_t>(n);
  }
  return n;
}

std::ptrdiff_t StrReader::read_block(unsigned char* block, std::size_t size) {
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

// A write that ends inside a character leaves its first bytes pending; the
// next one finishes it before its own characters.
bool StrOutput::write(const char* bytes, std::size_t size) {
  auto p = reinterpret_cast<const unsigned char*>(bytes);
  try {
    if (pending_size_ > 0 && !broken_) {
      int length = lead_of(pending_[0]).length;
      while (pending_size_ < length && size > 0 && continues(*p)) {
        pending_[pending_size_++] = *p++;
        --size;
      }
      if (pending_size_ < length && size == 0) return true;
      std::size_t whole = static_cast<std::size_t>(pending_size_);
      pending_size_ = 0;
      if (!take_whole(pending_, whole)) return false;
    }
    if (broken_) {
      rest_.append(reinterpret_cast<const char*>(p), size);
      return true;
    }
    std::size_t cut = cut_at_end(p, size);
    if (!take_whole(p, size - cut)) return false;
    if (broken_) {
      rest_.append(reinterpret_cast<const char*>(p) + size - cut, cut);
    } else {
      std::memcpy(pending_, p + size - cut, cut);
      pending_size_ = static_cast<int>(cut);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Bytes that end where a character does, decoded into the str at once
// where it has room for as many characters as there are bytes and none of
// them is above its kind; else measured, and decoded once the str has room
// and kind for them.
bool StrOutput::take_whole(const unsigned char* bytes, std::size_t size) {
  if (size == 0) return true;
  if (str_ && room_ - length_ >= size) {
    prefault(str_, length_, size);
    std::size_t count = decode_into(bytes, size, str_, length_, max_char_);
    if (count != stopped) {
      length_ += count;
      return true;
    }
  }
  std::size_t count = 0;
  unsigned char top = 0;
  measure(bytes, size, count, top);
  if (!make_room(length_ + count, max_char_of(top))) return false;
  prefault(str_, length_, count);
  if (decode_into(bytes, size, str_, length_, max_char_) == count) {
    length_ += count;
  } else {
    broken_ = true;
    rest_.assign(reinterpret_cast<const char*>(bytes), size);
  }
  return true;
}

bool StrOutput::make_room(std::size_t length, Py_UCS4 max_char) {
  if (length <= room_ && max_char <= max_char_) return true;
  if (length > largest_room) return false;
  return gil_.holding([&] {
    if (remake(length, max_char)) return true;
    PyErr_Clear();  // the caller raises MemoryError
    return false;
  });
}

// With the GIL: a str with room for `length` characters up to `max_char`,
// and those written so far. Room as foretold, or, where that much cannot
// be had, just what is needed.
bool StrOutput::remake(std::size_t length, Py_UCS4 max_char) {
  std::size_t room = length <= room_ ? room_ : room_for(length, room_, progress_);
  if (max_char <= max_char_) {
    if (PyUnicode_Resize(&str_, static_cast<Py_ssize_t>(room)) < 0) {
      PyErr_Clear();
      room = length;
      if (PyUnicode_Resize(&str_, static_cast<Py_ssize_t>(room)) < 0) return false;
    }
  } else {
    PyObject* wider = PyUnicode_New(static_cast<Py_ssize_t>(room), max_char);
    if (!wider && room > length) {
      PyErr_Clear();
      room = length;
      wider = PyUnicode_New(static_cast<Py_ssize_t>(room), max_char);
    }
    if (!wider) return false;
    if (length_ > 0 &&
        PyUnicode_CopyCharacters(wider, 0, str_, 0, static_cast<Py_ssize_t>(length_)) < 0) {
      Py_DECREF(wider);
      return false;
    }
    Py_XSETREF(str_, wider);
    max_char_ = max_char;
  }
  room_ = room;
  ++rooms_made_;
  return true;
}

PyObject* StrOutput::take() {
  if (broken_ || pending_size_ > 0) return decoded_by_python();
  if (!str_) return PyUnicode_New(0, 0);
  if (length_ < room_ && PyUnicode_Resize(&str_, static_cast<Py_ssize_t>(length_)) < 0)
    return nullptr;
  return std::exchange(str_, nullptr);
}

// The whole output as bytes, the characters decoded before the first
// fault made UTF-8 again, for Python's decoder and its error.
PyObject* StrOutput::decoded_by_python() {
  PyObject* before =
      str_ ? PyUnicode_Substring(str_, 0, static_cast<Py_ssize_t>(length_)) : PyUnicode_New(0, 0);
  PyObject* bytes = before ? PyUnicode_AsUTF8String(before) : nullptr;
  Py_XDECREF(before);
  if (!bytes) return nullptr;
  if (!broken_) rest_.assign(reinterpret_cast<const char*>(pending_), pending_size_);
  PyBytes_ConcatAndDel(
      &bytes, PyBytes_FromStringAndSize(rest_.data(), static_cast<Py_ssize_t>(rest_.size())));
  if (!bytes) return nullptr;
  PyObject* str = PyUnicode_DecodeUTF8(PyBytes_AS_STRING(bytes), PyBytes_GET_SIZE(bytes), nullptr);
  Py_DECREF(bytes);
  return str;
}
