#include "platform/streams.h"

#include <cerrno>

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

static bool write_stream(void* context, const char* bytes, std::size_t size) {
  auto& stream = *static_cast<Stream*>(context);
  errno = 0;
  if (std::fwrite(bytes, 1, size, stream.file) == size) return true;
  stream.error = errno;
  return false;
}

polytag::Source stream_source(Stream& stream, const char* name) {
  return {read_stream, &stream, name};
}
polytag::Sink stream_sink(Stream& stream, const char* name) {
  return {write_stream, &stream, name};
}
