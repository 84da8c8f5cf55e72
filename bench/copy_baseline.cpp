// Baseline: copies each file named on the command line to NAME.copy with
// 64 KiB fread and fwrite calls, the least that any converter must do.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  static char block[1 << 16];
  for (int i = 1; i < argc; ++i) {
    std::FILE* in = std::fopen(argv[i], "rb");
    std::FILE* out = std::fopen((std::string(argv[i]) + ".copy").c_str(), "wb");
    if (!in || !out) return 1;
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0)
      std::fwrite(block, 1, n, out);
    std::fclose(out);
    std::fclose(in);
  }
  return 0;
}
