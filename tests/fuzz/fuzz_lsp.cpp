// libFuzzer target for polytag-lsp's message reader and the server behind
// it, on any bytes. The first byte chooses the size of the pieces the bytes
// come in and a point after which the client is gone (every write refused
// from there). The rest is read in two ways: as the bytes that arrive,
// whatever they are; and as JSON bodies, each framed as a message, so that
// the server's reading of JSON is reached without a header to guess. What
// must hold: no crash, no sanitizer report, no read of a file; once a write
// is refused the server is finished and writes nothing more; every message
// it writes is framed with its own length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lsp/message_reader.h"
#include "lsp/server.h"

namespace {

struct Output {
  std::size_t writes = 0, refuse_after = 0;
  bool refused = false;
};

bool write(void* context, const std::string& bytes) {
  auto& out = *static_cast<Output*>(context);
  if (out.refused) std::abort();  // nothing after a refused write
  if (++out.writes > out.refuse_after) {
    out.refused = true;
    return false;
  }
  // Each message is one frame: read back, it is whole and nothing is left.
  MessageReader reader;
  reader.feed(bytes.data(), bytes.size());
  Frame frame;
  if (!reader.next(frame) || frame.bad_header || reader.next(frame)) std::abort();
  return true;
}

bool read_file(void*, const std::string&, std::string&, std::string&) { return false; }

void serve(const std::uint8_t* data, std::size_t size, std::size_t piece, std::size_t refuse_after,
           bool framed) {
  Output out{0, refuse_after};
  Server server({write, read_file, &out});
  // An initialize first, so that the bytes after it reach the documents.
  const char hello[] =
      "{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"initialize\",\"params\":{\"capabilities\":{}}}";
  std::string start = "Content-Length: " + std::to_string(std::strlen(hello)) + "\r\n\r\n" + hello;
  server.feed(start.data(), start.size());
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (framed) {
    // Bodies split at newlines, each with its header.
    std::string messages;
    for (std::size_t at = 0; at <= bytes.size();) {
      std::size_t end = bytes.find('\n', at);
      if (end == bytes.npos) end = bytes.size();
      std::string body = bytes.substr(at, end - at);
      messages += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
      at = end + 1;
    }
    bytes = messages;
  }
  for (std::size_t at = 0; at < bytes.size() && !server.finished(); at += piece)
    server.feed(bytes.data() + at, std::min(piece, bytes.size() - at));
  if (!server.finished()) server.end_of_input();
  if (out.refused && !server.finished()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = 1 + (data[0] & 0x0f) * 37;
  std::size_t refuse_after = data[0] & 0x80 ? (data[0] >> 4 & 0x07) : SIZE_MAX;
  serve(data + 1, size - 1, piece, refuse_after, false);
  serve(data + 1, size - 1, piece, refuse_after, true);
  return 0;
}
