#include "platform/process.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#ifdef _WIN32

// The C runtime hands out its lowest free descriptor, as POSIX does. Windows
// has no SIGPIPE or SIGXFSZ: a write to a pipe without reader, or beyond a
// quota, simply fails.
StandardStreams prepare_process() {
  StandardStreams found{};
  for (int fd = 0; fd <= 2; ++fd) {
    found.usable[fd] = _get_osfhandle(fd) != -1;
    if (!found.usable[fd]) _open("NUL", _O_RDWR);
  }
  return found;
}

#else

static bool writable(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

StandardStreams prepare_process() {
  StandardStreams found{};
  // open() takes the lowest free descriptor: the closed one being filled.
  for (int fd = 0; fd <= 2; ++fd) {
    bool closed = fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    found.usable[fd] = !closed && (fd == 0 || writable(fd));
    if (closed) open("/dev/null", O_RDWR);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  return found;
}

#endif
