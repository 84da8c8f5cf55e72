// Baseline: the ceiling. Reads each input in 64 KiB blocks and writes as
// many bytes as the program under test writes for it, spread over the input
// as that program spreads them, computing nothing: no single-threaded
// converter is faster. Both sides go straight to read(2) and write(2), the
// output in whole blocks of 1 MiB, so that no buffering of a library counts.
// Usage: write_only_baseline SIZE NAME [SIZE NAME...]; writes NAME.written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

static char in_block[1 << 16];
static char out_block[1 << 20];

static bool write_all(int fd, unsigned long long n) {
  while (n > 0) {
    std::size_t now = n < sizeof out_block ? static_cast<std::size_t>(n) : sizeof out_block;
    ssize_t done = write(fd, out_block, now);
    if (done <= 0) return false;
    n -= static_cast<unsigned long long>(done);
  }
  return true;
}

// Writes `total` bytes to `out` while `in` is read: whole blocks as soon as
// they are due, the rest at the end.
static bool spread(int in, int out, unsigned long long total) {
  struct stat info;
  if (fstat(in, &info) != 0) return false;
  double ratio =
      info.st_size > 0 ? static_cast<double>(total) / static_cast<double>(info.st_size) : 0;
  unsigned long long read_so_far = 0, written = 0;
  ssize_t n;
  while ((n = read(in, in_block, sizeof in_block)) > 0) {
    read_so_far += static_cast<unsigned long long>(n);
    auto due = static_cast<unsigned long long>(static_cast<double>(read_so_far) * ratio);
    if (due > total) due = total;
    unsigned long long whole = (due - written) / sizeof out_block * sizeof out_block;
    if (!write_all(out, whole)) return false;
    written += whole;
  }
  return n == 0 && write_all(out, total - written);
}

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    unsigned long long total = std::strtoull(argv[i], nullptr, 10);
    int in = open(argv[i + 1], O_RDONLY);
    int out =
        open((std::string(argv[i + 1]) + ".written").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (in < 0 || out < 0 || !spread(in, out, total) || close(out) != 0) return 1;
    close(in);
  }
  return 0;
}
