// Baseline: the ceiling. Reads each input as the copy does and writes as
// many bytes as polytag writes for it, spread over the input as polytag
// spreads them, computing nothing: no single-threaded converter is faster.
// Usage: write_only_baseline SIZE NAME [SIZE NAME...]; writes NAME.written.
#include <cstdio>
#include <cstdlib>
#include <string>

static char out_block[1 << 16];

static void write_bytes(std::FILE* out, unsigned long long n) {
  while (n > 0) {
    std::size_t now = n < sizeof out_block ? static_cast<std::size_t>(n) : sizeof out_block;
    std::fwrite(out_block, 1, now, out);
    n -= now;
  }
}

int main(int argc, char** argv) {
  static char block[1 << 16];
  for (int i = 1; i + 1 < argc; i += 2) {
    unsigned long long total = std::strtoull(argv[i], nullptr, 10);
    std::FILE* in = std::fopen(argv[i + 1], "rb");
    std::FILE* out = std::fopen((std::string(argv[i + 1]) + ".written").c_str(), "wb");
    if (!in || !out) return 1;
    std::fseek(in, 0, SEEK_END);
    long size = std::ftell(in);
    std::rewind(in);
    double ratio = size > 0 ? static_cast<double>(total) / static_cast<double>(size) : 0;
    unsigned long long read = 0, written = 0;
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) {
      read += n;
      auto due = static_cast<unsigned long long>(static_cast<double>(read) * ratio);
      if (due > total) due = total;
      write_bytes(out, due - written);
      written = due;
    }
    write_bytes(out, total - written);
    std::fclose(out);
    std::fclose(in);
  }
  return 0;
}
