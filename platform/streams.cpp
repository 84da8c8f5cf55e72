#include "platform/streams.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

static std::ptrdiff_t read_stream(void* context, unsigned char* block, std::size_t size) {
  auto& stream = *static_cast<Stream*>(context);
  if (std::feof(stream.file)) return 0;
  errno = 0;
  std::size_t n = std::fread(block, 1, size, stream.file);
  if (n == 0 && std::ferror(stream.file)) {
    stream.error = errno;
    return -1;
  }
  return static_cast<std::ptrdiff_t>(n);
}

// The engine hands over whole blocks: they go straight to the descriptor,
// since a stream's buffer would only cut each into pieces of its own size.
// Nothing is ever left in the stream's buffer (the caller flushes what it
// wrote there before the first block).
static bool write_stream(void* context, const char* bytes, std::size_t size) {
  auto& stream = *static_cast<Stream*>(context);
  int fd = fileno(stream.file);
  while (size > 0) {
    std::size_t piece = std::min<std::size_t>(size, 1 << 30);
#ifdef _WIN32
    long n = _write(fd, bytes, static_cast<unsigned>(piece));
#else
    ssize_t n = write(fd, bytes, piece);
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      stream.error = n < 0 ? errno : EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

polytag::Source stream_source(Stream& stream, const char* name) {
  return {read_stream, &stream, name};
}
polytag::Sink stream_sink(Stream& stream, const char* name) {
  return {write_stream, &stream, name};
}
