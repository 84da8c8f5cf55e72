// Runs one command and prints its wall time in seconds, its peak resident
// memory in KiB and its exit status. A small program of its own, so that
// the peak memory is the command's and not that of a large parent process.
// Usage: measure [--stdout FILE] COMMAND [ARGUMENT...]; the command's
// standard output goes to FILE, or with the rest of its streams to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const char* output = nullptr;
  if (argc > 2 && std::strcmp(argv[1], "--stdout") == 0) {
    output = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: measure [--stdout FILE] COMMAND [ARGUMENT...]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(output ? open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644) : null, 1);
    dup2(null, 2);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%.6f %ld %d\n", elapsed.count(), usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
