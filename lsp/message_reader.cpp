/*
 * Cuts a stream of bytes into protocol messages, whatever the sizes of the blocks it arrives in.
 * feed appends to a buffer and next takes one frame from its front, so a caller repeats next until
 * it returns false and then feeds more. A bad header comes out as a frame too, with the reason as
 * its body, and reading goes on behind it.
 */
#include "lsp/message_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// The header's Content-Length, or why there is none that can be used.
struct Length {
  std::uint64_t bytes = 0;  // as the header says it, before it is held against the largest
  std::string problem;
};

Length length_of(std::string_view header) {
  Length found;
  bool seen = false;
  while (!header.empty()) {
    std::size_t end = header.find("\r\n");
    std::string_view line = header.substr(0, end);
    header.remove_prefix(end == header.npos ? header.size() : end + 2);
    std::size_t colon = line.find(':');
    if (colon == line.npos) return {0, "a header line without ':'"};
    std::string_view name = trimmed(line.substr(0, colon)), value = trimmed(line.substr(colon + 1));
    if (!same_word(name, "Content-Length")) continue;  // Content-Type and the rest
    // Ten digits at most keep stoull from overflowing: 9999999999 fits 64 bits with room to spare,
    // and next then refuses it as larger than the largest message.
    if (value.empty() || value.size() > 10 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return {0, "a Content-Length that is not a number"};
    found.bytes = std::stoull(std::string(value));
    seen = true;
  }
  if (!seen) found.problem = "a header without Content-Length";
  return found;
}

}  // namespace

void MessageReader::feed(const char* bytes, std::size_t size) {
  std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(skipping_, size));
  skipping_ -= skipped;
  if (begin_ > 0 && begin_ == buffer_.size()) {
    buffer_.clear();
    begin_ = 0;
  }
  buffer_.append(bytes + skipped, size - skipped);
}

bool MessageReader::bad(Frame& frame, std::string why, std::size_t drop) {
  frame.bad_header = true;
  frame.body = std::move(why);
  begin_ += drop;
  return true;
}

bool MessageReader::next(Frame& frame) {
  // Read bytes are erased once they fill more than half of the buffer, so a run of small messages
  // does not move the rest of it each time.
  if (begin_ > 0 && begin_ * 2 > buffer_.size()) {
    buffer_.erase(0, begin_);
    begin_ = 0;
  }
  std::string_view rest(buffer_.data() + begin_, buffer_.size() - begin_);
  std::size_t end = rest.find("\r\n\r\n");
  if (end == rest.npos) {
    if (rest.size() <= longest_header) return false;
    // Keep the last bytes: they may begin the line end that ends the header.
    return bad(frame, "a header longer than " + std::to_string(longest_header) + " bytes",
               rest.size() - 3);
  }
  Length length = length_of(rest.substr(0, end));
  if (!length.problem.empty()) {
    // Bytes that are no header: read on from the next Content-Length, if any.
    std::size_t again = rest.find("Content-Length", 1);
    // The search began at 1, so at least one byte is dropped even when the bad header itself
    // starts with Content-Length; otherwise next would meet the same header forever.
    return bad(frame, length.problem, again < end ? again : end + 4);
  }
  std::size_t body = end + 4;
  if (length.bytes > largest) {
    std::size_t here =
        static_cast<std::size_t>(std::min<std::uint64_t>(rest.size() - body, length.bytes));
    // With a length of 300000000 and 1000 body bytes here, those 1000 are dropped now and feed
    // discards the other 299999000 as they come.
    skipping_ = length.bytes - here;
    return bad(frame,
               "a message of " + std::to_string(length.bytes) + " bytes, more than " +
                   std::to_string(largest),
               body + here);
  }
  std::size_t bytes = static_cast<std::size_t>(length.bytes);
  // begin_ has not moved, so the header is read again on the next call, once more bytes are in.
  if (rest.size() - body < bytes) return false;
  frame.bad_header = false;
  frame.body.assign(rest.data() + body, bytes);
  begin_ += body + bytes;
  return true;
}
