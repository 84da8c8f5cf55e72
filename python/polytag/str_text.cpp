#include "polytag/str_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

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

// Decodes one block into `into`, which has room for every character that
// the block's count of non-continuation bytes promised. (Locals, not the
// members or references, so that the bytes written alias nothing read.)
template <class Unit>
bool decode_block(const std::string& block, Unit*& into) {
  auto p = reinterpret_cast<const unsigned char*>(block.data());
  std::size_t size = block.size(), i = 0;
  Unit* out = into;
  while (i < size) {
    if (i + 8 <= size && ascii8(p + i)) {
      for (int k = 0; k < 8; ++k)
        out[k] = p[i + k];
      out += 8;
      i += 8;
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

// Eight units at `units` are all ASCII.
template <class Unit>
bool ascii_units(const Unit* units) {
  Unit any = 0;
  for (int k = 0; k < 8; ++k)
    any |= units[k];
  return any < 0x80;
}

// Whole characters while the block has room for eight bytes: eight ASCII
// characters at once, or one of any other.
template <class Unit>
std::size_t StrReader::encode(const Unit* units, unsigned char* block, std::size_t size) {
  std::size_t n = 0, next = next_, length = length_;
  while (n + 8 <= size && next < length) {
    if (next + 8 <= length && ascii_units(units + next)) {
      for (int k = 0; k < 8; ++k)
        block[n + k] = static_cast<unsigned char>(units[next + k]);
      n += 8;
      next += 8;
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

StrShape shape_of(const Output& output) {
  std::size_t length = 0;
  unsigned char top = 0;
  for (const std::string& block : output.blocks()) {
    for (char byte : block) {
      auto c = static_cast<unsigned char>(byte);
      length += !continues(c);
      top = std::max(top, c);
    }
  }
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
