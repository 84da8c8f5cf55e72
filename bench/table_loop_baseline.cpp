// Baseline: the bound for dense Greek. Each input byte is mapped through a
// table of 7-character strings and copied with one 8-byte store, so the
// output is 7 times the input (polytag writes about 5 times on dense Greek).
// Writes NAME.table for each NAME.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  static char strings[256][8];
  for (int c = 0; c < 256; ++c)
    std::snprintf(strings[c], sizeof strings[c], "&#x%03x;", c);
  static unsigned char block[1 << 16];
  static char out_block[(7 << 16) + 1];  // the eighth byte of the last store
  for (int i = 1; i < argc; ++i) {
    std::FILE* in = std::fopen(argv[i], "rb");
    std::FILE* out = std::fopen((std::string(argv[i]) + ".table").c_str(), "wb");
    if (!in || !out) return 1;
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) {
      char* o = out_block;
      for (std::size_t k = 0; k < n; ++k, o += 7)
        std::memcpy(o, strings[block[k]], 8);
      std::fwrite(out_block, 1, static_cast<std::size_t>(o - out_block), out);
    }
    std::fclose(out);
    std::fclose(in);
  }
  return 0;
}
