// The protocol's framing: a header of "Name: value" lines, each ending in
// CR LF, an empty line, then Content-Length bytes of JSON. Bytes go in as
// they come; whole messages, or the word that a header was bad, come out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Frame {
  bool bad_header = false;  // `body` is then what was wrong with it
  std::string body;
};

class MessageReader {
 public:
  // The largest message taken; a longer one is a bad header, and its body
  // is skipped as it comes, so memory stays bounded.
  static constexpr std::size_t largest = std::size_t{1} << 28;
  static constexpr std::size_t longest_header = 8192;

  void feed(const char* bytes, std::size_t size);
  // The next whole frame, false when the bytes so far hold none.
  bool next(Frame& frame);

 private:
  bool bad(Frame& frame, std::string why, std::size_t drop);
  std::string buffer_;
  std::size_t begin_ = 0;       // what of buffer_ is read already
  std::uint64_t skipping_ = 0;  // body bytes of a refused message still to come
};
